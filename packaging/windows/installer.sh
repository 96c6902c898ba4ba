#!/usr/bin/env bash
# Builds the Windows installer with NSIS.
# Usage: packaging/windows/installer.sh PROGRAM.exe ICON.ico VERSION OUTFILE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "$1")
icon=$(realpath "$2")
version=$3
outfile=$(realpath -m "$4")
mkdir -p "$(dirname "$outfile")"
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DPROGRAM="$program" -DICON="$icon" \
  -DOUTFILE="$outfile" "$here/installer.nsi"
