# Fails on any #include against the layers' grain. The project root is an
# include directory of every target, so an upward include would build and
# link (the libraries link one way only through their own headers); this
# check is what stops it. Run by ctest as LayerIncludes.
#
# The rules, for the files under app/, calc/, console/, files/, platform/,
# numbers/, correction/, formats/ and web/ (tests/ and bench/ may include
# anything):
# - a layer includes its own headers and those of the layers below it:
#   app -> calc -> console -> files -> platform;
# - the pure libraries need no console: numbers/ includes only its own
#   headers, correction/ its own and those of numbers/, and both only the
#   C++ standard headers and the header-only {fmt} and fast_float besides
#   (no other ".h" header: no POSIX or Windows API);
#   console/ may use numbers/, calc/ and app/ both; formats/ (pure too) may
#   use numbers/ and correction/, and only app/ uses it; web/ (the web
#   page's calculation, pure too) may use those three;
# - the layers above platform/ see its interface (platform/*.hpp) only,
#   never a backend; a backend includes the interface and its own files,
#   and the terminal backend (posix/) also the model console it draws;
# - <windows.h> and the other Windows headers only in platform/win32;
#   the terminal and signal headers (termios, ioctl, pty, signal) only in
#   platform/posix.
# A quoted include is resolved as the compiler does: beside the including
# file first, then from the project root; an angle include that names a
# file of the project is judged as one.
#
# Usage: cmake [-DROOT=<source tree>] -P scripts/check_includes.cmake
# Prints "file:line: ..." on standard error for each include against the
# grain and exits non-zero when there is any.
cmake_minimum_required(VERSION 3.20)

if(NOT DEFINED ROOT)
  get_filename_component(ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()

set(layers app calc console files platform numbers correction formats web)
set(may_include_app app calc console files platform numbers correction formats)
set(may_include_calc calc console files platform numbers correction)
set(may_include_console console files platform numbers)
set(may_include_numbers numbers)
set(may_include_correction correction numbers)
set(may_include_formats formats correction numbers)
set(may_include_web web formats correction numbers)
set(pure_parts numbers correction formats web)
set(may_include_files files platform)
set(may_include_platform platform)
set(may_include_platform/model platform platform/model)
set(may_include_platform/posix platform platform/model platform/posix)
set(may_include_platform/win32 platform platform/win32)

# The part of the tree a project path belongs to: a layer, a platform
# backend (platform/posix ...), tests or bench; empty outside them.
function(part_of path out)
  if(path MATCHES "^platform/([^/]+)/")
    set(part "platform/${CMAKE_MATCH_1}")
  elseif(path MATCHES "^(app|calc|console|files|platform|numbers|correction|formats|web|tests|bench)/")
    set(part "${CMAKE_MATCH_1}")
  else()
    set(part "")
  endif()
  set(${out} "${part}" PARENT_SCOPE)
endfunction()

# The project path an include names, or empty when it names a system header.
function(project_path_of including_dir delimiter name out)
  set(path "")
  if(delimiter STREQUAL "\"" AND EXISTS "${ROOT}/${including_dir}/${name}")
    set(path "${including_dir}/${name}")
  elseif(EXISTS "${ROOT}/${name}")
    set(path "${name}")
  elseif(delimiter STREQUAL "\"" AND name MATCHES "^\\.")
    set(path "${including_dir}/${name}")
  elseif(name MATCHES "^(app|calc|console|files|platform|numbers|correction|formats|web|tests|bench)/")
    set(path "${name}")
  endif()
  if(path)
    cmake_path(SET path NORMALIZE "${path}")
  endif()
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

set(windows_headers "^(win[a-z0-9_]*|conio|shellapi|commctrl)\\.h$")
set(terminal_headers
    "^(termios\\.h|sys/termios\\.h|termio\\.h|sys/ioctl\\.h|pty\\.h|signal\\.h|sys/signal\\.h|csignal|sys/signalfd\\.h)$")

set(globs)
foreach(layer IN LISTS layers)
  list(APPEND globs "${ROOT}/${layer}/*.cpp" "${ROOT}/${layer}/*.hpp" "${ROOT}/${layer}/*.h")
endforeach()
file(GLOB_RECURSE sources RELATIVE "${ROOT}" ${globs})
list(SORT sources)

set(faults 0)
foreach(source IN LISTS sources)
  part_of("${source}" part)
  get_filename_component(including_dir "${source}" DIRECTORY)
  file(READ "${ROOT}/${source}" text)
  # One list element per line: characters that CMake lists treat
  # specially cannot be part of an include and are blanked first.
  string(REGEX REPLACE "[][;\\\\]" " " text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
      continue()
    endif()
    set(delimiter "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_2}")
    if(delimiter STREQUAL "<")
      set(shown "<${name}>")
    else()
      set(shown "\"${name}\"")
    endif()
    set(where "${source}:${number}: includes ${shown}")
    project_path_of("${including_dir}" "${delimiter}" "${name}" target)
    if(target)
      part_of("${target}" target_part)
      if(NOT DEFINED may_include_${part} OR target_part STREQUAL "")
        continue()
      endif()
      if(NOT target_part IN_LIST may_include_${part})
        list(JOIN may_include_${part} ", " allowed)
        message("${where} (${target_part}): ${part} may include only ${allowed}")
        math(EXPR faults "${faults} + 1")
      endif()
      continue()
    endif()
    string(TOLOWER "${name}" lower)
    if(part IN_LIST pure_parts AND lower MATCHES "\\.h$" AND NOT lower MATCHES "^(fmt|fast_float)/")
      message("${where}: ${part} is pure, and includes only the C++ standard headers, {fmt} and fast_float")
      math(EXPR faults "${faults} + 1")
    elseif(lower MATCHES "${windows_headers}" AND NOT part STREQUAL "platform/win32")
      message("${where}: the Windows headers belong to platform/win32 alone")
      math(EXPR faults "${faults} + 1")
    elseif(lower MATCHES "${terminal_headers}" AND NOT part STREQUAL "platform/posix")
      message("${where}: the terminal and signal headers belong to platform/posix alone")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) against the layers' grain "
                      "(app -> calc -> console -> files -> platform, and the pure numbers and correction;"
                      " see scripts/check_includes.cmake)")
endif()
list(LENGTH sources count)
message(STATUS "includes of ${count} files follow the layers")
