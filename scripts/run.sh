#!/usr/bin/env bash
# Builds pelm and starts it in this terminal (or as a batch tool when the
# standard streams are redirected): scripts/run.sh [< entries.txt > results.txt]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh" build >&2
cmake -S "$root" -B "$root/build/run" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELM_TESTS=OFF >&2
cmake --build "$root/build/run" --target pelm >&2
exec "$root/build/run/app/pelm"
