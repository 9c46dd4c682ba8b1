#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build and the tests need and
# this machine lacks. Usage: scripts/deps.sh [build|test]
set -euo pipefail
need=(cmake ninja-build g++ googletest)
if [[ "${1:-build}" == test ]]; then
  need+=(clang libclang-rt-14-dev tmux g++-mingw-w64-x86-64 wine64 mawk)
  need+=(qemu-user g++-aarch64-linux-gnu)  # the aarch64 cross build, run under qemu
fi
missing=()
for p in "${need[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
