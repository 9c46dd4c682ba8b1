#!/usr/bin/env bash
# pelm.exe at rest under wine, side by side with the native build: the CPU
# each uses while waiting for a key and how often each wakes (context
# switches of all the process's threads), measured by bench/idle_cpu on a
# pseudo-terminal, where wine gives pelm.exe a console.
# Usage: bench/windows_idle_bench.sh path/to/idle_cpu path/to/pelm.exe path/to/pelm [seconds]
# Environment: WINE (default wine64 from the PATH or /usr/lib/wine/wine64).
# The wine prefix is a private temporary directory (its first start takes a
# while).
set -euo pipefail
bench="$(cd "$(dirname "$0")" && pwd)"
idle="$(realpath "$1")"
exe="$(realpath "$2")"
native="$(realpath "$3")"
seconds="${4:-10}"
source "$bench/wine_prefix.sh"

# The program idle_cpu starts: wine running pelm.exe in the same process.
cat >pelm-wine <<WRAPPER
#!/bin/sh
exec "$wine" "$exe"
WRAPPER
chmod +x pelm-wine

echo "== native: $native"
"$idle" "$native" "$seconds"
echo "== under wine: $exe"
"$idle" "$work/pelm-wine" "$seconds"
