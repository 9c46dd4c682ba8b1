# Cross build for 64-bit Windows with mingw-w64 (the posix thread model, so
# std::thread and std::mutex work), from Linux or from a mingw shell:
#
#   cmake -S . -B build-win -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#   ninja -C build-win pelm
#
# Every executable is linked statically (libgcc, libstdc++, winpthread), so
# pelm.exe and the test programs need no DLL beyond the system's own
# (KERNEL32, USER32, msvcrt and what they bring).
#
# Test programs run under an emulator when cross compiling: wine, found on
# the PATH or where Debian installs it. ctest then runs them as
# `env WINEDEBUG=-all wine64 test.exe`; set WINEPREFIX in the environment to
# keep the wine prefix out of your home directory.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PELM_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${PELM_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PELM_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${PELM_MINGW_PREFIX}-windres)

# Libraries and headers come from the mingw-w64 sysroot only; programs
# (the compilers, ninja) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${PELM_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR AND CMAKE_HOST_UNIX)
  find_program(PELM_WINE NAMES wine64 wine PATHS /usr/lib/wine /usr/lib64/wine NO_CMAKE_FIND_ROOT_PATH)
  if(PELM_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR env WINEDEBUG=-all ${PELM_WINE})
  endif()
endif()
