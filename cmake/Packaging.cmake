# SPDX-License-Identifier: GPL-3.0-or-later
#
# A Debian package of what cmake/Install.cmake installs: `cpack -G DEB` in the build folder
# makes kvelta_<version>_<arch>.deb. Its dependencies come from the shared libraries the
# program links (dpkg-shlibdeps), so they follow whichever Qt it was built with; FFmpeg's
# libavcodec, libavformat, libswscale and libavutil come in the same way (libavcodec59,
# libavformat59, libswscale6 and libavutil57 on Debian 12), and so does QuaZip, which opens
# phyphox's zipped recordings (libquazip1-qt6-1 or libquazip1-qt5-1), and Ceres Solver, which fits
# the tosses of a recording together (libceres3). The encoders the video export looks
# for at run time, libx264 and libvpx, are dependencies of Debian's libavcodec itself. Eigen
# (libeigen3-dev) and Boost.Math (libboost-dev) are header-only: build dependencies
# (scripts/setup-debian.sh run), nothing the package needs at run time.

set(CPACK_PACKAGE_NAME kvelta)
set(CPACK_PACKAGE_VENDOR "Kvelta developers")
set(CPACK_PACKAGE_CONTACT "Kvelta developers <dev@kvelta.invalid>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "simulator of the torque-free rotation of a rigid body")
set(CPACK_PACKAGE_DESCRIPTION
    "Kvelta integrates Euler's equations of rigid-body dynamics in real time and shows the\n\
turning body in 3D with a triad along its principal axes, optionally Poinsot's inertia\n\
ellipsoid and the traces of the body axes on the unit sphere. Any triangulated OBJ mesh or\n\
a textured sphere can be the body; presets keep interesting cases such as the\n\
intermediate-axis flip; traces export as OBJ, the view as a PNG image and the motion as an\n\
MP4, WebM or GIF video.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/build.*/;/\\\\.git/")

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Kvelta developers <dev@kvelta.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

include(CPack)
