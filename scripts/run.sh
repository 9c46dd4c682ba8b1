#!/usr/bin/env bash
# Builds pelm and starts it in this terminal (or as a batch tool when the
# standard streams are redirected): scripts/run.sh [< entries.txt > results.txt]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh" build >&2
"$root/scripts/release_build.sh" "$root/build/run" >&2
exec "$root/build/run/app/pelm"
