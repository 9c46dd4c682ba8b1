#!/usr/bin/env bash
# pelm in a real terminal: the built binary runs in a detached tmux pane,
# keys go in with send-keys, the screen comes back with capture-pane (-e for
# the colours) and is compared with the expected screens in tmux/ beside
# this script. Each expected file is the pane's text followed by a line
# "cursor: X,Y" (0-based, as tmux counts).
#
#   tests/e2e/tmux_e2e.sh build/app/pelm
#   PELM_E2E_UPDATE=1 tests/e2e/tmux_e2e.sh build/app/pelm   # rewrite them
#
# Needs tmux, stty and od; installs nothing. Exits non-zero on a failure.
set -u

if [ $# -ne 1 ] || [ ! -x "$1" ]; then
  echo "usage: $0 path/to/pelm" >&2
  exit 2
fi
PELM=$(realpath "$1")
EXPECTED="$(cd "$(dirname "$0")" && pwd)/tmux"
WORK=$(mktemp -d)
SOCKET="pelm-e2e-$$"
FAILED=0
unset TMUX

cat >"$WORK/tmux.conf" <<'EOF'
set -g status off
set -g remain-on-exit on
set -g default-terminal screen
EOF

t() { tmux -L "$SOCKET" -f "$WORK/tmux.conf" "$@"; }
cleanup() {
  t kill-server 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  FAILED=1
}

# start NAME COLUMNS ROWS COMMAND: a session of that size in a fresh
# directory $WORK/NAME.
start() {
  mkdir -p "$WORK/$1"
  t new-session -d -s "$1" -x "$2" -y "$3" -c "$WORK/$1" "$4"
}

screen() {
  t capture-pane -p -e -t "$1"
  echo "cursor: $(t display -p -t "$1" '#{cursor_x},#{cursor_y}')"
}

# expect NAME SCREEN: waits up to 10 s for the pane to show tmux/SCREEN.
expect() {
  local file="$EXPECTED/$2.txt"
  if [ -n "${PELM_E2E_UPDATE:-}" ]; then
    sleep 1
    screen "$1" >"$file"
    return
  fi
  for _ in $(seq 200); do
    if screen "$1" | cmp -s - "$file"; then return; fi
    sleep 0.05
  done
  fail "$1: the screen is not $2"
  screen "$1" | diff -u "$file" - | cat -v >&2
}

# wait_until COMMAND...: up to 10 s for the command to succeed.
wait_until() {
  for _ in $(seq 200); do
    if "$@"; then return 0; fi
    sleep 0.05
  done
  return 1
}

bytes_of() { od -An -tx1 "$1" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }

# shows SESSION PATTERN: the pane's text has a line matching PATTERN.
shows() { t capture-pane -p -t "$1" | grep -q -- "$2"; }

# keys_taken SESSION: the pane's terminal is in pelm's key mode (not
# canonical), so keys sent now reach pelm. Where the banner cannot show (a
# pane of one row) this tells that pelm is ready; keys typed while the
# terminal is still the shell's are its own to lose.
keys_taken() { stty -a -F "$(t display -p -t "$1" '#{pane_tty}')" 2>/dev/null | grep -q -- '-icanon'; }

# ---- The banner, two entries, a resize in between ---------------------------
start entries 80 24 "exec '$PELM'"
expect entries banner
t send-keys -t entries "15 5 10" Enter
t resize-window -t entries -x 100 -y 30
t resize-window -t entries -x 80 -y 24
t send-keys -t entries "4 1 1" Enter
expect entries entries

# ---- At rest: no wake-ups while waiting for a key ---------------------------
# Every thread's context switches, summed: a program that wakes to look for
# keys switches dozens of times a second, one that sleeps until a key comes
# not at all.
switches() {
  cat /proc/"$1"/task/*/status 2>/dev/null |
    awk '/^(non)?voluntary_ctxt_switches:/ { n += $2 } END { print n + 0 }'
}
start quiet 80 24 "exec '$PELM'"
expect quiet banner
sleep 0.5
quiet_pid=$(t display -p -t quiet '#{pane_pid}')
before=$(switches "$quiet_pid")
sleep 3
after=$(switches "$quiet_pid")
[ $((after - before)) -le 3 ] ||
  fail "waiting for a key, pelm woke $((after - before)) times in 3 s"
t send-keys -t quiet "15 5 10" Enter
wait_until shows quiet '^15 5 10 *11 3.7' || fail "after a quiet spell the entry was not computed"

# ---- NO_COLOR: the same screen without a single colour ----------------------
start nocolour 80 24 "exec env NO_COLOR=1 '$PELM'"
wait_until shows nocolour '^Corrected: perm cond' || fail "NO_COLOR: no banner"
t send-keys -t nocolour "15 5 10" Enter
expect nocolour no_colour
if screen nocolour | grep -q $'\e'; then fail "NO_COLOR: a colour was drawn"; fi

# ---- A file argument in a terminal: read, not the keyboard ------------------
mkdir -p "$WORK/filearg"
printf '15 5 10\n' >"$WORK/filearg/entries.txt"
start filearg 80 24 "'$PELM' entries.txt >results.txt; echo \"pelm ended: \$?\"; '$PELM' --help | head -n 1; exec sleep 60"
if wait_until shows filearg '^Usage: pelm'; then
  shows filearg '^pelm ended: 0$' || fail "pelm entries.txt did not end with status 0"
  tail -c 9 "$WORK/filearg/results.txt" | grep -q '11 3.7' || fail "pelm entries.txt wrote no result"
else
  fail "pelm entries.txt >results.txt did not end by itself in a terminal"
fi

# ---- A file that cannot be opened: its line stays on the terminal ----------
# It is written when pelm gives the terminal back, below the calculator's
# rows, rather than before the screen is cleared.
mkdir -p "$WORK/missing"
printf '15 5 10\n' >"$WORK/missing/a.txt"
start missing 80 24 "'$PELM' a.txt nope.txt; echo \"pelm ended: \$?\"; exec sleep 60"
if wait_until shows missing '^pelm ended: 1$'; then
  t capture-pane -p -t missing | grep -v '^$' | tail -n 3 >"$WORK/missing/last"
  printf '%s\n' "               11 3.7" "pelm: cannot open 'nope.txt': No such file or directory" \
    "pelm ended: 1" | diff -u - "$WORK/missing/last" >&2 ||
    fail "missing: the results, then the reason, were not the last lines"
else
  fail "pelm a.txt nope.txt did not end with status 1"
fi

# ---- A typed text of 20 characters: the results go to the next row ----------
start long 80 24 "exec '$PELM'"
expect long banner
t send-keys -t long "15.000 5.0000 10.000" Enter
expect long long_entry

# ---- Ten entries: the tenth line break scrolls the banner up ----------------
start scroll 80 24 "exec '$PELM'"
expect scroll banner
for n in 1 2 3 4 5 6 7 8 9 10; do
  t send-keys -t scroll "$n 1 1" Enter
done
expect scroll scroll

# ---- Editing keys: Esc, Backspace, Home, Delete, End ----------------------
start editing 80 24 "exec '$PELM'"
expect editing banner
t send-keys -t editing "x1 1"
t send-keys -t editing Escape
t send-keys -t editing "4 1 19" BSpace Home Delete "4" End Delete Enter
expect editing editing

# ---- Esc and the next keys in one write, as tmux and screen pass them on ----
start escape 80 24 "exec '$PELM'"
expect escape banner
t send-keys -t escape "garbage"
wait_until shows escape '^garbage$' || fail "escape: nothing typed"
t send-keys -t escape -l $'\e10 2 3'
t send-keys -t escape Enter
wait_until shows escape '^10 2 3         4.1 0.82 *$' ||
  fail "escape: Esc and \"10 2 3\" in one write did not erase the line and type the entry"

# ---- Ctrl+C: the position is saved, the terminal's modes come back ---------
# The shell around pelm ignores the interrupt, as an interactive one would
# (it is not in the foreground job there); pelm catches it all the same.
start interrupt 80 24 "trap '' INT; stty -g >before; '$PELM'; echo \"pelm ended: \$?\"; stty -g >after; exec sleep 60"
expect interrupt banner
t send-keys -t interrupt "12"
t send-keys -t interrupt C-c
if wait_until test -s "$WORK/interrupt/after"; then
  expect interrupt interrupted
  [ "$(bytes_of "$WORK/interrupt/pelm.ini")" = "50 03 60 01" ] ||
    fail "Ctrl+C saved $(bytes_of "$WORK/interrupt/pelm.ini"), not the default position"
  cmp -s "$WORK/interrupt/before" "$WORK/interrupt/after" ||
    fail "the terminal's modes differ after Ctrl+C"
else
  fail "pelm did not end on Ctrl+C"
fi

# ---- A killed pane (hang-up) saves the position read at start-up ----------
mkdir -p "$WORK/hangup"
printf '\373\377\310\000\252\273' >"$WORK/hangup/pelm.ini"  # left -5, top 200, 2 more bytes
touch -d '2000-01-01' "$WORK/hangup/pelm.ini"
start hangup 80 24 "exec '$PELM'"
expect hangup banner
pid=$(t display -p -t hangup '#{pane_pid}')
t kill-pane -t hangup
if wait_until sh -c "! kill -0 $pid 2>/dev/null"; then
  [ "$(bytes_of "$WORK/hangup/pelm.ini")" = "fb ff c8 00 aa bb" ] ||
    fail "the hang-up left $(bytes_of "$WORK/hangup/pelm.ini")"
  [ "$(date -r "$WORK/hangup/pelm.ini" +%Y)" != 2000 ] || fail "the hang-up wrote nothing"
else
  fail "pelm did not end on the hang-up"
fi

# ---- A terminal of 24 x 15: the small display -----------------------------
start small 24 15 "exec '$PELM'"
expect small small
t send-keys -t small "4 1 1" Enter
expect small small_entry

# ---- A pane of one row: each entry with its results until the next key ------
start onerow 80 1 "exec '$PELM'"
wait_until keys_taken onerow || fail "onerow: pelm did not take the keys"
t send-keys -t onerow "15 5 10" Enter
wait_until shows onerow '^15 5 10        11 3.7 *$' || fail "onerow: no results after Enter"
sleep 0.3
shows onerow '^15 5 10        11 3.7 *$' || fail "onerow: the results went before a key came"
t send-keys -t onerow "4 1"
wait_until shows onerow '^4 1$' || fail "onerow: the next key did not start a new row"
t send-keys -t onerow " 1" Enter
wait_until shows onerow '^4 1 1          0.19 0.05 *$' || fail "onerow: no second results"
# Shrunk to one row while it runs, then grown back: the same, and the whole
# window again.
start onerow_shrunk 80 24 "exec '$PELM'"
expect onerow_shrunk banner
t resize-window -t onerow_shrunk -x 80 -y 1
t send-keys -t onerow_shrunk "15 5 10" Enter
wait_until shows onerow_shrunk '^15 5 10        11 3.7 *$' || fail "onerow_shrunk: no results after Enter"
t send-keys -t onerow_shrunk "4"
wait_until shows onerow_shrunk '^4$' || fail "onerow_shrunk: the next key did not show its row"
t resize-window -t onerow_shrunk -x 80 -y 24
wait_until shows onerow_shrunk '^Corrected: perm cond' || fail "onerow_shrunk: grown, the window is not whole"
shows onerow_shrunk '^15 5 10        11 3.7 *$' || fail "onerow_shrunk: grown, the entry is gone"

# ---- Short panes: every entry whole on its own row --------------------------
# Sixteen entries move the window down the 31 x 19 buffer, then "78 1 1" is
# typed on the last row.
for size in 80x15 40x12 80x8; do
  name="short_$size"
  start "$name" "${size%x*}" "${size#*x}" "exec '$PELM'"
  wait_until keys_taken "$name" || fail "$name: pelm did not take the keys"
  for n in $(seq 10 25); do
    t send-keys -t "$name" "$n 1 1" Enter
  done
  t send-keys -t "$name" "78 1 1"
  expect "$name" "$name"
done

# ---- Shrunk below the window and grown back ---------------------------------
start shrunk 80 24 "exec '$PELM'"
expect shrunk banner
for n in 1 2 3 4 5; do t send-keys -t shrunk "$n 1 1" Enter; done
t send-keys -t shrunk "6 1"
sleep 0.5
t resize-window -t shrunk -x 80 -y 8
expect shrunk shrunk
t send-keys -t shrunk " 1" Enter
t resize-window -t shrunk -x 80 -y 24
expect shrunk grown

# ---- A paste of 702 keys, longer than the key ring --------------------------
start paste 80 24 "exec '$PELM'"
expect paste banner
paste="15 5 10"
while [ ${#paste} -lt 700 ]; do paste="$paste 9"; done
t set-buffer -b pelm "$paste"
t paste-buffer -b pelm -t paste
t send-keys -t paste Enter
expect paste paste

# ---- The numeric keypad, in application and in numeric keypad mode ----------
for mode in application numeric; do
  setup=""
  [ "$mode" = application ] && setup="printf '\\033=\\033[?1h'; "
  start "keypad_$mode" 80 24 "${setup}exec '$PELM'"
  expect "keypad_$mode" banner
  [ "$(t display -p -t "keypad_$mode" '#{keypad_flag}')" = "$([ "$mode" = application ] && echo 1 || echo 0)" ] ||
    fail "keypad_$mode: the pane is not in $mode keypad mode"
  t send-keys -t "keypad_$mode" KP1 KP5 Space KP5 Space KP1 KP0 KPEnter
  t send-keys -t "keypad_$mode" KP4 KP. KP0 Space KP1 Space KP1 KPEnter
  t send-keys -t "keypad_$mode" KP9 KP/ KP* KP- KP+ BSpace BSpace BSpace BSpace
  expect "keypad_$mode" keypad
done

# ---- Suspended with Ctrl+Z, then ended with kill %1 --------------------------
start suspended 80 24 "exec bash --norc --noprofile -i"
t send-keys -t suspended "'$PELM'" Enter
expect_text() {  # SESSION TEXT: up to 10 s for the pane to show TEXT
  wait_until sh -c "tmux -L '$SOCKET' -f '$WORK/tmux.conf' capture-pane -p -t '$1' | grep -qF -- '$2'"
}
expect_text suspended "Corrected: perm cond" || fail "suspended: pelm did not start"
t send-keys -t suspended C-z
expect_text suspended "Stopped" || fail "suspended: Ctrl+Z did not stop pelm"
# wait returns at once for a job that is still stopped, so the shell first
# polls until pelm is gone (or 5 s pass).
t send-keys -t suspended "pid=\$(jobs -p %1); kill %1; for i in \$(seq 50); do" \
  " kill -0 \$pid 2>/dev/null || break; sleep 0.1; done; wait \$pid; echo \"status \$?\" >status" Enter
if wait_until test -s "$WORK/suspended/status"; then
  [ "$(cat "$WORK/suspended/status")" = "status 143" ] ||
    fail "suspended: kill %1 ended pelm with $(cat "$WORK/suspended/status"), not SIGTERM"
  [ "$(bytes_of "$WORK/suspended/pelm.ini")" = "50 03 60 01" ] ||
    fail "suspended: pelm.ini holds $(bytes_of "$WORK/suspended/pelm.ini")"
else
  fail "suspended: kill %1 did not end the stopped pelm"
  t capture-pane -p -t suspended | grep -v '^$' >&2
fi

# ---- Keys from the terminal, output to a pipe or a file ----------------------
# The calculator shows on the terminal as usual; the stream gets the banner
# and one clean line per entry: the final text, spaces to column 16, the
# results. tee copies those lines onto the same terminal; pelm draws its
# screen anew over them.
banner_bytes='Correct Pelm ground parameters\r\n  in 1970 to May 1990 papers\r\n  excluding generic curves\r\n\r\nEnter: perm cond freq\r\n            mS/m  MHz\r\n\r\nCorrected: perm cond\r\n\r\n'
# type_edited SESSION: "15 5 10" Enter, then "15 5 1", Left, Backspace, Enter
# (the entries computed are "15 5 10" and "15 51").
type_edited() {
  t send-keys -t "$1" "15 5 10" Enter
  t send-keys -t "$1" "15 5 1" Left BSpace Enter
}
printf "${banner_bytes}"'15 5 10        11 3.7 \r\n15 51\r\n' >"$WORK/record.expected"
for way in tee file; do
  name="stream_$way"
  if [ "$way" = tee ]; then
    start "$name" 80 24 "'$PELM' | tee record.txt"
  else
    start "$name" 80 24 "exec '$PELM' >record.txt"
  fi
  expect "$name" banner
  type_edited "$name"
  expect "$name" stream
  wait_until cmp -s "$WORK/$name/record.txt" "$WORK/record.expected" || {
    fail "$name: the stream is not the record of the entries"
    diff <(od -c "$WORK/record.expected") <(od -c "$WORK/$name/record.txt") >&2
  }
done

# ---- A terminal that cannot address the cursor: line by line ----------------
# TERM=dumb or unset: the banner once, each entry echoed as it is typed (BS
# for the editing), its results on the same line after spaces to column 16,
# and not one escape sequence.
for term in dumb unset; do
  name="line_$term"
  setting="TERM=dumb"
  [ "$term" = unset ] && setting="-u TERM"
  start "$name" 80 24 "sleep 0.5; exec env $setting '$PELM'"
  t pipe-pane -t "$name" -o "cat >'$WORK/$name/bytes'"
  wait_until shows "$name" '^Corrected: perm cond' || fail "$name: no banner"
  type_edited "$name"
  expect "$name" line_by_line
  if grep -q $'\e' "$WORK/$name/bytes"; then
    fail "$name: an escape sequence was written"
    cat -v "$WORK/$name/bytes" >&2
  fi
done
# With output to a file the terminal shows the same lines, and the file gets
# the record, as with a screen.
start line_file 80 24 "sleep 0.5; exec env TERM=dumb '$PELM' >record.txt"
t pipe-pane -t line_file -o "cat >'$WORK/line_file/bytes'"
wait_until shows line_file '^Corrected: perm cond' || fail "line_file: no banner"
type_edited line_file
expect line_file line_by_line
wait_until cmp -s "$WORK/line_file/record.txt" "$WORK/record.expected" || {
  fail "line_file: the file is not the record of the entries"
  diff <(od -c "$WORK/record.expected") <(od -c "$WORK/line_file/record.txt") >&2
}
if grep -q $'\e' "$WORK/line_file/bytes"; then fail "line_file: an escape sequence was written"; fi

if [ "$FAILED" -ne 0 ]; then
  echo "tmux end-to-end: FAILED" >&2
  exit 1
fi
echo "tmux end-to-end: all scenarios passed"
