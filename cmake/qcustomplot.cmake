# SPDX-License-Identifier: GPL-3.0-or-later
# QCustomPlot, the live plot's widget library, built for the same Qt major version as the rest
# of the program: Debian's libqcustomplot-dev ships one header with libQCustomPlot.so for Qt 5
# and libQCustomPlotQt6.so for Qt 6 (other systems name them in lower case). Defines the
# interface target kvelta_qcustomplot.
if(NOT DEFINED QT_VERSION_MAJOR)
  set(QT_VERSION_MAJOR ${Qt5Core_VERSION_MAJOR})
endif()
find_package(Qt${QT_VERSION_MAJOR} REQUIRED COMPONENTS PrintSupport)
if(QT_VERSION_MAJOR EQUAL 6)
  set(_qcp_names QCustomPlotQt6 qcustomplot-qt6 qcustomplot2-qt6)
else()
  set(_qcp_names QCustomPlot qcustomplot qcustomplot-qt5 qcustomplot2)
endif()
# One cache entry per Qt version, so that switching versions in a build folder finds the other.
find_library(QCUSTOMPLOT_QT${QT_VERSION_MAJOR}_LIBRARY NAMES ${_qcp_names})
find_path(QCUSTOMPLOT_INCLUDE_DIR qcustomplot.h PATH_SUFFIXES qcustomplot)
if(NOT QCUSTOMPLOT_QT${QT_VERSION_MAJOR}_LIBRARY OR NOT QCUSTOMPLOT_INCLUDE_DIR)
  message(FATAL_ERROR "QCustomPlot for Qt ${QT_VERSION_MAJOR} not found (Debian: libqcustomplot-dev)")
endif()
message(STATUS "QCustomPlot: ${QCUSTOMPLOT_QT${QT_VERSION_MAJOR}_LIBRARY}")
add_library(kvelta_qcustomplot INTERFACE)
target_include_directories(kvelta_qcustomplot SYSTEM INTERFACE ${QCUSTOMPLOT_INCLUDE_DIR})
target_link_libraries(kvelta_qcustomplot INTERFACE ${QCUSTOMPLOT_QT${QT_VERSION_MAJOR}_LIBRARY}
  Qt${QT_VERSION_MAJOR}::Widgets Qt${QT_VERSION_MAJOR}::PrintSupport)
# The header then declares its classes as imported from the shared library.
target_compile_definitions(kvelta_qcustomplot INTERFACE QCUSTOMPLOT_USE_LIBRARY)
