# Checks the source list check: plants a small tree of build files and
# sources, runs scripts/check_sources_listed.cmake on it and compares the
# files it reports with those that no build file names. Run by ctest as
# SourcesListedCatches.
#
# Usage: cmake -DWORK=<scratch directory> -P scripts/check_sources_listed_test.cmake
cmake_minimum_required(VERSION 3.20)

if(NOT DEFINED WORK)
  message(FATAL_ERROR "check_sources_listed_test: WORK (a scratch directory) is not set")
endif()

file(REMOVE_RECURSE "${WORK}")
file(WRITE "${WORK}/console/CMakeLists.txt"
     "add_library(c STATIC\n  listed.cpp\n  sub/nested.cpp)\n")
file(WRITE "${WORK}/tests/CMakeLists.txt"
     "foreach(source fuzz/listed_fuzz.cpp)\nendforeach()\nset(t \"quoted_test.cpp\")\n")
# source | whether the check must report it
set(cases
    "console/listed.cpp|listed"
    "console/sub/nested.cpp|listed"
    "console/unlisted.cpp|unlisted"
    "console/isted.cpp|unlisted"
    "console/sub/listed.cpp|unlisted"
    "tests/fuzz/listed_fuzz.cpp|listed"
    "tests/quoted_test.cpp|listed"
    "tests/listed_fuzz.cpp|unlisted"
    "tests/fuzz/other_fuzz.cpp|unlisted"
    "bench/no_build_file.cpp|unlisted")
set(expected)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 source)
  list(GET fields 1 verdict)
  file(WRITE "${WORK}/${source}" "int main() { return 0; }\n")
  if(verdict STREQUAL "unlisted")
    list(APPEND expected "${source}")
  endif()
endforeach()

execute_process(COMMAND "${CMAKE_COMMAND}" -DROOT=${WORK} -P "${CMAKE_CURRENT_LIST_DIR}/check_sources_listed.cmake"
                RESULT_VARIABLE status ERROR_VARIABLE report)
string(REGEX MATCHALL "[^\n:]+: named in no build file" reported "${report}")
list(TRANSFORM reported REPLACE ": named in no build file$" "")
list(SORT expected)
list(SORT reported)

if(status EQUAL 0)
  message(FATAL_ERROR "check_sources_listed_test: the check passed a tree with unlisted sources")
endif()
if(NOT reported STREQUAL expected)
  message(FATAL_ERROR "check_sources_listed_test: the check's report differs from the cases\n"
                      "  expected: ${expected}\n  reported: ${reported}\n${report}")
endif()
list(LENGTH expected count)
message(STATUS "the check reported the ${count} unlisted sources and no other")
