# Fails when a .cpp file is named in no build file. The build files list
# their sources instead of globbing, so a new unit or test that nobody adds
# to its list would never be compiled or run; this check, run by ctest as
# SourcesListed, says which. A file under app/, calc/, console/, files/,
# numbers/, correction/, formats/, web/, platform/, tests/ or bench/ must be named,
# by its path from that directory, in the CMakeLists.txt nearest above it.
#
# Usage: cmake [-DROOT=<source tree>] -P scripts/check_sources_listed.cmake
# Prints one line per file that no build file names, on standard error, and
# exits non-zero when there is any.
cmake_minimum_required(VERSION 3.20)

if(NOT DEFINED ROOT)
  get_filename_component(ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()

set(globs)
foreach(directory app calc console files platform numbers correction formats web tests bench)
  list(APPEND globs "${ROOT}/${directory}/*.cpp")
endforeach()
file(GLOB_RECURSE sources RELATIVE "${ROOT}" ${globs})
list(SORT sources)

set(unlisted 0)
foreach(source IN LISTS sources)
  # The nearest build file above the source, and the source's path from it.
  get_filename_component(directory "${source}" DIRECTORY)
  while(NOT EXISTS "${ROOT}/${directory}/CMakeLists.txt" AND directory MATCHES "/")
    get_filename_component(directory "${directory}" DIRECTORY)
  endwhile()
  set(build_file "${directory}/CMakeLists.txt")
  file(RELATIVE_PATH name "${ROOT}/${directory}" "${ROOT}/${source}")
  set(named FALSE)
  if(EXISTS "${ROOT}/${build_file}")
    file(READ "${ROOT}/${build_file}" text)
    string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" pattern "${name}")
    if(text MATCHES "(^|[ \t\n(\"])${pattern}([ \t\n)\"]|$)")
      set(named TRUE)
    endif()
  endif()
  if(NOT named)
    message("${source}: named in no build file; list it in ${build_file} as ${name}")
    math(EXPR unlisted "${unlisted} + 1")
  endif()
endforeach()

if(unlisted GREATER 0)
  message(FATAL_ERROR "${unlisted} source file(s) that the build would never compile")
endif()
list(LENGTH sources count)
message(STATUS "all ${count} source files are named in a build file")
