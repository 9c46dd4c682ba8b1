#!/usr/bin/env bash
# The Arm checks (scripts/arm_tests.sh) for 32-bit Arm Linux with hardware
# floating point, where long double is binary64 and there is no 128-bit
# integer type: cross build, every test under qemu, the batch end-to-end
# tests, and batch output byte for byte the native build's.
#
# Usage: scripts/armhf_tests.sh NATIVE_PELM [BUILD_DIR]
#   NATIVE_PELM  the pelm built for this machine, the reference
#   BUILD_DIR    default: build/armhf in the source tree
exec "$(dirname "${BASH_SOURCE[0]}")/arm_tests.sh" armhf "$@"
