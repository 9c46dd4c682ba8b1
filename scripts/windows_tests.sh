#!/usr/bin/env bash
# Cross-builds pelm.exe and the test programs for 64-bit Windows with
# mingw-w64 (GoogleTest built from Debian's sources with the same
# toolchain), checks that pelm.exe needs no DLL beyond the system's, and
# runs every test program under wine. Exits non-zero when the build fails,
# pelm.exe imports a non-system DLL, or any test fails.
#
# Usage: scripts/windows_tests.sh [--e2e LINUX_PELM] [BUILD_DIR]
#   --e2e LINUX_PELM  also run tests/e2e/wine_e2e.sh against the Linux build,
#                     tests/e2e/command_line_e2e.sh --wine and
#                     tests/e2e/formats_e2e.sh --wine (against it too)
#   BUILD_DIR         default: build-windows in the source tree
#
# Environment: WINE (the wine loader; default wine64 from the PATH or
# /usr/lib/wine/wine64), JOBS (build jobs, default 2). The wine prefix is a
# private temporary directory, removed at the end.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
linux_pelm=
if [[ ${1:-} == --e2e ]]; then
  linux_pelm=${2:?--e2e needs the path of the Linux pelm}
  shift 2
fi
build=${1:-$root/build-windows}
# Absolute, since each test program runs from inside the build directory.
mkdir -p "$build"
build=$(cd "$build" && pwd)
jobs=${JOBS:-2}

find_wine() {
  if [[ -n ${WINE:-} ]]; then echo "$WINE"; return; fi
  command -v wine64 2>/dev/null && return
  [[ -x /usr/lib/wine/wine64 ]] && { echo /usr/lib/wine/wine64; return; }
  command -v wine 2>/dev/null && return
  echo "windows_tests: wine not found" >&2
  exit 2
}
wine=$(find_wine)
wineserver=$(dirname "$wine")/wineserver
[[ -x $wineserver ]] || wineserver=$(command -v wineserver || true)

echo "== cross build in $build"
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Debug -DPELM_TESTS=ON -DPELM_SANITIZE=OFF >/dev/null
cmake --build "$build" -j "$jobs"

pelm_exe="$build/app/pelm.exe"
echo "== DLLs imported by pelm.exe"
dlls=$(x86_64-w64-mingw32-objdump -p "$pelm_exe" | awk '/DLL Name:/ {print $3}')
echo "$dlls"
# The system's own DLLs; anything else (libstdc++-6.dll, libwinpthread-1.dll,
# libgcc_s_seh-1.dll) would have to travel with the program.
if grep -viE '^(kernel32|user32|msvcrt|ntdll|advapi32|gdi32)\.dll$' <<<"$dlls"; then
  echo "windows_tests: pelm.exe needs a DLL that Windows does not have" >&2
  exit 1
fi

prefix=$(mktemp -d "${TMPDIR:-/tmp}/pelm-wine.XXXXXX")
cleanup() {
  if [[ -n $wineserver ]]; then WINEPREFIX=$prefix "$wineserver" -k 2>/dev/null || true; fi
  rm -rf "$prefix"
}
trap cleanup EXIT
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
echo "== wine prefix $prefix (the first start takes a while)"
timeout 600 "$wine" wineboot -i >/dev/null 2>&1 || true
# One server for all the runs, instead of one per test program.
if [[ -n $wineserver ]]; then "$wineserver" -p 2>/dev/null || true; fi

failed=()
log_dir="$build/wine-test-logs"
mkdir -p "$log_dir"
shopt -s nullglob
tests=("$build"/tests/*_test.exe)
if ((${#tests[@]} == 0)); then
  echo "windows_tests: no test programs were built" >&2
  exit 1
fi
for exe in "${tests[@]}"; do
  name=$(basename "$exe" .exe)
  # Each test program runs in its own directory, as ctest would run it.
  if (cd "$build/tests" && timeout 900 "$wine" "$exe" --gtest_color=no \
        </dev/null >"$log_dir/$name.log" 2>&1); then
    echo "PASS $name ($(grep -m1 -oE '[0-9]+ tests? from [0-9]+ test suites? ran' \
      "$log_dir/$name.log" || echo '?'))"
  else
    echo "FAIL $name (log: $log_dir/$name.log)"
    grep -E '^\[  FAILED  \]|Failure|error' "$log_dir/$name.log" | head -20 || true
    failed+=("$name")
  fi
done

if [[ -n $linux_pelm ]]; then
  echo "== wine end-to-end"
  if ! "$root/tests/e2e/wine_e2e.sh" "$pelm_exe" "$linux_pelm"; then failed+=(wine_e2e); fi
  echo "== command line under wine"
  if ! WINE=$wine "$root/tests/e2e/command_line_e2e.sh" --wine "$pelm_exe"; then
    failed+=(command_line_e2e)
  fi
  echo "== formats under wine"
  if ! WINE=$wine "$root/tests/e2e/formats_e2e.sh" --wine "$pelm_exe" "$linux_pelm"; then
    failed+=(formats_e2e)
  fi
fi

if ((${#failed[@]} > 0)); then
  echo "windows_tests: ${#failed[@]} failed: ${failed[*]}" >&2
  exit 1
fi
echo "windows_tests: all ${#tests[@]} test programs passed under wine"
