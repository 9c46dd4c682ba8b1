#!/usr/bin/env bash
# Cross-builds pelm and the test programs for an Arm Linux target (on either
# the correction runs on the portable extended type), runs every test
# program under qemu's user-mode emulator through ctest, runs the batch
# end-to-end tests against the Arm pelm, and checks that the Arm pelm's
# batch output is byte for byte the native build's on 100,000 generated
# entries. Exits non-zero on a failed build, test or difference.
#
# Usage: scripts/arm_tests.sh TARGET NATIVE_PELM [BUILD_DIR]
#   TARGET       aarch64 (64-bit Arm) or armhf (32-bit Arm, hardware
#                floating point); scripts/aarch64_tests.sh and
#                scripts/armhf_tests.sh name it for you
#   NATIVE_PELM  the pelm built for this machine, the reference
#   BUILD_DIR    default: build/TARGET in the source tree
#
# Needs Debian's qemu-user and the target's cross compiler:
# g++-aarch64-linux-gnu or g++-arm-linux-gnueabihf.
#
# Environment: JOBS (build and test jobs, default 2), ENTRIES (generated
# entries, default 100000).
set -euo pipefail

target=${1:-}
# Per target: the toolchain's triplet, qemu's name for the processor, and
# what readelf says of a program built for it.
case $target in
  aarch64)
    triplet=aarch64-linux-gnu qemu_name=qemu-aarch64
    machine='Machine:.*AArch64'
    ;;
  armhf)
    triplet=arm-linux-gnueabihf qemu_name=qemu-arm
    machine='Flags:.*hard-float ABI'
    ;;
  *)
    echo "usage: arm_tests.sh aarch64|armhf NATIVE_PELM [BUILD_DIR]" >&2
    exit 2
    ;;
esac
name=${target}_tests

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
native=$(realpath "${2:?usage: $name.sh NATIVE_PELM [BUILD_DIR]}")
build=${3:-$root/build/$target}
mkdir -p "$build"
build=$(cd "$build" && pwd)
jobs=${JOBS:-2}
entries=${ENTRIES:-100000}
sysroot=/usr/$triplet
qemu=$(command -v "$qemu_name" || command -v "$qemu_name-static" || true)
if [[ -z $qemu ]]; then
  echo "$name: $qemu_name not found (Debian package qemu-user)" >&2
  exit 2
fi

echo "== cross build in $build"
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/$triplet.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELM_TESTS=ON >/dev/null
cmake --build "$build" -j "$jobs"
"$triplet-readelf" -h "$build/app/pelm" | grep -q "$machine" ||
  { echo "$name: $build/app/pelm is not an $target program" >&2; exit 1; }

echo "== unit and scenario tests under $qemu"
ctest --test-dir "$build" -j "$jobs" --output-on-failure

# The emulated pelm behind a path of its own, for the scripts that run it.
work=$(mktemp -d "${TMPDIR:-/tmp}/pelm-$target.XXXXXX")
trap 'rm -rf "$work"' EXIT
cat >"$work/pelm" <<WRAPPER
#!/bin/sh
exec "$qemu" -L "$sysroot" "$build/app/pelm" "\$@"
WRAPPER
chmod +x "$work/pelm"

echo "== batch end-to-end under $qemu"
"$root/tests/e2e/batch_e2e.sh" "$work/pelm"

echo "== $entries generated entries: $target against $native"
"$root/tests/e2e/generate_entries.sh" "$entries" 1 >"$work/entries.txt"
(cd "$work" && "$native" <entries.txt >native.out)
(cd "$work" && ./pelm <entries.txt >"$target.out")
lines=$(wc -l <"$work/native.out")
if ! cmp "$work/native.out" "$work/$target.out"; then
  echo "$name: the outputs differ; first differing lines:" >&2
  diff <(tr -d '\r' <"$work/native.out") <(tr -d '\r' <"$work/$target.out") | head -20 >&2
  exit 1
fi
echo "identical: $lines lines, $(wc -c <"$work/native.out") bytes"
echo "$name: all passed"
