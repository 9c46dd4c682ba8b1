"""pelm as a co-process: one line in, wait for its result line, repeat."""
import os
import select
import subprocess
import sys

BANNER_LINES = 9


def read_line(stream, timeout=20.0):
    """Reads bytes up to and including CR LF; None when nothing comes in time."""
    data = b""
    fd = stream.fileno()
    while not data.endswith(b"\r\n"):
        ready, _, _ = select.select([fd], [], [], timeout)
        if not ready:
            return None
        chunk = os.read(fd, 1)
        if not chunk:
            return None
        data += chunk
    return data


def main():
    proc = subprocess.Popen([sys.argv[1]], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            cwd=os.environ.get("TMPDIR", "/tmp"))
    try:
        for _ in range(BANNER_LINES):
            if read_line(proc.stdout) is None:
                print("banner did not arrive before the first entry was sent")
                return 1
        for entry, expected in ((b"15 5 10\n", b"11 3.7 \r\n"), (b"4 1 1\n", b"0.19 0.05 \r\n")):
            proc.stdin.write(entry)
            proc.stdin.flush()
            got = read_line(proc.stdout)
            if got != expected:
                print(f"for {entry!r} expected {expected!r}, got {got!r}")
                return 1
        proc.stdin.close()
        status = proc.wait(timeout=20)
        if status != 0:
            print(f"exit status {status}")
            return 1
        return 0
    finally:
        if proc.poll() is None:
            proc.kill()


if __name__ == "__main__":
    sys.exit(main())
