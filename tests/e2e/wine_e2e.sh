#!/usr/bin/env bash
# pelm.exe on wine's console, end to end.
#
# Interactive: pelm.exe runs under wine in a detached 31 x 19 tmux pane
# (wine's console then draws on that terminal), keys go in with send-keys
# and the screen comes back with capture-pane -e. Each screen is compared
# with a picture in wine/ beside this script: the 19 rows of text (fewer
# in a shorter pane), a line "--", as many rows of colour marks (G bright
# green, w grey or the default colour, ? any other colour, . a blank cell,
# whatever its colour), and the line "cursor: COLUMN,ROW" (1-based).
# Ctrl+C must end the program and leave the window's position in
# "pelm.ini": left in the low 16 bits, top in the high 16 bits of a
# little-endian 32-bit record.
#
# Batch: pelm.exe < wine/entries.txt under wine must write byte for byte
# what the Linux build writes for the same input. Keys on the console with
# output to a file (cmd /c 'pelm.exe > record.txt'): the screen as usual,
# and the file the record of the entries.
#
#   tests/e2e/wine_e2e.sh build-windows/app/pelm.exe build/app/pelm
#   PELM_E2E_UPDATE=1 tests/e2e/wine_e2e.sh ...   # rewrite the pictures
#
# Needs wine (wine64), tmux, python3 and od. The wine prefix is a private
# temporary directory (its first start takes a while); WINEDEBUG=-all.
# Exits non-zero on a failure.
set -u

