#!/usr/bin/env bash
# Builds the web page with Emscripten: OUT_DIR/index.html, the whole page in
# one file (open it in any browser, no server, no network), and beside it
# OUT_DIR/pelm_web.js and pelm_web.wasm, the same module for Node (the
# tests).
# The CMake tree is OUT_DIR/tree. Needs the "web" group of scripts/deps.sh.
# Usage: scripts/web_build.sh OUT_DIR   (JOBS: build jobs)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
[[ $# -eq 1 ]] || { echo "usage: scripts/web_build.sh OUT_DIR" >&2; exit 2; }
out="$(mkdir -p "$1" && cd "$1" && pwd)"
# Debian's emscripten finds its JavaScript parser (node-acorn) among
# Debian's Node modules, which a Node from elsewhere does not search.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
emcmake cmake -S "$root" -B "$out/tree" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
  -DPELM_TESTS=OFF >/dev/null
cmake --build "$out/tree" -j "${JOBS:-$(nproc)}" --target pelm_web_page
cp "$out"/tree/web/{index.html,pelm_web.js,pelm_web.wasm} "$out/"
echo "$out/index.html: $(wc -c <"$out/index.html") bytes"
