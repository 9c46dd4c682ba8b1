"""Runs pelm with its standard input and output on pipes in non-blocking mode,
as some parents leave them: the entries go in small pieces with pauses, so
that pelm often finds nothing to read, and the results are read slowly, so
that it often finds no room to write. Writes what pelm wrote to OUTPUT and
exits with pelm's status (1 if it did not end within a minute).

Usage: python3 nonblocking_pipes.py PELM ENTRIES OUTPUT
"""
import os
import selectors
import subprocess
import sys
import time


def main():
    pelm, entries, output = sys.argv[1:4]
    data = open(entries, "rb").read()
    in_read, in_write = os.pipe()
    out_read, out_write = os.pipe()
    for fd in (in_read, out_write):
        os.set_blocking(fd, False)  # the ends pelm gets
    child = subprocess.Popen([pelm], stdin=in_read, stdout=out_write, cwd=os.path.dirname(os.path.abspath(output)))
    os.close(in_read)
    os.close(out_write)
    selector = selectors.DefaultSelector()
    selector.register(in_write, selectors.EVENT_WRITE)
    selector.register(out_read, selectors.EVENT_READ)
    sent = 0
    received = bytearray()
    deadline = time.monotonic() + 60
    open_ends = 2
    while open_ends and time.monotonic() < deadline:
        for key, _ in selector.select(timeout=1):
            if key.fd == in_write:
                piece = data[sent:sent + 1000]
                sent += os.write(in_write, piece)
                if sent >= len(data):
                    selector.unregister(in_write)
                    os.close(in_write)
                    open_ends -= 1
                time.sleep(0.002)
            else:
                chunk = os.read(out_read, 512)
                if not chunk:
                    selector.unregister(out_read)
                    open_ends -= 1
                received += chunk
                time.sleep(0.001)
    try:
        status = child.wait(timeout=max(1, deadline - time.monotonic()))
    except subprocess.TimeoutExpired:
        child.kill()
        return 1
    open(output, "wb").write(received)
    return status


if __name__ == "__main__":
    sys.exit(main())
