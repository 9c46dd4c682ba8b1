#!/usr/bin/env bash
# Builds and runs every test: unit and scenario tests (plain, ASan+UBSan and,
# for every test labelled "threaded", ThreadSanitizer), the fuzzers for a
# bounded time, the batch, terminal (tmux) and Windows (wine) end-to-end
# tests, the cross-built tests under wine, the aarch64 build's tests and
# batch output under qemu, and the packages (built into
# dist/, then unpacked and run). Installs what is missing first.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
"$root/scripts/deps.sh" test

jobs=$(nproc)
fuzz_seconds="${PELM_FUZZ_SECONDS:-20}"

stage() { printf '\n==== %s ====\n' "$*"; }

configure_and_build() {  # dir, extra cmake args...
  local dir="$1"; shift
  cmake -S "$root" -B "$dir" -G Ninja -DPELM_TESTS=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

stage "unit and scenario tests"
configure_and_build build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir build/release -j "$jobs" --output-on-failure

stage "unit and scenario tests under ASan+UBSan"
configure_and_build build/asan -DCMAKE_BUILD_TYPE=Debug -DPELM_SANITIZE=ON
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/asan -j "$jobs" --output-on-failure

stage "threaded tests under ThreadSanitizer"
configure_and_build build/tsan -DCMAKE_BUILD_TYPE=Debug -DPELM_TSAN=ON
# The label marks every test of a file that starts threads (tests/CMakeLists.txt).
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build/tsan -j "$jobs" --output-on-failure \
  -L threaded --no-tests=error

stage "fuzzers (${fuzz_seconds}s each, ASan+UBSan)"
CC=clang CXX=clang++ cmake -S "$root" -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DPELM_TESTS=ON -DPELM_SANITIZE=ON -DPELM_FUZZ=ON -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
cmake --build build/fuzz -j "$jobs" --target pelm_fuzzers
for fuzzer in build/fuzz/tests/*_fuzz; do
  echo "-- $fuzzer"
  "$fuzzer" -max_total_time="$fuzz_seconds" -max_len=4096 -rss_limit_mb=2048 \
    -print_final_stats=0 2>&1 | tail -n 3
done

stage "batch end-to-end"
tests/e2e/batch_e2e.sh build/release/app/pelm

stage "command line end-to-end"
tests/e2e/command_line_e2e.sh build/release/app/pelm
tests/e2e/formats_e2e.sh build/release/app/pelm

stage "aarch64: cross-built tests under qemu, batch output byte-equal to this build's"
scripts/aarch64_tests.sh build/release/app/pelm build/aarch64

stage "terminal end-to-end (tmux)"
tests/e2e/tmux_e2e.sh build/release/app/pelm

stage "Windows: cross-built tests and end-to-end under wine"
scripts/windows_tests.sh --e2e build/release/app/pelm build/windows

stage "packages: .deb, .tar.gz and the Windows .zip, installed and run"
JOBS="$jobs" scripts/package.sh
tests/e2e/packages_e2e.sh dist build/package-linux
# The packaged program is built with a profile of its batch path: it gives
# the fixtures' bytes too.
tests/e2e/batch_e2e.sh build/package-linux/app/pelm

stage "all tests passed"
