# Cross build for 32-bit Arm Linux with hardware floating point (Debian's
# armhf, as on many single-board computers) with Debian's
# g++-arm-linux-gnueabihf:
#
#   cmake -S . -B build-armhf -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabihf.cmake
#   ninja -C build-armhf pelm
#
# There long double is binary64, so the correction runs on the portable
# extended type, and there is no 128-bit integer type, so its 128-bit steps
# (numbers/wide_unsigned.hpp) take 64-bit halves. Test programs run under
# qemu's user-mode emulator (Debian's qemu-user) with the target's libraries
# from /usr/arm-linux-gnueabihf; ctest runs them through it.

set(CMAKE_SYSTEM_PROCESSOR arm)
set(PELM_CROSS_TRIPLET arm-linux-gnueabihf)
set(PELM_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux_cross.cmake)
