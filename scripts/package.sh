#!/usr/bin/env bash
# Builds the packages into dist/ (emptied first):
#   pelm_X.Y.Z_ARCH.deb and pelm-X.Y.Z-Linux-ARCH.tar.gz   from the release build
#   pelm-X.Y.Z-win64.zip                                  from the mingw-w64 cross build
#   pelm-web-X.Y.Z.zip        the web page (scripts/web_build.sh): index.html
#                             and LICENSE.txt in a folder pelm-web-X.Y.Z
# The .deb's dependencies come from dpkg-shlibdeps (dpkg-dev).
# Usage: scripts/package.sh      (JOBS: build jobs, default 2)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${JOBS:-2}"
dist="$root/dist"
rm -rf "$dist"
mkdir -p "$dist"

# pack BUILD_DIR GENERATORS: the release build of pelm in BUILD_DIR packed
# by CPack, the packages moved to dist/.
pack() {
  local build="$1" generators="$2"
  rm -rf "$build/packages"
  (cd "$build" && cpack -G "$generators" -B "$build/packages" >/dev/null)
  find "$build/packages" -maxdepth 1 -type f \( -name '*.deb' -o -name '*.tar.gz' -o -name '*.zip' \) \
    -exec mv {} "$dist/" \;
}

# The native build is optimised with the profile of a training run; the
# cross build is a plain Release build, as its training could not run here.
JOBS="$jobs" "$root/scripts/release_build.sh" "$root/build/package-linux"
pack "$root/build/package-linux" "DEB;TGZ"

windows="$root/build/package-windows"
cmake -S "$root" -B "$windows" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELM_TESTS=OFF \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$windows" -j "$jobs" --target pelm
pack "$windows" ZIP

# The page is one file; the zip gives it a folder and the licence.
version=$(sed -n 's/^project(pelm VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
web="$root/build/package-web"
JOBS="$jobs" "$root/scripts/web_build.sh" "$web"
rm -rf "$web/zip" && mkdir -p "$web/zip/pelm-web-$version"
cp "$web/index.html" "$web/zip/pelm-web-$version/"
cp "$root/LICENSE" "$web/zip/pelm-web-$version/LICENSE.txt"
(cd "$web/zip" && zip -qrX "$dist/pelm-web-$version.zip" "pelm-web-$version")
ls -l "$dist"
