#!/usr/bin/env bash
# pelm's machine-readable formats, end to end: each format's bytes for the
# entries of formats/entries.txt (from a file, from standard input, with
# each spelling of the option), the text output unchanged, format names
# that are none, a file that cannot be opened, results that cannot be
# written, pelm.ini never made nor changed, jq reading the JSON Lines, and
# nec2c (a real NEC engine) running a deck with pelm's ground cards, and
# entries typed in a terminal (on wine's console with --wine). Each run is
# in a fresh directory, so a pelm.ini left behind shows that the console's
# start-up ran.
#
#   tests/e2e/formats_e2e.sh build/app/pelm
#   tests/e2e/formats_e2e.sh --wine build-windows/app/pelm.exe build/app/pelm
#
# With --wine the program runs under wine (WINE, or wine64 / the Debian
# loader /usr/lib/wine/wine64) in WINEPREFIX, a private one when unset; the
# second program, run natively, must give the same bytes. Needs jq, xmllint, nec2c
# and python3 (tmux for the console under wine). Exits non-zero on a
# failure.
set -uo pipefail

runner=()
wine_mode=
if [[ ${1:-} == --wine ]]; then
  shift
  wine_mode=1
  if [[ -n ${WINE:-} ]]; then wine=$WINE
  elif command -v wine64 >/dev/null; then wine=$(command -v wine64)
  elif [[ -x /usr/lib/wine/wine64 ]]; then wine=/usr/lib/wine/wine64
  else wine=$(command -v wine) || { echo "wine not found" >&2; exit 2; }; fi
  runner=(timeout 120 "$wine")
