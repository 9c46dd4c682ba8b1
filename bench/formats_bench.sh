#!/usr/bin/env bash
# The formats' throughput and memory, side by side with the text output in
# one run: pelm --format=csv (and json and nec) against pelm's default
# batch text (--format=text, the same path as no option) on the same
# entries, and the peak resident size of --format=csv for 1,000 entries and
# for all of them.
# Usage: bench/formats_bench.sh path/to/pelm [entries]
set -euo pipefail
bench="$(cd "$(dirname "$0")" && pwd)"
pelm="$(realpath "$1")"
entries="${2:-1000000}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

"$bench/bench_entries.sh" "$entries" >entries.txt
"$bench/bench_entries.sh" 1000 2 >small.txt

# The best wall time of seven runs of each, timed by the shell itself (as
# bench/batch_bench.sh does). The runs of the four outputs take turns, so
# that a spell of load from elsewhere on the machine weighs on each alike.
seconds() {  # command...
  local t TIMEFORMAT=%3R
  t=$({ time "$@" >/dev/null 2>&1; } 2>&1)
  echo "$t"
}
run() { "$pelm" "$@" <entries.txt; }
outputs=(text csv json nec)
declare -A best
for _ in 1 2 3 4 5 6 7; do
  for output in "${outputs[@]}"; do
    t=$(seconds run --format="$output")
    best[$output]=$(awk -v t="$t" -v best="${best[$output]:-}" \
      'BEGIN { if (best == "" || t < best) best = t; printf "%.3f", best }')
  done
done

echo "entries: $entries"
echo "text:    ${best[text]} s"
for output in csv json nec; do
  ratio=$(awk -v a="${best[$output]}" -v b="${best[text]}" 'BEGIN { printf "%.3f", a / b }')
  goal=""
  [[ $output == csv ]] && goal="  (goal: at most 1.5)"
  printf '%-8s %s s  ratio to text: %s%s\n' "$output:" "${best[$output]}" "$ratio" "$goal"
done

peak() { /usr/bin/time -f %M "$pelm" --format=csv <"$1" 2>&1 >/dev/null | tail -1; }
echo "peak resident size of --format=csv (KiB): 1,000 entries $(peak small.txt); $entries entries $(peak entries.txt)"
