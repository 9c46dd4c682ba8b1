#!/usr/bin/env bash
# The batch tool under the faults of its standard streams, injected at the
# system-call level (tests/support/stream_faults.cpp, loaded with
# LD_PRELOAD) over thousands of entries, and on real non-blocking pipes:
# - a read that fails (EIO) ends the run with the results of what was read,
#   one line naming the cause and status 1, never as a success;
# - a stream that is not ready (EAGAIN), an interrupted call (EINTR) and
#   partial reads and writes lose nothing: the output is byte for byte that
#   of a blocking stream, status 0;
# - a write that fails ends the run with one line and status 1.
# Usage: tests/e2e/stream_faults_e2e.sh path/to/pelm path/to/libpelm_stream_faults.so
set -u
pelm="$(realpath "$1")"
faults="$(realpath "$2")"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# 10,000 entries: several of the streams' 64 KB reads and writes.
"$here/generate_entries.sh" 10000 3 >entries.txt
"$pelm" <entries.txt >reference.out 2>reference.err || fail "reference run: status $?"
[[ -s reference.out && ! -s reference.err ]] || fail "reference run: no output or a message"

# run NAME FAULT: pelm with the fault, output in NAME.out, NAME.err, NAME.status.
run() {
  PELM_FAULT="$2" LD_PRELOAD="$faults" "$pelm" <entries.txt >"$1.out" 2>"$1.err"
  echo $? >"$1.status"
}

# Faults that lose nothing: the very bytes, no message, status 0.
for fault in "read 0 every2 EAGAIN" "read 0 every2 EINTR" "read 0 every1 short" \
             "write 1 every2 EAGAIN" "write 1 every2 EINTR" "write 1 every1 short"; do
  name="lossless_${fault// /_}"
  run "$name" "$fault"
  if [[ $(cat "$name.status") == 0 && ! -s $name.err ]] && cmp -s "$name.out" reference.out; then
    echo "ok   $fault: the same bytes, status 0"
  else
    fail "$fault: status $(cat "$name.status"), $(head -c 200 "$name.err")"
  fi
done

# A read that fails: the results of the bytes read before it, which a run
# on just those bytes gives, then the cause and status 1. The streams read
# 64 KB at a time from a file.
for nth in 1 2 3; do
  name="read_eio_$nth"
  run "$name" "read 0 $nth EIO"
  head -c $(((nth - 1) * 65536)) entries.txt | "$pelm" >"$name.expected"
  if [[ $(cat "$name.status") == 1 ]] && cmp -s "$name.out" "$name.expected" &&
     [[ $(cat "$name.err") == "pelm: cannot read the entries: Input/output error" ]]; then
    echo "ok   read $nth fails: the results read so far, the cause, status 1"
  else
    fail "read $nth fails: status $(cat "$name.status"), '$(cat "$name.err")'"
  fi
done

# The formats read the same streams: a failed read is reported there too,
# after the rows of what was read.
PELM_FAULT="read 0 2 EIO" LD_PRELOAD="$faults" "$pelm" --format=csv <entries.txt >csv_eio.out 2>csv_eio.err
status=$?
head -c 65536 entries.txt | "$pelm" --format=csv >csv_eio.expected
if [[ $status == 1 && $(cat csv_eio.err) == "pelm: cannot read the entries: Input/output error" ]] &&
   cmp -s csv_eio.out csv_eio.expected; then
  echo "ok   --format=csv, read 2 fails: the rows read so far, the cause, status 1"
else
  fail "--format=csv, read 2 fails: status $status, '$(cat csv_eio.err)'"
fi

# A write that fails: the cause and status 1, and what went out before is
# the start of the results.
run write_eio "write 1 2 EIO"
if [[ $(cat write_eio.status) == 1 &&
      $(cat write_eio.err) == "pelm: cannot write the results: Input/output error" ]] &&
   cmp -s write_eio.out <(head -c "$(stat -c %s write_eio.out)" reference.out); then
  echo "ok   a write fails: the cause, status 1"
else
  fail "a write fails: status $(cat write_eio.status), '$(cat write_eio.err)'"
fi

# Real non-blocking pipes, as a parent process can leave them: the entries
# written in small pieces with pauses, the results read slowly.
if python3 "$here/nonblocking_pipes.py" "$pelm" entries.txt nonblocking.out; then
  if cmp -s nonblocking.out reference.out; then
    echo "ok   non-blocking pipes: the same bytes"
  else
    fail "non-blocking pipes: the output differs"
  fi
else
  fail "non-blocking pipes: pelm failed"
fi

if ((failures)); then
  echo "stream faults: $failures failure(s)"
  exit 1
fi
echo "stream faults: all passed"