fi
if [[ $# -lt 1 || ! -f $1 || (-n $wine_mode && ($# -ne 2 || ! -x $2)) ]]; then
  echo "usage: $0 path/to/pelm | $0 --wine path/to/pelm.exe path/to/native/pelm" >&2
  exit 2
fi
pelm=$(realpath "$1")
native=${2:+$(realpath "$2")}
fixtures=$(cd "$(dirname "$0")" && pwd)/formats
work=$(mktemp -d "${TMPDIR:-/tmp}/pelm-formats.XXXXXX")
own_prefix=
if [[ -n $wine_mode && -z ${WINEPREFIX:-} ]]; then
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

# The directory of the run NAME: its name without the characters that
# Windows refuses in one.
dir() { printf '%s/%s' "$work" "${1//[^A-Za-z0-9._=-]/_}"; }

# run NAME ARGS...: pelm in $(dir NAME), standard input from $stdin_file;
# sets status and err (standard error, CRs removed: the run-time's messages
# on Windows end in CR LF). Standard output is left in $(dir NAME)/stdout.
stdin_file=/dev/null
run() {
  local name=$1
  shift
  mkdir -p "$(dir "$name")"
  (cd "$(dir "$name")" && "${runner[@]}" "$pelm" "$@" <"$stdin_file" >stdout 2>stderr)
  status=$?
  err=$(tr -d '\r' <"$(dir "$name")/stderr")
}
touched() { [[ -e $(dir "$1")/pelm.ini ]]; }

# expect NAME EXPECTED-OUTPUT-FILE EXPECTED-ERROR ARGS...: status 0, the
# bytes of the file on standard output, the text on standard error, and no
# pelm.ini.
expect() {
  local name=$1 expected=$2 expected_err=$3
  shift 3
  run "$name" "$@"
  if [[ $status -ne 0 || $err != "$expected_err" ]]; then
    fail "$name: status $status, standard error '$err'"
  elif ! cmp -s "$(dir "$name")/stdout" "$expected"; then
    fail "$name: output differs from $(basename "$expected")"
    diff <(od -c "$expected") <(od -c "$(dir "$name")/stdout") | head -10
  elif touched "$name"; then
    fail "$name: pelm.ini was made"
  else
    ok "$name"
  fi
}

entries=$fixtures/entries.txt
nec_err=$(cat "$fixtures/expected.nec.err")

# ---- Each format, each way of asking for it -----------------------------------
for format in csv json nec svg; do
  expected=$fixtures/expected.$format
  errors=
  [[ $format == nec ]] && errors=$nec_err
  expect "$format: --format=$format FILE" "$expected" "$errors" --format="$format" "$entries"
  stdin_file=$entries expect "$format: -f $format < FILE" "$expected" "$errors" -f "$format"
  stdin_file=$entries expect "$format: --format $format - < FILE" "$expected" "$errors" \
    --format "$format" -
  if [[ -n $native ]]; then
    mkdir -p "$work/native-$format"
    (cd "$work/native-$format" && "$native" --format="$format" "$entries" >stdout 2>/dev/null)
    if cmp -s "$work/native-$format/stdout" "$(dir "$format: --format=$format FILE")/stdout"; then
      ok "$format: pelm.exe writes the native build's bytes"
    else
      fail "$format: pelm.exe's bytes differ from the native build's"
    fi
  fi
done

# The plot is well-formed XML, as a standalone SVG file must be.
if xmllint --noout "$(dir "svg: --format=svg FILE")/stdout" 2>/dev/null; then
  ok "svg: xmllint reads a well-formed document"
else
  fail "svg: xmllint finds the plot malformed"
fi
# The last option counts; text is the calculator's batch output, unchanged.
stdin_file=$entries run text-default
stdin_file=$entries run text-format --format=csv --format=text
if [[ $status -eq 0 ]] && cmp -s "$(dir text-default)/stdout" "$(dir text-format)/stdout" &&
   grep -q '11 3.7 ' "$(dir text-format)/stdout"; then
  ok "--format=text: the batch output, byte for byte"
else
  fail "--format=text: status $status, output differs from pelm's without the option"
fi

# ---- Names that are no format --------------------------------------------------
for value in xml CSV ''; do
  run "invalid-$value" --format="$value" "$entries"
  expected_err="pelm: invalid format '$value'; choose text, csv, json, nec or svg"
  if [[ $status -eq 2 && ! -s $(dir "invalid-$value")/stdout && $err == "$expected_err" ]] &&
     ! touched "invalid-$value"; then
    ok "--format='$value': '$err', status 2"
  else
    fail "--format='$value': status $status, error '$err'"
  fi
done
run no-value "$entries" -f
if [[ $status -eq 2 && $err == "pelm: invalid option '-f'; try 'pelm --help'" ]]; then
  ok "-f without a name: '$err', status 2"
else
  fail "-f without a name: status $status, error '$err'"
fi

# ---- A file that cannot be opened ---------------------------------------------
run missing --format=csv "$entries" "$work/nothing.txt"
if [[ $status -eq 1 && $err == "pelm: cannot open '$work/nothing.txt': No such file or directory" ]] &&
   cmp -s "$(dir missing)/stdout" "$fixtures/expected.csv" && ! touched missing; then
  ok "a missing file: named with the reason, the others written, status 1"
else
  fail "a missing file: status $status, error '$err'"
fi

# ---- Results that cannot be written -------------------------------------------
# A full disk, and a pipe whose reader has gone (SIGPIPE ignored, as a
# shell's caller may have it): one line, status 1, at the first refusal.
mkdir -p "$work/full" "$work/pipe"
(cd "$work/full" && "${runner[@]}" "$pelm" --format=csv "$entries" >/dev/full 2>stderr)
status=$?
err=$(tr -d '\r' <"$work/full/stderr")
reason="No space left on device"
[[ -n $wine_mode ]] && reason=".+"
if [[ $status -eq 1 && $err =~ ^"pelm: cannot write the results: "$reason$ ]] && ! touched full; then
  ok "a full disk: '$err', status 1"
else
  fail "a full disk: status $status, error '$err'"
fi
(
  cd "$work/pipe" || exit 1
  trap '' PIPE
  yes '15 5 10' 2>/dev/null | "${runner[@]}" "$pelm" -f json 2>stderr | head -c1 >/dev/null
  echo "${PIPESTATUS[1]}" >status
)
status=$(cat "$work/pipe/status")
err=$(tr -d '\r' <"$work/pipe/stderr")
[[ -z $wine_mode ]] && reason="Broken pipe"
if [[ $status -eq 1 && $err =~ ^"pelm: cannot write the results: "$reason$ ]]; then
  ok "a reader gone: '$err', status 1"
else
  fail "a reader gone: status $status, error '$err'"
fi

# ---- pelm.ini, there before, is left as it was ---------------------------------
mkdir -p "$work/settings"
printf '\x50\x03\x60\x01' >"$work/settings/pelm.ini"
touch -d '2020-01-01' "$work/settings/pelm.ini"
before=$(stat -c '%Y %s' "$work/settings/pelm.ini")
(cd "$work/settings" && "${runner[@]}" "$pelm" -f nec "$entries" >stdout 2>/dev/null)
if [[ $(stat -c '%Y %s' "$work/settings/pelm.ini") == "$before" ]] &&
   [[ $(od -An -tx1 "$work/settings/pelm.ini" | tr -d ' \n') == 50036001 ]]; then
  ok "pelm.ini: neither read into nor written"
else
  fail "pelm.ini: changed by a run with a format"
fi

# ---- jq reads the JSON Lines ---------------------------------------------------
json_out="$(dir "json: --format=json FILE")/stdout"
keys='["perm","cond_mS_per_m","freq_MHz","usable","loss_ratio","perm_corrected","cond_corrected_mS_per_m"]'
if ! jq -c . <"$json_out" >"$work/jq.out" 2>"$work/jq.err"; then
  fail "jq: $(head -c 200 "$work/jq.err")"
elif [[ $(wc -l <"$work/jq.out") -ne $(wc -l <"$json_out") ]] ||
     [[ $(jq -c keys_unsorted <"$json_out" | sort -u) != "$keys" ]] ||
     [[ $(head -n1 "$json_out" | jq -r '"\(.perm_corrected) \(.cond_corrected_mS_per_m)"') != \
        "11.037488 3.6791627" ]]; then
  fail "jq: the objects are not those written"
else
  ok "jq: every line an object, keys in order, values as written"
fi

# ---- nec2c runs a deck with each card ------------------------------------------
# A 10 m vertical wire over the ground, fed at its middle, at 10 MHz: nec2c
# echoes the ground it was given, the permittivity to 3 decimals and the
# conductivity in S/m to 4 digits.
stdin_file=$fixtures/nec_entries.txt run nec-cards -f nec
cards=$(tr -d '\r' <"$(dir nec-cards)/stdout")
if [[ $status -ne 0 || $(grep -c '^GN 2 0 0 0 ' <<<"$cards") -ne 4 ]]; then
  fail "nec2c: no cards to run (status $status)"
fi
number=0
while read -r card; do
  number=$((number + 1))
  deck="$work/nec-cards/deck$number"
  printf '%s\n' "CM a vertical wire over real ground" "CE" "GW 1 11 0 0 0.5 0 0 10.5 0.001" \
    "GE 1" "$card" "FR 0 1 0 0 10 0" "EX 0 1 6 0 1 0" "RP 0 1 1 1000 80 0 0 0 10000" "EN" \
    >"$deck.nec"
  read -r permittivity conductivity < <(awk '{ printf "%.3f %.3E\n", $6, $7 }' <<<"$card")
  if ! timeout 60 nec2c -i "$deck.nec" -o "$deck.out" >/dev/null 2>&1; then
    fail "nec2c: '$card' did not run"
  elif grep -q "RELATIVE DIELECTRIC CONST: *$permittivity\$" "$deck.out" &&
       grep -q "CONDUCTIVITY: *$conductivity MHOS/METER" "$deck.out"; then
    ok "nec2c: '$card' read as $permittivity, $conductivity S/m"
  else
    fail "nec2c: '$card' not echoed as $permittivity, $conductivity S/m"
    grep -A2 "RELATIVE DIELECTRIC" "$deck.out"
  fi
done < <(grep '^GN' <<<"$cards")

# ---- From a terminal (POSIX): each row as its entry is typed, Ctrl+D ends ------
if [[ -z $wine_mode ]]; then
  mkdir -p "$work/terminal"
  cat >"$work/terminal.py" <<'EOF'
import os, pty, select, sys, termios

pid, fd = pty.fork()
if pid == 0:
    # Typed lines are not echoed, and the program's line ends reach us as
    # written (no LF to CR LF on output); lines and Ctrl+D as a terminal has them.
    attrs = termios.tcgetattr(0)
    attrs[1] &= ~termios.OPOST
    attrs[3] &= ~termios.ECHO
    termios.tcsetattr(0, termios.TCSANOW, attrs)
    os.execv(sys.argv[1], [sys.argv[1], "--format=csv"])

def read_until(wanted, seconds=10.0):
    data = b""
    while not data.endswith(wanted):
        if not select.select([fd], [], [], seconds)[0]:
            break
        try:
            chunk = os.read(fd, 1024)
        except OSError:
            break
        if not chunk:
            break
        data += chunk
    return data

header = b"perm,cond_mS_per_m,freq_MHz,loss_ratio,perm_corrected,cond_corrected_mS_per_m\r\n"
row = b"15,5,10,0.59917015,11.037488,3.6791627\r\n"
got = read_until(header)
if got != header:
    sys.exit(f"before any entry: {got!r}")
os.write(fd, b"15 5 10\n")
got = read_until(row)
if got != row:
    sys.exit(f"after an entry: {got!r}")
os.write(fd, b"\x04")
rest = read_until(b"never")
_, status = os.waitpid(pid, 0)
if rest or not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
    sys.exit(f"after Ctrl+D: {rest!r}, wait status {status}")
EOF
  if (cd "$work/terminal" && python3 "$work/terminal.py" "$pelm"); then
    if touched terminal; then
      fail "a terminal: pelm.ini was made"
    else
      ok "a terminal: no screen, each row as its entry is typed, Ctrl+D ends with status 0"
    fi
  else
    fail "a terminal: the session above"
  fi
fi

# ---- On wine's console: no screen of pelm's, each row as its entry is typed ----
# (wine's console drawn on a tmux pane; the run is ended by closing the pane,
# since wine's terminal console does not pass Ctrl+Z on.)
if [[ -n $wine_mode ]] && command -v tmux >/dev/null; then
  socket="pelm-formats-$$"
  console=$(dir console)
  mkdir -p "$console"
  t() { tmux -L "$socket" -f /dev/null "$@"; }
  shows() { t capture-pane -p -t console | grep -qF -- "$1"; }
  wait_for() {
    local end=$((SECONDS + $2))
    until shows "$1"; do
      ((SECONDS < end)) || return 1
      sleep 0.2
    done
  }
  header=perm,cond_mS_per_m,freq_MHz,loss_ratio,perm_corrected,cond_corrected_mS_per_m
  row=15,5,10,0.59917015,11.037488,3.6791627
  t new-session -d -s console -x 100 -y 20 \
    "cd '$console' && '$wine' '$pelm' -f csv; echo status \$?; sleep 60"
  if ! wait_for "$header" 120; then
    fail "wine's console: no header ($(t capture-pane -p -t console | head -3))"
  else
    t send-keys -t console "15 5 10" Enter
    if wait_for "$row" 30 && ! shows "Correct Pelm" && ! touched console; then
      ok "wine's console: the header, then the row as the entry is typed, no screen"
    else
      fail "wine's console: $(t capture-pane -p -t console | grep -v '^$' | head -5)"
    fi
  fi
  t kill-server 2>/dev/null
fi

((failures == 0)) || { echo "formats: $failures check(s) failed"; exit 1; }
echo "formats: all checks passed"
