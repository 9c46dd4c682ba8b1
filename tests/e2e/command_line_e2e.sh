#!/usr/bin/env bash
# pelm's command line, end to end: each option, a file argument, several
# files, "-", a file that cannot be opened. Each run is in a fresh
# directory, so a pelm.ini left behind shows that the console's start-up
# ran. Results of file arguments are compared with what the same bytes
# give through standard input.
#
#   tests/e2e/command_line_e2e.sh build/app/pelm
#   tests/e2e/command_line_e2e.sh --wine build-windows/app/pelm.exe
#
# With --wine the program runs under wine (WINE, or wine64 / the Debian
# loader /usr/lib/wine/wine64) in WINEPREFIX, a private one when unset.
# Exits non-zero on a failure.
set -uo pipefail

runner=()
if [[ ${1:-} == --wine ]]; then
  shift
  if [[ -n ${WINE:-} ]]; then wine=$WINE
  elif command -v wine64 >/dev/null; then wine=$(command -v wine64)
  elif [[ -x /usr/lib/wine/wine64 ]]; then wine=/usr/lib/wine/wine64
  else wine=$(command -v wine) || { echo "wine not found" >&2; exit 2; }; fi
  runner=(timeout 120 "$wine")
fi
if [[ $# -ne 1 || ! -f $1 ]]; then
  echo "usage: $0 [--wine] path/to/pelm" >&2
  exit 2
fi
pelm=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
version=$(sed -n 's/^project(pelm VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
work=$(mktemp -d "${TMPDIR:-/tmp}/pelm-command-line.XXXXXX")
own_prefix=
if ((${#runner[@]})) && [[ -z ${WINEPREFIX:-} ]]; then
  export WINEPREFIX="$work/prefix"
  own_prefix=1
fi
export WINEDEBUG=-all
cleanup() {
  if [[ -n $own_prefix ]]; then
    local server
    server="$(dirname "$wine")/wineserver"
    [[ -x $server ]] && "$server" -k 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
if [[ -n $own_prefix ]]; then timeout 600 "$wine" wineboot -i >/dev/null 2>&1; fi
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
ok() { echo "ok   $*"; }

# run NAME ARGS... (standard input from $stdin_text): pelm in $work/NAME;
# sets status, out and err (CRs removed: Windows writes text with CR LF).
stdin_text=
run() {
  local name=$1
  shift
  mkdir -p "$work/$name"
  (cd "$work/$name" && printf '%s' "$stdin_text" | "${runner[@]}" "$pelm" "$@" \
    >"$work/$name/stdout" 2>"$work/$name/stderr")
  status=$?
  out=$(tr -d '\r' <"$work/$name/stdout")
  err=$(tr -d '\r' <"$work/$name/stderr")
}
touched() { [[ -e $work/$1/pelm.ini ]]; }

# expect_output NAME STDIN-TEXT ARGS...: pelm ARGS gives the bytes that
# pelm gives with STDIN-TEXT on standard input, and status 0.
expect_output() {
  local name=$1 reference=$2
  shift 2
  stdin_text=$reference run "$name.reference"
  stdin_text=${stdin_text_for_args:-} run "$name" "$@"
  if [[ $status -ne 0 || -n $err ]]; then
    fail "$name: status $status, standard error '$err'"
  elif ! cmp -s "$work/$name/stdout" "$work/$name.reference/stdout"; then
    fail "$name: output differs from the same entries on standard input"
    diff <(od -c "$work/$name.reference/stdout") <(od -c "$work/$name/stdout") | head -10
  elif ! grep -q '11 3.7 ' "$work/$name/stdout"; then
    fail "$name: no result for 15 5 10"
  else
    ok "$name"
  fi
}

# ---- Options -----------------------------------------------------------------
for option in --help -h; do
  run "help$option" "$option"
  if [[ $status -eq 0 && $out == "Usage: pelm [FILE]..."* && $out == *"Ctrl+C quits"* &&
        $out == *pelm.ini* && -z $err ]] && ! touched "help$option"; then
    ok "$option: usage on standard output, status 0, no pelm.ini"
  else
    fail "$option: status $status, output '${out:0:40}...', error '$err'"
  fi
done
for option in --version -V; do
  run "version$option" "$option"
  if [[ $status -eq 0 && $out == "pelm $version" && -z $err ]] && ! touched "version$option"; then
    ok "$option: '$out', status 0, no pelm.ini"
  else
    fail "$option: status $status, output '$out', error '$err'"
  fi
done
for option in --frobnicate -x --help=1; do
  run "invalid$option" "$option"
  if [[ $status -eq 2 && -z $out && $err == "pelm: invalid option '$option'; try 'pelm --help'" ]] &&
     ! touched "invalid$option"; then
    ok "$option: '$err', status 2"
  else
    fail "$option: status $status, output '$out', error '$err'"
  fi
done

# ---- Files -------------------------------------------------------------------
printf '15 5 10\n4 1 1\n' >"$work/a.txt"
printf '3 0.1\n' >"$work/b.txt"  # an entry cut by the end of the file...
printf '100\n0 1 1\n' >"$work/c.txt"  # ...and finished by the next file
mkdir -p "$work/directory"

expect_output "one file" "$(cat "$work/a.txt")"$'\n' "$work/a.txt"
expect_output "three files as one stream" "$(cat "$work/a.txt" "$work/b.txt" "$work/c.txt")"$'\n' \
  "$work/a.txt" "$work/b.txt" "$work/c.txt"
stdin_text_for_args=$'2000 1 1\n' expect_output "- between files" \
  "$(cat "$work/a.txt")"$'\n2000 1 1\n'"$(cat "$work/b.txt" "$work/c.txt")"$'\n' \
  "$work/a.txt" - "$work/b.txt" "$work/c.txt"

# A UTF-8 byte-order mark at the start of standard input and of each file is
# skipped, in every format; the files are then read as if they had none.
mark=$'\xef\xbb\xbf'
for f in a b c; do { printf '%s' "$mark"; cat "$work/$f.txt"; } >"$work/marked_$f.txt"; done
: >"$work/empty.txt"
stdin_text_for_args=$mark$'15 5 10\n4 1 1\n' expect_output "a byte-order mark on standard input" \
  $'15 5 10\n4 1 1\n'
expect_output "a byte-order mark in one file" "$(cat "$work/a.txt")"$'\n' "$work/marked_a.txt"
stdin_text_for_args=$mark$'2000 1 1\n' expect_output "a byte-order mark at each file's start" \
  "$(cat "$work/a.txt")"$'\n2000 1 1\n'"$(cat "$work/b.txt" "$work/c.txt")"$'\n' \
  "$work/empty.txt" "$work/marked_a.txt" - "$work/marked_b.txt" "$work/marked_c.txt"
for format in csv json nec svg; do
  stdin_text=$'15 5 10\n'$(cat "$work/a.txt" "$work/c.txt")$'\n' run "marked_$format.reference" \
    --format=$format
  stdin_text=$mark$'15 5 10\n' run "marked_$format" --format=$format "$work/empty.txt" - \
    "$work/marked_a.txt" "$work/marked_c.txt"
  if [[ $status -eq 0 ]] &&
     cmp -s "$work/marked_$format/stdout" "$work/marked_$format.reference/stdout"; then
    ok "--format=$format: a byte-order mark at each file's start skipped"
  else
    fail "--format=$format with byte-order marks: status $status, output differs"
  fi
done

stdin_text=$(cat "$work/a.txt" "$work/c.txt")$'\n' run missing.reference
stdin_text= run missing "$work/a.txt" "$work/nothing.txt" "$work/c.txt"
if [[ $status -eq 1 && $err == "pelm: cannot open '$work/nothing.txt': No such file or directory" ]] &&
   cmp -s "$work/missing/stdout" "$work/missing.reference/stdout"; then
  ok "a missing file: named with the reason, the others read, status 1"
else
  fail "a missing file: status $status, error '$err'"
fi

run only_missing "$work/nothing.txt" "$work/directory"
expected_err="pelm: cannot open '$work/nothing.txt': No such file or directory
pelm: cannot open '$work/directory': Is a directory"
if [[ $status -eq 1 && -z $out && $err == "$expected_err" ]] && ! touched only_missing; then
  ok "nothing to read: each file named, status 1, no output"
else
  fail "nothing to read: status $status, output '${out:0:40}', error '$err'"
fi

# A file argument with a closed standard stream (POSIX shells only): the file
# must not be opened in the closed descriptor's place and then lost.
if ((${#runner[@]} == 0)); then
  mkdir -p "$work/closed_input"
  (cd "$work/closed_input" && "$pelm" "$work/a.txt" <&- >stdout 2>stderr)
  status=$?
  if [[ $status -eq 0 ]] && grep -q '11 3.7 ' "$work/closed_input/stdout"; then
    ok "a file with standard input closed: its entries read"
  else
    fail "a file with standard input closed: status $status, $(head -c 80 "$work/closed_input/stdout")"
  fi
  mkdir -p "$work/closed_output"
  (cd "$work/closed_output" && "$pelm" "$work/a.txt" "$work/c.txt" >&- 2>stderr)
  status=$?
  if [[ $status -eq 1 && $(cat "$work/closed_output/stderr") == \
        "pelm: cannot write the results: Bad file descriptor" ]] &&
     [[ ! -s $work/closed_output/pelm.ini ]]; then
    ok "files with standard output closed: a write failure, pelm.ini untouched"
  else
    fail "files with standard output closed: status $status, $(cat "$work/closed_output/stderr")"
  fi
fi

((failures == 0)) || { echo "command line: $failures check(s) failed"; exit 1; }
echo "command line: all checks passed"
