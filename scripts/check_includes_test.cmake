# Checks the include check: plants a small tree with one include per case,
# runs scripts/check_includes.cmake on it and compares the lines it reports
# with the cases that go against the grain. Run by ctest as
# LayerIncludesCatches.
#
# Usage: cmake -DWORK=<scratch directory> -P scripts/check_includes_test.cmake
cmake_minimum_required(VERSION 3.20)

if(NOT DEFINED WORK)
  message(FATAL_ERROR "check_includes_test: WORK (a scratch directory) is not set")
endif()

# directory | include line | whether the check must report it
set(cases
    "console|#include \"calc/entry_loop.hpp\"|against"
    "console|  #  include   \"calc/entry_loop.hpp\"|against"
    "console|#include <calc/entry_loop.hpp>|against"
    "console|#include \"../calc/entry_loop.hpp\"|against"
    "console|#include \"tests/support/scenario.hpp\"|against"
    "files|#include \"console/key_queue.hpp\"|against"
    "platform|#include \"files/file_table.hpp\"|against"
    "platform|#include \"platform/posix/terminal_platform.hpp\"|against"
    "platform/model|#include \"platform/posix/terminal_platform.hpp\"|against"
    "platform/posix|#include \"platform/win32/win32_platform.hpp\"|against"
    "platform/win32|#include \"platform/model/model_console.hpp\"|against"
    "calc|#include \"platform/posix/terminal_platform.hpp\"|against"
    "app|#include \"platform/model/model_console.hpp\"|against"
    "calc|#include <windows.h>|against"
    "console|#include <Windows.h>|against"
    "platform/posix|#include <windows.h>|against"
    "files|#include <termios.h>|against"
    "app|#include <csignal>|against"
    "platform/win32|#include <signal.h>|against"
    "platform/model|#include <sys/ioctl.h>|against"
    "numbers|#include \"console/field_reader.hpp\"|against"
    "numbers|#include \"correction/ground_correction.hpp\"|against"
    "numbers|#include \"platform/platform.hpp\"|against"
    "correction|#include \"calc/entry_loop.hpp\"|against"
    "correction|#include \"files/file_table.hpp\"|against"
    "numbers|#include <unistd.h>|against"
    "correction|#include <stdio.h>|against"
    "files|#include \"numbers/number_text.hpp\"|against"
    "platform|#include \"correction/ground_correction.hpp\"|against"
    "console|#include \"correction/ground_correction.hpp\"|against"
    "numbers|#include \"numbers/number_text.hpp\"|with"
    "numbers|#include \"number_text.hpp\"|with"
    "numbers|#include <charconv>|with"
    "numbers|#include <fmt/format.h>|with"
    "numbers|#include <fast_float/fast_float.h>|with"
    "formats|#include \"correction/ground_correction.hpp\"|with"
    "formats|#include \"console/field_reader.hpp\"|against"
    "web|#include \"formats/csv_writer.hpp\"|with"
    "web|#include \"console/field_reader.hpp\"|against"
    "web|#include <emscripten.h>|against"
    "formats|#include <unistd.h>|against"
    "correction|#include \"formats/entry_result.hpp\"|against"
    "correction|#include \"numbers/wide_unsigned.hpp\"|with"
    "console|#include \"numbers/number_text.hpp\"|with"
    "calc|#include \"correction/ground_correction.hpp\"|with"
    "app|#include \"calc/entry_loop.hpp\"|with"
    "app|#include \"platform/platform.hpp\"|with"
    "calc|#include \"files/file_table.hpp\"|with"
    "console|#include \"console/key_queue.hpp\"|with"
    "console|#include \"key_queue.hpp\"|with"
    "console|#include \"entry_loop.hpp\"|with"
    "platform/posix|#include \"platform/model/model_console.hpp\"|with"
    "platform/posix|#include \"terminal_platform.hpp\"|with"
    "platform/posix|#include <termios.h>|with"
    "platform/posix|#include <signal.h>|with"
    "platform/win32|#include <windows.h>|with"
    "console|#include <string>|with"
    "console|#include <unistd.h>|with"
    "tests|#include \"platform/posix/terminal_platform.hpp\"|with"
    "tests|#include <windows.h>|with"
    "bench|#include \"tests/support/scenario.hpp\"|with")

# The headers the cases name, so that includes resolve as in the real tree.
set(headers
    calc/entry_loop.hpp console/key_queue.hpp files/file_table.hpp platform/platform.hpp
    platform/model/model_console.hpp platform/posix/terminal_platform.hpp
    platform/win32/win32_platform.hpp tests/support/scenario.hpp console/field_reader.hpp
    numbers/number_text.hpp numbers/wide_unsigned.hpp correction/ground_correction.hpp
    formats/entry_result.hpp)

file(REMOVE_RECURSE "${WORK}")
foreach(header IN LISTS headers)
  file(WRITE "${WORK}/${header}" "#pragma once\n")
endforeach()

set(expected)
set(number 0)
foreach(case IN LISTS cases)
  math(EXPR number "${number} + 1")
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 directory)
  list(GET fields 1 include)
  list(GET fields 2 verdict)
  set(file "${directory}/case${number}.cpp")
  file(WRITE "${WORK}/${file}" "// case ${number}\n${include}\n")
  if(verdict STREQUAL "against")
    list(APPEND expected "${file}:2")
  endif()
endforeach()

execute_process(COMMAND "${CMAKE_COMMAND}" -DROOT=${WORK} -P "${CMAKE_CURRENT_LIST_DIR}/check_includes.cmake"
                RESULT_VARIABLE status ERROR_VARIABLE report)
string(REGEX MATCHALL "[^\n:]+:[0-9]+: includes" reported "${report}")
list(TRANSFORM reported REPLACE ": includes$" "")
list(SORT expected)
list(SORT reported)

if(status EQUAL 0)
  message(FATAL_ERROR "check_includes_test: the check passed a tree with includes against the grain")
endif()
if(NOT reported STREQUAL expected)
  set(missed ${expected})
  list(REMOVE_ITEM missed ${reported})
  set(wrong ${reported})
  list(REMOVE_ITEM wrong ${expected})
  message(FATAL_ERROR "check_includes_test: the check's report differs from the cases\n"
                      "  not reported: ${missed}\n  reported wrongly: ${wrong}\n${report}")
endif()
list(LENGTH expected count)
message(STATUS "the check reported the ${count} includes against the grain and no other")
