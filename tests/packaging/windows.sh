#!/usr/bin/env bash
# Tests the Windows installer in dist/ under Wine, with a second installer of the same program one
# version up for the upgrade. Usage: tests/packaging/windows.sh (after make package)
set -euo pipefail
cd "$(dirname "$0")/../.."
version=$(cat build-windows/version.txt)
setup=dist/zorvandel-setup-$version.exe
if [ ! -f "$setup" ]; then echo "$setup is missing: make package makes it" >&2; exit 1; fi
IFS=. read -r major minor patch <<<"$version"
next=$major.$minor.$((patch + 1))
work=$(mktemp -d /tmp/zorvandel-next-XXXXXX)
trap 'rm -rf "$work"' EXIT

packaging/windows/installer.sh build-windows/zorvandel.exe build-windows/generated/zorvandel.ico "$next" \
  "$work/zorvandel-setup-$next.exe"
x86_64-w64-mingw32-g++ -std=c++20 -O2 -municode -mwindows -static -o "$work/recording-stub.exe" \
  tests/e2e/recording_stub.cpp -lws2_32 -lshell32
ZORVANDEL_SETUP=$(realpath "$setup") ZORVANDEL_SETUP_NEXT="$work/zorvandel-setup-$next.exe" \
  tests/e2e/wine.sh build-windows/zorvandel.exe "$work/recording-stub.exe" tests/packaging/installer.test.js
