#!/usr/bin/env bash
# Installs, from Debian's packages, what the named groups need and this
# machine lacks; building pelm (the group "build") comes with every group.
# Usage: scripts/deps.sh [GROUP...]      (no group: build)
#   build     the compiler, the build tools and the headers of {fmt} and
#             fast_float (scripts/run.sh)
#   unit      GoogleTest's sources, for every build with the tests
#   fuzz      clang and its libFuzzer runtime
#   e2e       what the end-to-end scripts run besides pelm
#   formats   the real readers of the formats: a NEC engine, a JSON reader,
#             an XML checker
#   browser   a headless browser for the plot, and an XML checker
#   tmux      the terminal of the terminal end-to-end tests
#   wine      the mingw-w64 cross compiler and wine, with what the wine
#             end-to-end tests drive them with
#   aarch64   the 64-bit Arm cross compiler and qemu
#   armhf     the 32-bit Arm (hard float) cross compiler and qemu
#   packages  the tools that build and check the packages, the Windows
#             .zip's cross compiler and wine included
#   web       Emscripten (with the JavaScript parser its optimiser runs),
#             Node and npm for the tests' browser driver, and the browser
# scripts/test.sh names the groups of each of its stages.
set -euo pipefail

declare -A group=(
  [build]="cmake ninja-build g++ libfmt-dev libfast-float-dev"
  [unit]="googletest"
  [fuzz]="clang libclang-rt-14-dev"
  [e2e]="python3 mawk"
  [formats]="nec2c jq libxml2-utils"
  [browser]="chromium libxml2-utils python3"
  [tmux]="tmux"
  [wine]="g++-mingw-w64-x86-64 wine64 tmux python3"
  [aarch64]="g++-aarch64-linux-gnu qemu-user"
  [armhf]="g++-arm-linux-gnueabihf qemu-user"
  [packages]="dpkg-dev groff-base gzip lintian zip unzip file g++-mingw-w64-x86-64 wine64"
  [web]="emscripten node-acorn nodejs npm chromium"
)
# Packages whose command a package of another source may provide already (a
# Node from NodeSource comes with its npm and conflicts with Debian's).
declare -A command_of=([npm]=npm)

read -ra need <<<"${group[build]}"
for name in "$@"; do
  if [[ -z ${group[$name]+set} ]]; then
    echo "deps.sh: unknown group '$name' (groups: $(printf '%s\n' "${!group[@]}" | sort | xargs))" >&2
    exit 2
  fi
  read -ra more <<<"${group[$name]}"
  need+=("${more[@]}")
done

missing=()
for p in $(printf '%s\n' "${need[@]}" | sort -u); do
  dpkg -s "$p" >/dev/null 2>&1 && continue
  [[ -n ${command_of[$p]+set} ]] && command -v "${command_of[$p]}" >/dev/null && continue
  missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
