#!/usr/bin/env bash
# Builds the two files a user installs from into dist/, with a SHA256SUMS file:
#   zorvandel-setup-<version>.exe   the Windows installer
#   zorvandel_<version>_amd64.deb   the Debian package
# From the Linux program in build/ and the Windows program in build-windows/ (make package builds
# both first); the version is the one the build took from CMakeLists.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
version=$(cat build/version.txt)
if [ "$(cat build-windows/version.txt)" != "$version" ]; then
  echo "build/ and build-windows/ were made from different versions; build both again" >&2
  exit 1
fi

rm -rf dist
mkdir dist
packaging/windows/installer.sh build-windows/zorvandel.exe build-windows/generated/zorvandel.ico "$version" \
  "dist/zorvandel-setup-$version.exe"
packaging/debian/deb.sh build/zorvandel "$version" dist
(cd dist && sha256sum "zorvandel-setup-$version.exe" "zorvandel_${version}_amd64.deb" >SHA256SUMS)
echo "Packages in dist/:"
cat dist/SHA256SUMS
