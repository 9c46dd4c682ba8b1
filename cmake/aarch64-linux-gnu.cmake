# Cross build for 64-bit Arm Linux with Debian's g++-aarch64-linux-gnu:
#
#   cmake -S . -B build-aarch64 -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
#   ninja -C build-aarch64 pelm
#
# There long double has a 113-bit significand, so the correction runs on the
# portable extended type. Test programs run under qemu's user-mode emulator
# (Debian's qemu-user) with the target's libraries from
# /usr/aarch64-linux-gnu; ctest runs them through it.

set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(PELM_CROSS_TRIPLET aarch64-linux-gnu)
set(PELM_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux_cross.cmake)
