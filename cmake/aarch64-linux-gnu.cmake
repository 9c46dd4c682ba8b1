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

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(PELM_AARCH64_PREFIX aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${PELM_AARCH64_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${PELM_AARCH64_PREFIX}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${PELM_AARCH64_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR AND CMAKE_HOST_UNIX)
  find_program(PELM_QEMU_AARCH64 NAMES qemu-aarch64 qemu-aarch64-static NO_CMAKE_FIND_ROOT_PATH)
  if(PELM_QEMU_AARCH64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${PELM_QEMU_AARCH64} -L /usr/${PELM_AARCH64_PREFIX})
  endif()
endif()
