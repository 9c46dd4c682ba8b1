#!/usr/bin/env bash
# Writes generated batch entries to standard output, to compare two builds'
# results byte for byte: typical ground parameters typed with 3, 4 or 9
# significant digits, hexadecimal reals with random significands over the
# whole single range (subnormals included), decimal exponents past both ends
# (zeros and infinities), and unusable fields (0, negatives, NaN, missing).
# Usage: tests/e2e/generate_entries.sh [entries, default 100000] [seed, default 1]
set -euo pipefail
awk -v n="${1:-100000}" -v seed="${2:-1}" '
function typical(column,   v, r) {
  if (column == 1) v = 1 + 79 * rand()
  else if (column == 2) v = 10 ^ (-2 + 5 * rand())
  else v = 10 ^ (-1 + 4 * rand())
  r = rand()
  return sprintf(r < 0.4 ? "%.3g" : r < 0.8 ? "%.4g" : "%.9g", v)
}
function field(column,   r) {
  r = rand()
  if (r < 0.70) return typical(column)
  # 23 random fraction bits, any binary exponent a single can take.
  if (r < 0.82) return sprintf("0x1.%06xp%d", 2 * int(rand() * 8388608), int(rand() * 276) - 149)
  if (r < 0.85) return sprintf("0x0.%06xp-126", 2 * int(rand() * 8388608))
  if (r < 0.93) return sprintf("%.6ge%d", 1 + 9 * rand(), int(rand() * 90) - 48)
  r = int(rand() * 5)
  return r == 0 ? "1e39" : r == 1 ? "0" : r == 2 ? "-2.5" : r == 3 ? "nan." : "3.4028235e38"
}
BEGIN {
  srand(seed)
  for (i = 0; i < n; i++) {
    line = field(1) " " field(2)
    if (rand() < 0.995) line = line " " field(3)
    print line
  }
}'
