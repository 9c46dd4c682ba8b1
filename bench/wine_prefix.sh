# Sourced by the benchmarks that run pelm.exe under wine: finds wine (WINE,
# else wine64 from the PATH, else /usr/lib/wine/wine64), makes a private
# prefix in a new temporary directory $work, enters it, and removes both on
# exit. The prefix's first start takes a while; its server is then kept warm.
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
