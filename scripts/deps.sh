#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build and the tests need and
# this machine lacks. Usage: scripts/deps.sh [build|test]
set -euo pipefail
# build: what building pelm needs (scripts/run.sh); test: the test
# framework and the tools of every test stage (scripts/test.sh), the
# packages and their checks included.
need=(cmake ninja-build g++ libfmt-dev)
if [[ "${1:-build}" == test ]]; then
  need+=(googletest clang libclang-rt-14-dev tmux g++-mingw-w64-x86-64 wine64 mawk python3
    dpkg-dev groff-base zip unzip file)
  need+=(qemu-user g++-aarch64-linux-gnu)  # the aarch64 cross build, run under qemu
  need+=(nec2c jq libfmt-dev)  # the formats' end-to-end checks: a NEC engine, a JSON reader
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
