#!/usr/bin/env bash
# Installs what building, running or testing the program needs on Debian 12, and nothing that is
# already there. Usage: scripts/setup.sh run|test|package
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-run}

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

# What every use needs: the compiler and build tools, Boost (Beast, Asio, JSON), a Chromium-family
# browser for the app window and for PDF files, and Hebrew fonts for the drawings.
packages=(g++ make cmake libboost1.81-dev chromium culmus fonts-noto-core fonts-noto-color-emoji fonts-droid-fallback xdg-utils)
# What making the packages adds: the Windows cross-compiler, NSIS for the installer, ImageMagick for
# the icons, and dpkg-dev for the Debian package's library dependencies.
packaging=(g++-mingw-w64-x86-64 nsis imagemagick dpkg-dev)
if [ "$mode" = package ]; then
  packages+=("${packaging[@]}")
fi
# What the tests add: GoogleTest, the packaging tools, Wine to run the Windows program, PDF
# tools, Node.js with npm, clang with its sanitizer and libFuzzer runtimes for the sanitizer build and
# the fuzz targets, gramps, and Python's iCalendar library.
if [ "$mode" = test ]; then
  packages+=(libgtest-dev wine64 poppler-utils clang-14 libclang-rt-14-dev)
  # Checking the packages: lintian, the desktop entry's validator, and fakeroot for dpkg's scratch root.
  packages+=("${packaging[@]}" lintian desktop-file-utils fakeroot)
  # A real genealogy program that reads the GEDCOM files this program writes (about 40 s to install).
  packages+=(gramps)
  # A real iCalendar parser that reads back the family calendar's .ics files.
  packages+=(python3-icalendar)
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
# Node.js may come from elsewhere than Debian; only its commands matter.
if [ "$mode" = test ]; then
  command -v node >/dev/null 2>&1 || missing+=(nodejs)
  command -v npm >/dev/null 2>&1 || missing+=(npm)
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

if [ "$mode" = test ]; then
  # The browser-driving library and the XML parser, at the versions pinned in package-lock.json.
  if [ ! -d node_modules/playwright-core ] || [ ! -d node_modules/saxes ] || [ ! -d node_modules/axe-core ] ||
     [ ! -d node_modules/@hebcal/core ] ||
     [ package-lock.json -nt node_modules/.package-lock.json ]; then
    npm ci --no-audit --no-fund
  fi
fi
