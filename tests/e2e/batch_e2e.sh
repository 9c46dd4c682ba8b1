#!/usr/bin/env bash
# The built pelm as a batch tool: standard input and output redirected.
# Usage: tests/e2e/batch_e2e.sh path/to/pelm
set -uo pipefail
pelm="$(realpath "$1")"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0

banner='Correct Pelm ground parameters\r\n  in 1970 to May 1990 papers\r\n  excluding generic curves\r\n\r\nEnter: perm cond freq\r\n            mS/m  MHz\r\n\r\nCorrected: perm cond\r\n\r\n'

# check name input-printf-format expected-results-printf-format
check() {
  local name="$1" input="$2" results="$3"
  printf "$input" >"$name.in"
  printf "$banner$results" >"$name.expected"
  "$pelm" <"$name.in" >"$name.out" 2>"$name.err"
  local status=$?
  if [[ $status -ne 0 ]]; then
    echo "FAIL $name: exit status $status"; failures=$((failures + 1)); return
  fi
  if ! cmp -s "$name.out" "$name.expected"; then
    echo "FAIL $name: output differs"
    diff <(od -c "$name.expected") <(od -c "$name.out") | head -20
    failures=$((failures + 1)); return
  fi
  echo "ok   $name"
}

check worked '15 5 10\n4 1 1\n3 0.1 100\n2000 1 1\n1 1000 0.01\n' \
  '11 3.7 \r\n0.19 0.05 \r\n3.0 0.10 \r\n%%2000 1.0 \r\n0.00 0.00 \r\n'
check empty '' ''
check unusable '0 5 10\n-1 2 3\n1 2 0\nnan. 1 1\n' '\r\n\r\n\r\n\r\n'
# An entry does not read the fourth number: it begins the next entry.
check fourth_number_carries '15 5 10 4\n1 1\n' '11 3.7 \r\n0.19 0.05 \r\n'
check cr_line_ends '15 5 10\r4 1 1\r' '11 3.7 \r\n0.19 0.05 \r\n'
check crlf_line_ends '15 5 10\r\n4 1 1\r\n' '11 3.7 \r\n0.19 0.05 \r\n'
check no_final_line_end '15 5 10' '11 3.7 \r\n'
# An entry begun while bytes remain is served in full, missing fields as 0.
check missing_fields '15 5' '\r\n'
check trailing_empty_line '15 5 10\n\n' '11 3.7 \r\n\r\n'
check separators '15,5,10\n"4" , 1 ,1\n&H0F 5 1d1\n' '11 3.7 \r\n0.19 0.05 \r\n11 3.7 \r\n'
check overflowing_masks '2000 1 1\n1e39 5 10\n' '%%2000 1.0 \r\n%%  1 5.0 \r\n'
check infinite_conductivity '15 1e39 10\n' '0.00 %% -1 \r\n'
# A UTF-8 byte-order mark (Notepad, spreadsheets' "CSV UTF-8") is skipped at
# the start of the input; anywhere else it is text, here a malformed field.
check byte_order_mark '\xef\xbb\xbf15 5 10\n4 1 1\n' '11 3.7 \r\n0.19 0.05 \r\n'
check byte_order_mark_later '15 5 10\n\xef\xbb\xbf4 1 1\n' '11 3.7 \r\n\r\n'

# Bad input: arbitrary bytes, NULs, a long line without a line end. No crash,
# exit status 0, and the output is the banner followed by whole lines.
head -c 200000 /dev/urandom >junk.in
printf '\0\0\0 15 5 10\0\n' >>junk.in
head -c 20000000 /dev/zero | tr '\0' '7' >long_field.in
{ head -c 3000000 /dev/zero | tr '\0' ' '; printf '15 5 10'; } >long_blanks.in
for name in junk long_field long_blanks; do
  "$pelm" <"$name.in" >"$name.out" 2>"$name.err"
  status=$?
  printf "$banner" >banner.expected
  if [[ $status -ne 0 ]] || ! cmp -s <(head -c "$(stat -c %s banner.expected)" "$name.out") banner.expected \
     || [[ -n "$(tail -c 2 "$name.out" | od -An -c | tr -d ' ' | grep -v '^\\r\\n$')" ]]; then
    echo "FAIL $name: status $status"; failures=$((failures + 1))
  else
    echo "ok   $name ($(wc -l <"$name.out") lines)"
  fi
