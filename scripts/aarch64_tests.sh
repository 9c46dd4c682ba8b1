#!/usr/bin/env bash
# The Arm checks (scripts/arm_tests.sh) for 64-bit Arm Linux, where long
# double has a 113-bit significand: cross build, every test under qemu, the
# batch end-to-end tests, and batch output byte for byte the native build's.
#
# Usage: scripts/aarch64_tests.sh NATIVE_PELM [BUILD_DIR]
#   NATIVE_PELM  the pelm built for this machine, the reference
#   BUILD_DIR    default: build/aarch64 in the source tree
exec "$(dirname "${BASH_SOURCE[0]}")/arm_tests.sh" aarch64 "$@"
