# SPDX-License-Identifier: GPL-3.0-or-later
#
# The version is written once, in project(VERSION) of the top-level CMakeLists.txt; this file
# carries it, with the program's id, into the C++ header, the Windows resource script and the AppStream metainfo.
# It also runs as a script, for checks that need the resource script without a build folder:
#   cmake -DKVELTA_RC_OUT=<file> -P cmake/Version.cmake

set(KVELTA_CMAKE_DIR "${CMAKE_CURRENT_LIST_DIR}")

# Writes the resource script for the given version ("66.4" → FILEVERSION 66,4,0,0).
function(kvelta_configure_rc version out)
  string(REPLACE "." ";" parts "${version}")
  list(LENGTH parts n)
  while(n LESS 4)
    list(APPEND parts 0)
    math(EXPR n "${n} + 1")
  endwhile()
  string(REPLACE ";" "," KVELTA_RC_VERSION_COMMAS "${parts}")
  string(REPLACE ";" "." KVELTA_RC_VERSION_DOTS "${parts}")
  set(KVELTA_VERSION "${version}")
  set(KVELTA_ICO "${KVELTA_CMAKE_DIR}/../win/kvelta.ico")
  get_filename_component(KVELTA_ICO "${KVELTA_ICO}" ABSOLUTE)
  configure_file("${KVELTA_CMAKE_DIR}/../win/kvelta.rc.in" "${out}" @ONLY)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  # Script mode: no project() ran, so read the version from where it is written.
  file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/../CMakeLists.txt" line REGEX "^project\\(kvelta VERSION ")
  if(NOT line MATCHES "VERSION ([0-9.]+)")
    message(FATAL_ERROR "no project(kvelta VERSION ...) in CMakeLists.txt")
  endif()
  if(NOT KVELTA_RC_OUT)
    message(FATAL_ERROR "usage: cmake -DKVELTA_RC_OUT=<file> -P cmake/Version.cmake")
  endif()
  kvelta_configure_rc("${CMAKE_MATCH_1}" "${KVELTA_RC_OUT}")
  return()
endif()

set(KVELTA_VERSION "${PROJECT_VERSION}")
# The one reverse-DNS id of the program: names the desktop entry, the icon and the metainfo,
# and is the desktop file name the program gives the window system.
set(KVELTA_APP_ID io.github.kvelta.Kvelta)
configure_file(${CMAKE_CURRENT_LIST_DIR}/kvelta_version.h.in ${PROJECT_BINARY_DIR}/src/kvelta_version.h @ONLY)
kvelta_configure_rc("${PROJECT_VERSION}" ${PROJECT_BINARY_DIR}/win/kvelta.rc)
