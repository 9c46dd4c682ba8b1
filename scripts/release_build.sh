#!/usr/bin/env bash
# Builds the release pelm in BUILD_DIR, optimised with a profile of how it
# runs: an instrumented build in BUILD_DIR/profile reads generated batch
# entries (typical ground parameters, then the rarer forms a field can take,
# then typical ones in each machine-readable format) and leaves its counts
# in BUILD_DIR/profile/counts; the Release build in BUILD_DIR is compiled
# with them. The training runs again only when the instrumented program
# changed, and then the release build starts afresh, so that no object
# keeps counts of older code.
# With a compiler that cannot do this (it needs GCC 11 or later) both builds
# are plain Release builds. PELM_PROFILE_GUIDED=0 skips the profile.
# Usage: scripts/release_build.sh BUILD_DIR [cmake args...]   (JOBS: build jobs)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(mkdir -p "$1" && cd "$1" && pwd)"
shift
jobs="${JOBS:-$(nproc)}"

configure() {  # dir, step, cmake args...
  local dir="$1" step="$2"
  shift 2
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELM_TESTS=OFF \
    -DPELM_PROFILE_STEP="$step" -DPELM_PROFILE_DIR="$build/profile/counts" "$@" >/dev/null
}

if [[ ${PELM_PROFILE_GUIDED:-1} == 0 ]]; then
  configure "$build" "" "$@"
  cmake --build "$build" -j "$jobs" --target pelm
  exit 0
fi

training="$build/profile"
counts="$training/counts"
configure "$training" generate "$@"
stamp() { stat -c '%Y %s' "$training/app/pelm" 2>/dev/null || true; }
before="$(stamp)"
cmake --build "$training" -j "$jobs" --target pelm
configure "$build" use "$@"
# The mark is left only by a training run that ended well.
if [[ "$(stamp)" != "$before" || ! -e $counts/trained ]]; then
  echo "release_build: training run of $training/app/pelm" >&2
  rm -rf "$counts"
  # In the training build's directory: pelm keeps its settings file in the
  # directory it runs in, and the build leaves none anywhere else.
  (
    cd "$training"
    "$root/bench/bench_entries.sh" 200000 7 | app/pelm >/dev/null
    "$root/tests/e2e/generate_entries.sh" 20000 3 | app/pelm >/dev/null
    for format in csv json nec; do
      "$root/bench/bench_entries.sh" 200000 8 | app/pelm --format="$format" >/dev/null
    done
  )
  mkdir -p "$counts"
  touch "$counts/trained"
  cmake --build "$build" --target clean
fi
cmake --build "$build" -j "$jobs" --target pelm