if [ $# -ne 2 ] || [ ! -f "$1" ] || [ ! -x "$2" ]; then
  echo "usage: $0 path/to/pelm.exe path/to/linux/pelm" >&2
  exit 2
fi
PELM_EXE=$(realpath "$1")
LINUX_PELM=$(realpath "$2")
HERE="$(cd "$(dirname "$0")" && pwd)"
EXPECTED="$HERE/wine"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/pelm-wine-e2e.XXXXXX")
SOCKET="pelm-wine-e2e-$$"
FAILED=0
unset TMUX

if [ -n "${WINE:-}" ]; then
  :
elif command -v wine64 >/dev/null; then
  WINE=$(command -v wine64)
elif [ -x /usr/lib/wine/wine64 ]; then
  WINE=/usr/lib/wine/wine64
else
  WINE=$(command -v wine) || { echo "wine not found" >&2; exit 2; }
fi
WINESERVER="$(dirname "$WINE")/wineserver"
[ -x "$WINESERVER" ] || WINESERVER=$(command -v wineserver || true)
export WINEPREFIX="$WORK/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

cat >"$WORK/tmux.conf" <<'EOF'
set -g status off
set -g default-terminal screen
EOF

t() { tmux -L "$SOCKET" -f "$WORK/tmux.conf" "$@"; }
cleanup() {
  t kill-server 2>/dev/null
  [ -n "$WINESERVER" ] && "$WINESERVER" -k 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  FAILED=1
}
pass() { echo "ok   $*"; }

# wait_until SECONDS COMMAND...: polls the command until it succeeds.
wait_until() {
  local end=$((SECONDS + $1))
  shift
  while [ $SECONDS -lt $end ]; do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  "$@"
}

bytes_of() { od -An -tx1 "$1" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }

# picture NAME [ROWS]: the pane as a picture (format above) of the console's
# 31 columns and ROWS rows (19 by default; a shorter pane shows fewer).
picture() {
  {
    t capture-pane -p -e -N -t "$1"
    echo "@cursor $(t display -p -t "$1" '#{cursor_x},#{cursor_y}')"
  } | python3 -c '
import re, sys
cols, rows = 31, int(sys.argv[1])
text = [[" "] * cols for _ in range(rows)]
mark = [["."] * cols for _ in range(rows)]
cursor = "?"
colour = "w"
sgr = re.compile(r"\x1b\[([0-9;]*)m|\x1b[()][0-9A-Za-z]|\x1b\[[0-9;?]*[A-Za-z]")
def apply(params, colour):
    codes = [int(p) if p else 0 for p in params.split(";")]
    for code in codes:
        if code in (0, 39, 37):
            colour = "w"
        elif code == 92:
            colour = "G"
        elif 30 <= code <= 37 or 90 <= code <= 97:
            colour = "?"
    return colour
for y, line in enumerate(sys.stdin.read().split("\n")):
    if line.startswith("@cursor "):
        x, yy = line.split()[1].split(",")
        cursor = "%d,%d" % (int(x) + 1, int(yy) + 1)
        continue
    x, pos = 0, 0
    while pos < len(line):
        m = sgr.match(line, pos)
        if m:
            if m.group(1) is not None:
                colour = apply(m.group(1), colour)
            pos = m.end()
            continue
        ch = line[pos]
        pos += 1
        if y < rows and x < cols:
            text[y][x] = ch
            mark[y][x] = "." if ch == " " else colour
        elif ch != " ":
            # Anything outside the 31 x 19 console is an error in itself.
            print("outside the console at row %d: %r" % (y + 1, line))
        x += 1
print("\n".join("".join(r) for r in text))
print("--")
print("\n".join("".join(r) for r in mark))
print("cursor: " + cursor)
' "${2:-19}"
}

screen_is() { picture "$1" "$3" | cmp -s - "$2"; }

# expect SESSION PICTURE SECONDS [ROWS]: waits for the pane to show
# wine/PICTURE.txt.
expect() {
  local file="$EXPECTED/$2.txt"
  if [ -n "${PELM_E2E_UPDATE:-}" ]; then
    # Written once the screen has stopped changing for 3 s (wine is slow).
    local before now=""
    for _ in $(seq 20); do
      before=$now
      sleep 3
      now=$(picture "$1" "${4:-19}")
      [ "$now" = "$before" ] && break
    done
    printf '%s\n' "$now" >"$file"
    pass "$2 (written)"
    return
  fi
  if wait_until "$3" screen_is "$1" "$file" "${4:-19}"; then
    pass "$2"
  else
    fail "$1: the screen is not $2"
    picture "$1" "${4:-19}" | diff -u "$file" - >&2
  fi
}

# start SESSION [COLUMNS ROWS]: pelm.exe under wine in a pane of that size
# (31 x 19 by default), in $WORK/SESSION; the exit status goes to
# $WORK/SESSION/status when it ends.
start() {
  mkdir -p "$WORK/$1"
  t new-session -d -s "$1" -x "${2:-31}" -y "${3:-19}" -c "$WORK/$1" \
    "env WINEPREFIX='$WINEPREFIX' WINEDEBUG=-all '$WINE' '$PELM_EXE'; echo \$? >status; sleep 3600"
}

# type SESSION TEXT...: each text typed and ended with Enter.
type_entries() {
  local session=$1
  shift
  for entry in "$@"; do
    [ -n "$entry" ] && t send-keys -t "$session" -l -- "$entry"
    t send-keys -t "$session" Enter
    sleep 0.2
  done
}

# interrupt SESSION: Ctrl+C, then waits for the program to end.
interrupt() {
  t send-keys -t "$1" C-c
  if wait_until 30 test -s "$WORK/$1/status"; then
    pass "$1: Ctrl+C ends the program"
  else
    fail "$1: the program did not end after Ctrl+C"
  fi
}

# expect_settings SESSION HEX-BYTES
expect_settings() {
  local got
  got=$(bytes_of "$WORK/$1/pelm.ini" 2>/dev/null)
  if [ "$got" = "$2" ]; then
    pass "$1: pelm.ini holds $2"
  else
    fail "$1: pelm.ini holds '$got', expected '$2'"
  fi
}

echo "wine prefix $WINEPREFIX (the first start takes a while)"
timeout 600 "$WINE" wineboot -i >/dev/null 2>&1
[ -n "$WINESERVER" ] && "$WINESERVER" -p 2>/dev/null

# ---- Batch: the same bytes as the Linux build --------------------------------
mkdir -p "$WORK/batch-linux" "$WORK/batch-wine"
(cd "$WORK/batch-linux" && timeout 60 "$LINUX_PELM" <"$EXPECTED/entries.txt" >results.txt)
linux_status=$?
(cd "$WORK/batch-wine" && timeout 120 "$WINE" "$PELM_EXE" <"$EXPECTED/entries.txt" >results.txt)
wine_status=$?
if [ $linux_status -ne 0 ] || [ $wine_status -ne 0 ]; then
  fail "batch: exit status $wine_status under wine, $linux_status on Linux"
elif ! grep -q '11 3.7 ' "$WORK/batch-wine/results.txt"; then
  fail "batch: no result for 15 5 10 in the output"
elif cmp -s "$WORK/batch-linux/results.txt" "$WORK/batch-wine/results.txt"; then
  pass "batch: pelm.exe < entries.txt gives the Linux build's bytes"
else
  fail "batch: pelm.exe's output differs from the Linux build's"
  diff <(od -c "$WORK/batch-linux/results.txt") <(od -c "$WORK/batch-wine/results.txt") |
    head -20 >&2
fi

# ---- Batch: results that cannot be written ---------------------------------
# A pipe whose reader has gone: the input never ends, so only the refused
# write can end pelm.exe (timeout's 124 otherwise), with one line on
# standard error and a non-zero status. The same for a full disk.
mkdir -p "$WORK/batch-fail"
(
  cd "$WORK/batch-fail" || exit 1
  yes '15 5 10' | timeout 120 "$WINE" "$PELM_EXE" 2>pipe.err | head -c1 >/dev/null
  echo "${PIPESTATUS[1]}" >pipe.status
  printf '15 5 10\n' >two.in
  timeout 120 "$WINE" "$PELM_EXE" <two.in >/dev/full 2>full.err
  echo $? >full.status
)
for case in pipe full; do
  status=$(cat "$WORK/batch-fail/$case.status")
  message=$(tr -d '\r' <"$WORK/batch-fail/$case.err")
  if [ "$status" = 0 ] || [ "$status" = 124 ]; then
    fail "batch $case: exit status $status"
  elif [ "$(printf '%s\n' "$message" | wc -l)" -ne 1 ] ||
    ! printf '%s' "$message" | grep -q '^pelm: cannot write the results: .'; then
    fail "batch $case: standard error is '$message'"
  else
    pass "batch $case: '$message', status $status"
  fi
done

# ---- First run: no settings file ---------------------------------------------
start first
expect first banner 120
type_entries first "15 5 10" "4 1 1"
expect first two_entries 30
# Eight more: an overflowing value, an empty and an unusable entry, and one
# whose text ends past column 15, so its results go to the next row. The
# tenth entry is typed on row 19 and the screen scrolls under it.
type_entries first "2000 1 1" "" "0 1 1" "3 0.1 100       x" "1 1000 0.01" "5 5 5" "6 6 6" \
  "1234567890123456789012345678901"
expect first scrolled 60
t send-keys -t first -l -- "7 7"
sleep 1
interrupt first
# No file before: created, and the default position (left 848, top 352)
# written, which is where the window was put.
expect_settings first "50 03 60 01"

# ---- A record that is not positive: the default position, later bytes kept ---
mkdir -p "$WORK/negative"
printf '\xff\xff\xff\xff\x78\x79' >"$WORK/negative/pelm.ini"
start negative
expect negative banner 60
interrupt negative
expect_settings negative "50 03 60 01 78 79"

# ---- A saved position is restored, and saved again at the end ----------------
# Left -20, top 150: the window goes there and the record written at the
# end is the same; the file's time shows it was written.
mkdir -p "$WORK/restored"
printf '\xec\xff\x96\x00' >"$WORK/restored/pelm.ini"
touch -d '2001-01-01 00:00' "$WORK/restored/pelm.ini"
start restored
expect restored banner 60
interrupt restored
expect_settings restored "ec ff 96 00"
if [ "$(stat -c %Y "$WORK/restored/pelm.ini")" -gt 978307200 ]; then
  pass "restored: pelm.ini was written at the end"
else
  fail "restored: pelm.ini was not written at the end"
fi

# ---- A larger console is cut to 31 x 19 ---------------------------------------
# In an 80 x 25 terminal the console starts as 80 x 25; after the size
# change a 34-character entry wraps at column 31. (Only the screen before
# any scroll is compared: wine's terminal drawing of a console smaller than
# the terminal leaves stray rows once it scrolls.)
start large 80 25
expect large banner 60
t send-keys -t large -l -- "1234567890123456789012345678901234"
expect large large_wrapped 30
interrupt large

# ---- A 40 x 15 console: every entry whole on its own row ---------------------
# The console's window is 15 rows of the 31 x 19 buffer; sixteen entries move
# it down the buffer, then "78 1 1" is typed on its last row.
start short 40 15
expect short short_banner 60 15
for n in $(seq 10 25); do type_entries short "$n 1 1"; done
t send-keys -t short -l -- "78 1 1"
expect short short_entries 60 15
interrupt short

# ---- A file that cannot be opened: its line is written at the end -------------
# Written before the console is cleared it would be wiped; pelm.exe writes it
# when it ends, on a line of its own below the results.
mkdir -p "$WORK/missing"
printf '15 5 10\r\n' >"$WORK/missing/a.txt"
t new-session -d -s missing -x 31 -y 19 -c "$WORK/missing" \
  "env WINEPREFIX='$WINEPREFIX' WINEDEBUG=-all '$WINE' '$PELM_EXE' a.txt nope.txt; echo \$? >status; sleep 3600"
if wait_until 60 test -s "$WORK/missing/status"; then
  [ "$(cat "$WORK/missing/status")" = 1 ] ||
    fail "missing: pelm.exe a.txt nope.txt ended with $(cat "$WORK/missing/status"), not 1"
  if t capture-pane -p -t missing | grep -q "^pelm: cannot open 'nope.txt'" &&
    t capture-pane -p -t missing | grep -q '11 3.7'; then
    pass "missing: the results, and the line naming nope.txt"
  else
    fail "missing: the line naming nope.txt, or the results, are not on the screen"
    t capture-pane -p -t missing >&2
  fi
else
  fail "missing: pelm.exe a.txt nope.txt did not end"
fi

# ---- A paste of 702 keys, longer than the key ring ----------------------------
start paste
expect paste banner 60
paste="15 5 10"
while [ ${#paste} -lt 700 ]; do paste="$paste 9"; done
t set-buffer -b pelm "$paste"
t paste-buffer -b pelm -t paste
t send-keys -t paste Enter
# wine's console takes the keys slowly (about 20 a second here).
wait_until 240 sh -c "tmux -L '$SOCKET' -f '$WORK/tmux.conf' capture-pane -p -t paste | grep -q '11 3.7'"
expect paste paste 60
interrupt paste

# ---- Keys on the console, output to a file -----------------------------------
# cmd's redirection, as a Windows user types it: the calculator shows on the
# console as usual (through CONOUT$), and the file gets the banner and one
# clean line per entry: "15 5 10" Enter, then "15 5 1", Left, Backspace,
# Enter compute "15 5 10" and "15 51".
mkdir -p "$WORK/record"
cp "$PELM_EXE" "$WORK/record/pelm.exe"
t new-session -d -s record -x 31 -y 19 -c "$WORK/record" \
  "env WINEPREFIX='$WINEPREFIX' WINEDEBUG=-all '$WINE' cmd /c 'pelm.exe > record.txt'; echo \$? >status; sleep 3600"
expect record banner 120
type_entries record "15 5 10"
t send-keys -t record -l -- "15 5 1"
t send-keys -t record Left BSpace Enter
expect record record 30
printf '%s\r\n' "Correct Pelm ground parameters" "  in 1970 to May 1990 papers" \
  "  excluding generic curves" "" "Enter: perm cond freq" "            mS/m  MHz" "" \
  "Corrected: perm cond" "" "15 5 10        11 3.7 " "15 51" >"$WORK/record.expected"
if wait_until 30 cmp -s "$WORK/record/record.txt" "$WORK/record.expected"; then
  pass "record: the file holds the banner and one clean line per entry"
else
  fail "record: the file is not the record of the entries"
  diff <(od -c "$WORK/record.expected") <(od -c "$WORK/record/record.txt") >&2
fi
interrupt record

if [ $FAILED -ne 0 ]; then
  echo "wine end-to-end: FAILED" >&2
  exit 1
fi
echo "wine end-to-end: all passed"
