# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that no layer reaches up (run by CTest as the test "layers"):
#  - every physics source compiles with no Qt include path at all;
#  - every io source compiles with the include paths of Qt Core and Gui only;
#  - no file includes a header of a layer above its own.
# Arguments: SOURCE_DIR (src/), CXX, QT_CORE_GUI_INCLUDES.
cmake_minimum_required(VERSION 3.16)
set(layers physics io view app)
set(failed "")

# Headers by layer (a form's generated ui_*.h counts as its layer's), to find includes that reach up.
foreach(layer ${layers})
  file(GLOB headers RELATIVE ${SOURCE_DIR}/${layer} ${SOURCE_DIR}/${layer}/*.h)
  file(GLOB forms RELATIVE ${SOURCE_DIR}/${layer} ${SOURCE_DIR}/${layer}/*.ui)
  foreach(f ${forms})
    string(REGEX REPLACE "\\.ui$" ".h" f "${f}")
    list(APPEND headers "ui_${f}")
  endforeach()
  set(headers_${layer} ${headers})
endforeach()

set(above "")
list(REVERSE layers)
foreach(layer ${layers})
  file(GLOB sources ${SOURCE_DIR}/${layer}/*.cpp ${SOURCE_DIR}/${layer}/*.h)
  foreach(src ${sources})
    file(STRINGS ${src} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*" "\\1" inc "${line}")
      foreach(higher ${above})
        if(inc IN_LIST headers_${higher})
          list(APPEND failed "${src}: includes ${inc} of the ${higher} layer")
        endif()
      endforeach()
    endforeach()
  endforeach()
  list(APPEND above ${layer})
endforeach()

function(compile_layer layer)
  file(GLOB sources ${SOURCE_DIR}/${layer}/*.cpp)
  foreach(src ${sources})
    execute_process(COMMAND ${CXX} -std=c++17 -fsyntax-only -fPIC ${ARGN} ${src}
      RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
    if(NOT rc EQUAL 0)
      set(failed ${failed} "${src} does not compile within its layer:\n${err}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

# The physics may use header-only numeric libraries installed system-wide (Eigen lives in a
# folder of its own), never Qt.
set(physics_flags -I${SOURCE_DIR}/physics)
if(EXISTS /usr/include/eigen3)
  list(APPEND physics_flags -I/usr/include/eigen3)
endif()
compile_layer(physics ${physics_flags})

set(io_flags -I${SOURCE_DIR}/physics -I${SOURCE_DIR}/io)
foreach(dir ${QT_CORE_GUI_INCLUDES})
  list(APPEND io_flags -I${dir})
endforeach()
# Qt's module folders sit side by side under one root that Core's include path names as well, so
# a qualified widget include would still compile: those are looked for by name.
compile_layer(io ${io_flags})
file(GLOB io_sources ${SOURCE_DIR}/io/*.cpp ${SOURCE_DIR}/io/*.h)
foreach(src ${io_sources})
  file(STRINGS ${src} bad REGEX "#[ \t]*include[ \t]*<(QtWidgets|QtOpenGL|QtOpenGLWidgets|QtPrintSupport)?/?Q(Widget|Application|MessageBox|Dialog|OpenGL|MainWindow|Label|PushButton)")
  if(bad)
    list(APPEND failed "${src}: includes a widget or GL header: ${bad}")
  endif()
endforeach()

if(failed)
  string(REPLACE ";" "\n" failed "${failed}")
  message(FATAL_ERROR "Layer check failed:\n${failed}")
endif()
message(STATUS "layers: physics without Qt, io without widgets, no include reaches up")