done
if [[ "$(tail -c 9 long_blanks.out | od -An -c | tr -s ' ')" != " 1 1 3 . 7 \r \n" ]]; then
  echo "FAIL long_blanks: the entry after 3 MB of blanks was not served"; failures=$((failures + 1))
fi

# With no terminal there is no window whose position could be kept: a batch
# run creates no settings file, and leaves one on file exactly as it was.
[[ ! -e pelm.ini ]] && echo "ok   no settings file left behind" ||
  { echo "FAIL a batch run left pelm.ini behind"; failures=$((failures + 1)); }
mkdir -p kept && printf '\020\000\040\000\167' >kept/pelm.ini && touch -d 2000-01-01 kept/pelm.ini
(cd kept && printf '15 5 10\n' | "$pelm" >/dev/null)
[[ $(od -An -tx1 kept/pelm.ini | tr -d ' \n') == 1000200077 && $(date -r kept/pelm.ini +%Y) == 2000 ]] &&
  echo "ok   a settings file on file left as it was" ||
  { echo "FAIL a batch run changed pelm.ini"; failures=$((failures + 1)); }

# Results that cannot be written: the first refused write ends pelm with one
# line on standard error naming the cause and a non-zero status.
# expect_failure NAME CAUSE STATUS STDERR-FILE [SETTINGS-DIR]
expect_failure() {
  local name="$1" cause="$2" status="$3" err="$4"
  local line="pelm: cannot write the results: $cause"
  if [[ $status -eq 0 ]]; then
    echo "FAIL $name: exit status 0"; failures=$((failures + 1))
  elif [[ "$(cat "$err")" != "$line" ]]; then
    echo "FAIL $name: standard error is '$(head -c 300 "$err")'"; failures=$((failures + 1))
  else
    echo "ok   $name (status $status)"
  fi
}
printf '15 5 10\n4 1 1\n' >two.in
"$pelm" <two.in >/dev/full 2>full.err
expect_failure full_disk "No space left on device" $? full.err

# A closed standard stream never lets the settings file take its place.
mkdir closed_out closed_in
(cd closed_out && "$pelm" <../two.in >&- 2>../closed_out.err)
expect_failure closed_output "Bad file descriptor" $? closed_out.err
if [[ -s closed_out/pelm.ini ]]; then
  echo "FAIL closed_output: the results went into pelm.ini"; failures=$((failures + 1))
fi
printf '15 5 10\n' >closed_in/pelm.ini
(cd closed_in && "$pelm" <&- >../closed_in.out 2>../closed_in.err)
status=$?
printf "$banner" >banner.expected
if [[ $status -ne 0 ]] || ! cmp -s closed_in.out banner.expected || [[ -s closed_in.err ]]; then
  echo "FAIL closed_input: status $status, the settings file read as entries?"
  failures=$((failures + 1))
else
  echo "ok   closed_input (the end of the input at once)"
fi

# A broken pipe with SIGPIPE ignored ends pelm promptly: its input never
# ends here, so only the refused write can end it (timeout's 124 otherwise).
yes '15 5 10' | (trap '' PIPE; exec timeout 60 "$pelm" 2>pipe.err) | head -1 >pipe.out
pipe_status=${PIPESTATUS[1]}
expect_failure broken_pipe "Broken pipe" "$pipe_status" pipe.err
if [[ "$(cat pipe.out)" != $'Correct Pelm ground parameters\r' ]]; then
  echo "FAIL broken_pipe: first line '$(cat pipe.out)'"; failures=$((failures + 1))
fi

# A program that writes one line and waits for the result gets it without
# closing its end of the pipe.
if python3 "$here/coprocess.py" "$pelm"; then echo "ok   coprocess"; else
  echo "FAIL coprocess"; failures=$((failures + 1)); fi

((failures == 0)) || { echo "$failures batch test(s) failed"; exit 1; }
