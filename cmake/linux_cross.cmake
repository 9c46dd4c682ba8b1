# What the Linux cross toolchain files share: Debian's cross compiler for the
# target (package g++-TRIPLET), the target's libraries under /usr/TRIPLET,
# and qemu's user-mode emulator (package qemu-user), through which ctest runs
# the test programs. The including file sets CMAKE_SYSTEM_PROCESSOR,
# PELM_CROSS_TRIPLET (e.g. aarch64-linux-gnu) and PELM_CROSS_QEMU (the
# emulator's name, e.g. qemu-aarch64).

set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${PELM_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${PELM_CROSS_TRIPLET}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${PELM_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR AND CMAKE_HOST_UNIX)
  find_program(PELM_QEMU NAMES ${PELM_CROSS_QEMU} ${PELM_CROSS_QEMU}-static NO_CMAKE_FIND_ROOT_PATH)
  if(PELM_QEMU)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${PELM_QEMU} -L /usr/${PELM_CROSS_TRIPLET})
  endif()
endif()
