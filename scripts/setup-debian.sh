#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what kvelta needs on Debian 12, by need:
#   setup-debian.sh run    building and running the program (Qt 6, GL, QCustomPlot, Eigen, Boost,
#                          FFmpeg, QuaZip)
#   setup-debian.sh test   the above, plus what the tests, benchmarks, sanitizers, fuzzers and the
#                          format check need (the default)
# Safe to run again: apt only installs what is missing.
#   setup-debian.sh --list MODE   only prints that mode's packages, one a line
set -euo pipefail
list=0
if [ "${1:-}" = --list ]; then list=1; shift; fi
mode=${1:-test}
case "$mode" in
  run|test) ;;
  *) echo "usage: $0 [--list] [run|test]" >&2; exit 2 ;;
esac

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
need_root() {
  if [ -n "$SUDO" ] && ! command -v sudo >/dev/null 2>&1; then
    echo "Installing packages needs root: run this as root, or install sudo first." >&2
    exit 1
  fi
}

PKGS=(
  build-essential cmake pkg-config
  qt6-base-dev libqt6opengl6-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-translations-l10n
  libgl1-mesa-dev libglu1-mesa-dev libgl1-mesa-dri
  libqcustomplot-dev libeigen3-dev libboost-dev libceres-dev
  libavcodec-dev libavformat-dev libswscale-dev libavutil-dev
  libquazip1-qt6-dev qt6-5compat-dev
)
if [ "$mode" = test ]; then
  PKGS+=(
    qtbase5-dev libqt5opengl5-dev qttools5-dev qttools5-dev-tools qttranslations5-l10n libquazip1-qt5-dev
    xvfb xauth x11-utils xdotool imagemagick fonts-dejavu-core
    locales
    libtinyobjloader-dev ccache
    clang libclang-rt-14-dev clang-format
    binutils-mingw-w64-x86-64
    desktop-file-utils appstream dpkg-dev file
  )
fi

if [ $list -eq 1 ]; then
  printf '%s\n' "${PKGS[@]}"
  exit 0
fi

missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  need_root
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y "${missing[@]}"
fi

[ "$mode" = test ] || exit 0

# The tests switch to Russian and German locales to check decimal commas and translations.
need_locale() { locale -a 2>/dev/null | grep -qi "^$1$"; }
gen=0
for loc in ru_RU.utf8 de_DE.utf8 ru_UA.utf8; do need_locale "$loc" || gen=1; done
if [ $gen -eq 1 ]; then
  need_root
  for loc in "ru_RU.UTF-8 UTF-8" "de_DE.UTF-8 UTF-8" "ru_UA.UTF-8 UTF-8" "en_US.UTF-8 UTF-8"; do
    $SUDO sed -i "s/^# *${loc}/${loc}/" /etc/locale.gen
    grep -q "^${loc}" /etc/locale.gen || echo "${loc}" | $SUDO tee -a /etc/locale.gen >/dev/null
  done
  $SUDO locale-gen
fi
