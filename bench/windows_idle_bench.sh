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
idle="$(realpath "$1")"
exe="$(realpath "$2")"
native="$(realpath "$3")"
seconds="${4:-10}"
work="$(mktemp -d)"
if [[ -n ${WINE:-} ]]; then wine=$WINE
elif command -v wine64 >/dev/null; then wine=$(command -v wine64)
else wine=/usr/lib/wine/wine64; fi
wineserver="$(dirname "$wine")/wineserver"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() { [[ -x $wineserver ]] && "$wineserver" -k 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
cd "$work"
timeout 600 "$wine" wineboot -i >/dev/null 2>&1 || true
[[ -x $wineserver ]] && "$wineserver" -p 2>/dev/null || true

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
