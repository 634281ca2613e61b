#!/usr/bin/env bash
# Installs the Debian packages that are missing, then configures and builds
# into ./build. Run as root on Debian 12 (or with sudo available).
# --desktop: for a machine people work on (the run command): LibreOffice
# Calc as a desktop program, with the desktop entry that opens the
# workbooks of "MS Excel PivotTable", in place of its headless build.
# --packages-only [PACKAGE...]: installs (these packages too) and stops
# there; for the other build scripts.
set -euo pipefail
cd "$(dirname "$0")/.."

desktop=false
if [ "${1:-}" = "--desktop" ]; then
  desktop=true
  shift
fi
packagesOnly=false
extra=()
if [ "${1:-}" = "--packages-only" ]; then
  packagesOnly=true
  shift
  extra=("$@")
fi

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

PACKAGES=(
  g++ cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-serialport-dev
  breeze-icon-theme libqt6svg6
  libsqlite3-dev libzip-dev libzint-dev libsodium-dev
  libgtest-dev libgmock-dev librapidcheck-dev libbenchmark-dev
  xdg-utils shared-mime-info desktop-file-utils
  sqlite3 zip unzip p7zip-full poppler-utils socat
  libreoffice-writer-nogui libwps-tools fonts-liberation2
)
# The tests read workbooks back with Calc run headless, which either build
# does; the two builds exclude each other, so a machine that has the
# desktop one keeps it.
if $desktop || installed libreoffice-calc; then
  PACKAGES+=(libreoffice-calc)
else
  PACKAGES+=(libreoffice-calc-nogui)
fi

missing=()
for p in "${PACKAGES[@]}" "${extra[@]}"; do
  if ! installed "$p"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

if $packagesOnly; then
  exit 0
fi

BUILD_DIR=${BUILD_DIR:-build}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$BUILD_DIR" -j "$(nproc)"
