#!/usr/bin/env bash
# Builds the packages into dist/ (emptied first):
#   pelm_X.Y.Z_ARCH.deb and pelm-X.Y.Z-Linux-ARCH.tar.gz   from the release build
#   pelm-X.Y.Z-win64.zip                                  from the mingw-w64 cross build
# The .deb's dependencies come from dpkg-shlibdeps (dpkg-dev).
# Usage: scripts/package.sh      (JOBS: build jobs, default 2)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${JOBS:-2}"
dist="$root/dist"
rm -rf "$dist"
mkdir -p "$dist"

# package BUILD_DIR GENERATORS [cmake args...]: the release build of pelm
# alone (no tests), packed by CPack, the packages moved to dist/. The native
# build is optimised with the profile of a training run
# (scripts/release_build.sh); a cross build cannot run its training.
package() {
  local build="$1" generators="$2"
  shift 2
  if [[ $* == *CMAKE_TOOLCHAIN_FILE* ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELM_TESTS=OFF "$@" >/dev/null
    cmake --build "$build" -j "$jobs" --target pelm
  else
    JOBS="$jobs" "$root/scripts/release_build.sh" "$build" "$@"
  fi
  rm -rf "$build/packages"
  (cd "$build" && cpack -G "$generators" -B "$build/packages" >/dev/null)
  find "$build/packages" -maxdepth 1 -type f \( -name '*.deb' -o -name '*.tar.gz' -o -name '*.zip' \) \
    -exec mv {} "$dist/" \;
}

package "$root/build/package-linux" "DEB;TGZ"
package "$root/build/package-windows" ZIP \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake"
ls -l "$dist"
