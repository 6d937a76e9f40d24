# SPDX-License-Identifier: GPL-3.0-or-later
#
# What `cmake --install` puts where: the program, its data files, the desktop entry, the icons,
# the AppStream metainfo and the copyright notice. Nothing of the tests, benchmarks, fuzzers
# or tools, no headers and no static libraries.

include(GNUInstallDirs)

# The date of the release named by project(VERSION), for the metainfo's release entry.
set(KVELTA_RELEASE_DATE 2026-12-17)

# The program finds its data next to its own folder, by the path from bin/ to share/kvelta/,
# so that a relocated install and a DESTDIR staging work as well as the configured prefix.
file(RELATIVE_PATH KVELTA_DATA_RELDIR "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_DATADIR}/kvelta")
target_compile_definitions(kvelta_io PRIVATE KVELTA_DATA_RELDIR="${KVELTA_DATA_RELDIR}")

install(TARGETS kvelta RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES data/arrow.obj3 data/cylinder.obj data/default.ini
        data/t_handle.obj data/racket.obj data/book.obj data/coin.obj data/pencil.obj
        data/plate.obj data/wide_plate.obj data/disc.obj data/sphere.obj
        DESTINATION ${CMAKE_INSTALL_DATADIR}/kvelta)

configure_file(res/linux/kvelta.desktop.in ${PROJECT_BINARY_DIR}/linux/${KVELTA_APP_ID}.desktop @ONLY)
configure_file(res/linux/kvelta.metainfo.xml.in ${PROJECT_BINARY_DIR}/linux/${KVELTA_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/linux/${KVELTA_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_BINARY_DIR}/linux/${KVELTA_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 32 48 64 128 256)
  install(FILES res/icon/hicolor/${size}x${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${KVELTA_APP_ID}.png)
endforeach()
install(FILES res/linux/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
