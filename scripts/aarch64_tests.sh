#!/usr/bin/env bash
# Cross-builds pelm and the test programs for 64-bit Arm Linux (where the
# correction runs on the portable extended type), runs every test program
# under qemu's user-mode emulator through ctest, runs the batch end-to-end
# tests against the Arm pelm, and checks that the Arm pelm's batch output is
# byte for byte the native build's on 100,000 generated entries. Exits
# non-zero on a failed build, test or difference.
#
# Usage: scripts/aarch64_tests.sh NATIVE_PELM [BUILD_DIR]
#   NATIVE_PELM  the pelm built for this machine, the reference
#   BUILD_DIR    default: build/aarch64 in the source tree
#
# Environment: JOBS (build and test jobs, default 2), ENTRIES (generated
# entries, default 100000).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
native=$(realpath "${1:?usage: aarch64_tests.sh NATIVE_PELM [BUILD_DIR]}")
build=${2:-$root/build/aarch64}
mkdir -p "$build"
build=$(cd "$build" && pwd)
jobs=${JOBS:-2}
entries=${ENTRIES:-100000}
sysroot=/usr/aarch64-linux-gnu
qemu=$(command -v qemu-aarch64 || command -v qemu-aarch64-static || true)
if [[ -z $qemu ]]; then
  echo "aarch64_tests: qemu-aarch64 not found (Debian package qemu-user)" >&2
  exit 2
fi

echo "== cross build in $build"
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELM_TESTS=ON >/dev/null
cmake --build "$build" -j "$jobs"
aarch64-linux-gnu-readelf -h "$build/app/pelm" | grep -q 'Machine:.*AArch64' ||
  { echo "aarch64_tests: $build/app/pelm is not an aarch64 program" >&2; exit 1; }

echo "== unit and scenario tests under $qemu"
ctest --test-dir "$build" -j "$jobs" --output-on-failure

# The emulated pelm behind a path of its own, for the scripts that run it.
work=$(mktemp -d "${TMPDIR:-/tmp}/pelm-aarch64.XXXXXX")
trap 'rm -rf "$work"' EXIT
cat >"$work/pelm" <<WRAPPER
#!/bin/sh
exec "$qemu" -L "$sysroot" "$build/app/pelm" "\$@"
WRAPPER
chmod +x "$work/pelm"

echo "== batch end-to-end under $qemu"
"$root/tests/e2e/batch_e2e.sh" "$work/pelm"

echo "== $entries generated entries: aarch64 against $native"
"$root/tests/e2e/generate_entries.sh" "$entries" 1 >"$work/entries.txt"
(cd "$work" && "$native" <entries.txt >native.out)
(cd "$work" && ./pelm <entries.txt >aarch64.out)
lines=$(wc -l <"$work/native.out")
if ! cmp "$work/native.out" "$work/aarch64.out"; then
  echo "aarch64_tests: the outputs differ; first differing lines:" >&2
  diff <(tr -d '\r' <"$work/native.out") <(tr -d '\r' <"$work/aarch64.out") | head -20 >&2
  exit 1
fi
echo "identical: $lines lines, $(wc -c <"$work/native.out") bytes"
echo "aarch64_tests: all passed"
