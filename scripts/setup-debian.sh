#!/usr/bin/env bash
# Installs everything kvelta needs to build, run and test on Debian 12.
# Safe to run again: apt only installs what is missing.
set -euo pipefail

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
  qt6-base-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-translations-l10n
  qtbase5-dev libqt5opengl5-dev qttools5-dev qttools5-dev-tools qttranslations5-l10n
  libgl1-mesa-dev libglu1-mesa-dev libgl1-mesa-dri
  xvfb xauth x11-utils xdotool imagemagick fonts-dejavu-core
  locales
  libbenchmark-dev libtinyobjloader-dev
  clang libclang-rt-14-dev
  binutils-mingw-w64-x86-64
)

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
