#!/usr/bin/env bash
# Builds and runs the tests, stage by stage. With no stage named it runs
# every stage, in this order (as CI does):
#   unit      unit and scenario tests (ctest) of the RelWithDebInfo build
#   asan      the same under AddressSanitizer + UndefinedBehaviorSanitizer
#   tsan      every test labelled "threaded" under ThreadSanitizer
#   fuzz      each libFuzzer target for a bounded time (ASan+UBSan)
#   batch     the batch end-to-end tests, and the same under injected faults
#             of the standard streams
#   cli       the command line and the formats end to end
#   browser   the SVG plot rendered in headless chromium and checked
#   web       the web page (Emscripten): its digits against the native
#             program's, and the page used in headless chromium
#   aarch64   the aarch64 build's tests and batch output under qemu
#   armhf     the armhf build's tests and batch output under qemu
#   tmux      the terminal end-to-end tests (tmux)
#   windows   the mingw-w64 build's tests and end-to-end tests under wine
#   packages  the packages built into dist/, then unpacked and run
# What the chosen stages need and this machine lacks is installed first
# (scripts/deps.sh). Each stage builds what it runs: batch, cli, web, aarch64,
# armhf, tmux and windows run the pelm of the unit stage's build
# (build/release), and bring it up to date when run without it.
# Usage: scripts/test.sh [STAGE...]    scripts/test.sh --list
# Environment: PELM_FUZZ_SECONDS (each fuzzer's run, default 20).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

# name, the scripts/deps.sh groups it needs, what it runs.
stage_table=(
  "unit|unit|unit and scenario tests (ctest), RelWithDebInfo build in build/release"
  "asan|unit|unit and scenario tests under ASan+UBSan (build/asan)"
  "tsan|unit|tests labelled threaded under ThreadSanitizer (build/tsan)"
  "fuzz|unit fuzz|libFuzzer targets, PELM_FUZZ_SECONDS each (build/fuzz, clang)"
  "batch|unit e2e|batch end-to-end, and under injected stream faults (tests/e2e/*)"
  "cli|unit e2e formats|command line and formats end-to-end (tests/e2e/*)"
  "browser|unit browser|the SVG plot rendered in headless chromium"
  "web|unit e2e web|the web page: same digits as pelm (Node), used in headless chromium"
  "aarch64|unit e2e aarch64|aarch64 cross build: tests and batch output under qemu"
  "armhf|unit e2e armhf|armhf cross build: tests and batch output under qemu"
  "tmux|unit tmux|terminal end-to-end in tmux (tests/e2e/tmux_e2e.sh)"
  "windows|unit wine formats|mingw-w64 cross build: tests and end-to-end under wine"
  "packages|e2e packages web|.deb, .tar.gz, .zip and the web .zip built into dist/, installed and run"
)
declare -A stage_groups stage_about
all_stages=()
for row in "${stage_table[@]}"; do
  IFS='|' read -r name groups about <<<"$row"
  all_stages+=("$name")
  stage_groups[$name]=$groups
  stage_about[$name]=$about
done

if [[ ${1:-} == --list ]]; then
  for name in "${all_stages[@]}"; do printf '%-9s %s\n' "$name" "${stage_about[$name]}"; done
  exit 0
fi
selected=("$@")
((${#selected[@]})) || selected=("${all_stages[@]}")
groups=()
for name in "${selected[@]}"; do
  if [[ -z ${stage_groups[$name]+set} ]]; then
    echo "test.sh: unknown stage '$name' (scripts/test.sh --list names the stages)" >&2
    exit 2
  fi
  read -ra more <<<"${stage_groups[$name]}"
  groups+=("${more[@]}")
done
"$root/scripts/deps.sh" "${groups[@]}"

jobs=$(nproc)
fuzz_seconds="${PELM_FUZZ_SECONDS:-20}"

configure() {  # dir, extra cmake args...
  local dir="$1"; shift
  cmake -S "$root" -B "$dir" -G Ninja -DPELM_TESTS=ON "$@" >/dev/null
}

# The native pelm the end-to-end stages run, and the unit stage's build:
# one configuration, so that neither undoes the other's build.
native_build() {  # cmake --build args (a target)...
  configure build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build build/release -j "$jobs" "$@"
}

stage_unit() {
  native_build
  ctest --test-dir build/release -j "$jobs" --output-on-failure
}

stage_asan() {
  configure build/asan -DCMAKE_BUILD_TYPE=Debug -DPELM_SANITIZE=ON
  cmake --build build/asan -j "$jobs"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build/asan -j "$jobs" --output-on-failure
}

stage_tsan() {
  configure build/tsan -DCMAKE_BUILD_TYPE=Debug -DPELM_TSAN=ON
  cmake --build build/tsan -j "$jobs"
  # The label marks every test of a file that starts threads (tests/CMakeLists.txt).
  TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build/tsan -j "$jobs" --output-on-failure \
    -L threaded --no-tests=error
}

stage_fuzz() {
  CC=clang CXX=clang++ configure build/fuzz -DCMAKE_BUILD_TYPE=Debug -DPELM_SANITIZE=ON -DPELM_FUZZ=ON
  cmake --build build/fuzz -j "$jobs" --target pelm_fuzzers
  local fuzzer
  for fuzzer in build/fuzz/tests/*_fuzz; do
    echo "-- $fuzzer"
    "$fuzzer" -max_total_time="$fuzz_seconds" -max_len=4096 -rss_limit_mb=2048 \
      -print_final_stats=0 2>&1 | tail -n 3
  done
}

stage_batch() {
  native_build --target pelm --target pelm_stream_faults
  tests/e2e/batch_e2e.sh build/release/app/pelm
  tests/e2e/stream_faults_e2e.sh build/release/app/pelm build/release/tests/libpelm_stream_faults.so
}

stage_cli() {
  native_build --target pelm
  tests/e2e/command_line_e2e.sh build/release/app/pelm
  tests/e2e/formats_e2e.sh build/release/app/pelm
}

stage_browser() {
  native_build --target pelm
  tests/e2e/svg_browser_e2e.sh build/release/app/pelm --format=svg
}

stage_web() {
  native_build --target pelm
  JOBS="$jobs" scripts/web_build.sh build/web
  tests/e2e/web_e2e.sh build/release/app/pelm build/web build/web/check
}

stage_aarch64() {
  native_build --target pelm
  scripts/aarch64_tests.sh build/release/app/pelm build/aarch64
}

stage_armhf() {
  native_build --target pelm
  scripts/armhf_tests.sh build/release/app/pelm build/armhf
}

stage_tmux() {
  native_build --target pelm
  tests/e2e/tmux_e2e.sh build/release/app/pelm
}

stage_windows() {
  native_build --target pelm
  scripts/windows_tests.sh --e2e build/release/app/pelm build/windows
}

stage_packages() {
  JOBS="$jobs" scripts/package.sh
  tests/e2e/packages_e2e.sh dist build/package-linux
  # The packaged program is built with a profile of its batch path: it gives
  # the fixtures' bytes too.
  tests/e2e/batch_e2e.sh build/package-linux/app/pelm
}

for name in "${selected[@]}"; do
  printf '\n==== %s: %s ====\n' "$name" "${stage_about[$name]}"
  "stage_$name"
done
if (($# == 0)); then
  printf '\n==== all tests passed ====\n'
else
  printf '\n==== passed: %s ====\n' "${selected[*]}"
fi
