#!/usr/bin/env bash
# Builds the packages into dist/ (emptied first):
#   pelm_X.Y.Z_ARCH.deb and pelm-X.Y.Z-Linux-ARCH.tar.gz   from a Release build
#   pelm-X.Y.Z-win64.zip                                  from the mingw-w64 cross build
# The .deb's dependencies come from dpkg-shlibdeps (dpkg-dev).
# Usage: scripts/package.sh      (JOBS: build jobs, default 2)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${JOBS:-2}"
dist="$root/dist"
rm -rf "$dist"
mkdir -p "$dist"

# package BUILD_DIR GENERATORS [cmake args...]: a Release build of pelm
# alone (no tests), packed by CPack, the packages moved to dist/.
package() {
  local build="$1" generators="$2"
  shift 2
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELM_TESTS=OFF "$@" >/dev/null
  cmake --build "$build" -j "$jobs" --target pelm
  rm -rf "$build/packages"
  (cd "$build" && cpack -G "$generators" -B "$build/packages" >/dev/null)
  find "$build/packages" -maxdepth 1 -type f \( -name '*.deb' -o -name '*.tar.gz' -o -name '*.zip' \) \
    -exec mv {} "$dist/" \;
}

package "$root/build/package-linux" "DEB;TGZ"
package "$root/build/package-windows" ZIP \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake"
ls -l "$dist"
