#!/usr/bin/env bash
# Writes N realistic entries to standard output, the same ones for the same
# SEED: permittivity 1 to 80, conductivity 0.01 to 1000 mS/m and frequency
# 0.1 to 1000 MHz (both spread evenly over their decades), typed with 3 or 4
# significant digits. The batch benchmarks share them.
# Usage: bench/bench_entries.sh N [SEED]
set -euo pipefail
awk -v n="$1" -v seed="${2:-1}" 'BEGIN {
  srand(seed)
  for (i = 0; i < n; i++) {
    p = 1 + 79 * rand(); c = 10 ^ (-2 + 5 * rand()); f = 10 ^ (-1 + 4 * rand())
    fmt = rand() < 0.5 ? "%.3g %.3g %.3g\n" : "%.4g %.4g %.4g\n"
    printf fmt, p, c, f
  }
}'
