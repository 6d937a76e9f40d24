# SPDX-License-Identifier: GPL-3.0-or-later
# Every source file under src/ is named in the README's developer map, as "name.ext" or as
# "name.*" for all of a name's files: a map that misses files misleads the next reader.
#   cmake -DSOURCE_DIR=<repository> -P checkdocmap.cmake
file(READ "${SOURCE_DIR}/README.md" readme)
string(FIND "${readme}" "src/physics/  kvelta_physics" start)
if(start EQUAL -1)
  message(FATAL_ERROR "README.md has no developer map (the block that begins \"src/physics/  kvelta_physics\")")
endif()
string(SUBSTRING "${readme}" ${start} -1 map)
string(FIND "${map}" "```" end)
string(SUBSTRING "${map}" 0 ${end} map)

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}/src" "${SOURCE_DIR}/src/*.cpp" "${SOURCE_DIR}/src/*.h"
  "${SOURCE_DIR}/src/*.ui")
set(missing "")
foreach(source ${sources})
  get_filename_component(name "${source}" NAME)
  get_filename_component(stem "${source}" NAME_WE)
  string(FIND "${map}" "${name}" at)
  string(FIND "${map}" "${stem}.*" atAll)
  if(at EQUAL -1 AND atAll EQUAL -1)
    list(APPEND missing "src/${source}")
  endif()
endforeach()
if(missing)
  list(JOIN missing "\n  " text)
  message(FATAL_ERROR "The developer map in README.md does not name:\n  ${text}")
endif()
list(LENGTH sources count)
message(STATUS "The developer map names all ${count} source files")
