#!/usr/bin/env bash
# Batch cost per entry of pelm.exe under wine, side by side with the native
# build, in one run. The cost per entry is the time for 1,000,000 entries
# (or as many as given) minus the time for 1,000, over the difference:
# wine's start-up (and pelm's) is left out. Best of five runs each, so that
# a start-up slowed by other work on the machine does not count.
# Usage: bench/windows_batch_bench.sh path/to/pelm.exe path/to/pelm [entries]
# Environment: WINE (default wine64 from the PATH or /usr/lib/wine/wine64).
# The wine prefix is a private temporary directory (its first start takes a
# while).
set -euo pipefail
bench="$(cd "$(dirname "$0")" && pwd)"
exe="$(realpath "$1")"
native="$(realpath "$2")"
large="${3:-1000000}"
small=1000
source "$bench/wine_prefix.sh"

gen() { "$bench/bench_entries.sh" "$@"; }
gen "$large" >large.txt
gen "$small" >small.txt

seconds() {  # input command... ; prints the best wall time of five runs
  local input="$1" best=""
  shift
  for _ in 1 2 3 4 5; do
    local t0 t1
    t0=$(date +%s.%N); "$@" <"$input" >out.txt; t1=$(date +%s.%N)
    best=$(awk -v a="$t0" -v b="$t1" -v best="$best" 'BEGIN { t = b - a; if (best == "" || t < best) best = t; printf "%.4f", best }')
  done
  echo "$best"
}
per_entry_us() {  # t_large t_small
  awk -v l="$1" -v s="$2" -v n=$((large - small)) 'BEGIN { printf "%.3f", (l - s) / n * 1e6 }'
}

w_small=$(seconds small.txt "$wine" "$exe")
w_large=$(seconds large.txt "$wine" "$exe")
cmp -s out.txt <("$native" <large.txt) || { echo "pelm.exe's output differs from the native build's" >&2; exit 1; }
n_small=$(seconds small.txt "$native")
n_large=$(seconds large.txt "$native")
w=$(per_entry_us "$w_large" "$w_small")
n=$(per_entry_us "$n_large" "$n_small")
echo "entries: $small and $large"
echo "pelm.exe under wine: ${w_small} s and ${w_large} s: ${w} us per entry"
echo "native pelm:         ${n_small} s and ${n_large} s: ${n} us per entry"
awk -v w="$w" -v n="$n" 'BEGIN { printf "ratio wine/native per entry: %.2f  (goal: at most 3)\n", w / n }'
