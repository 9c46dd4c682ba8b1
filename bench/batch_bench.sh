#!/usr/bin/env bash
# Batch throughput and memory of pelm, side by side with a plain awk
# one-liner doing the same arithmetic, in one run.
# Usage: bench/batch_bench.sh path/to/pelm [entries]
set -euo pipefail
bench="$(cd "$(dirname "$0")" && pwd)"
pelm="$(realpath "$1")"
entries="${2:-1000000}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

gen() { "$bench/bench_entries.sh" "$@"; }
gen "$entries" >entries.txt
gen 1000 2 >small.txt
# One input line of 100 MB: blanks and digits without a line end.
awk 'BEGIN { s = "1.5 2.25 "; while (length(s) < 1048576) s = s s; for (i = 0; i < 100; i++) printf "%s", s }' >long_line.txt

awk_prog='function show(v) { if (v < 0.995) return sprintf("%.2f ", v); if (v < 9.95) return sprintf("%.1f ", v); return sprintf("%.0f ", v) }
{ x = ($2 * 0.001) / (($1 * $3) * 5.563250277239589e-05); d = x * x + 1; printf "%s%s\n", show($1 / d), show($2 / d) }'

# command... ; prints the best wall time of five runs, timed by the shell
# itself: a clock read by another program (date) would add its own start-up
# to every run, and more to the shorter time than to the longer.
seconds() {
  local best="" t TIMEFORMAT=%3R
  for _ in 1 2 3 4 5; do
    t=$({ time "$@" >/dev/null 2>&1; } 2>&1)
    best=$(awk -v t="$t" -v best="$best" 'BEGIN { if (best == "" || t < best) best = t; printf "%.3f", best }')
  done
  echo "$best"
}
run_pelm() { "$pelm" <entries.txt; }
run_awk() { awk "$awk_prog" entries.txt; }

awk_name=$(readlink -f "$(command -v awk)")
t_pelm=$(seconds run_pelm)
t_awk=$(seconds run_awk)
ratio=$(awk -v a="$t_pelm" -v b="$t_awk" 'BEGIN { printf "%.3f", a / b }')
echo "entries: $entries"
echo "pelm:    ${t_pelm} s"
echo "awk:     ${t_awk} s  ($awk_name)"
echo "ratio pelm/awk: $ratio  (goal: at most 0.15; aim 0.1)"

peak() { /usr/bin/time -f %M "$pelm" <"$1" 2>&1 >/dev/null | tail -1; }
echo "peak resident size (KiB): 1,000 entries $(peak small.txt); $entries entries $(peak entries.txt); one 100 MB line $(peak long_line.txt)"
