#!/usr/bin/env bash
# Runs the end-to-end tests against the Windows program under Wine, in a Wine prefix made afresh for
# this run and removed after it. Usage: tests/e2e/wine.sh build-windows/zorvandel.exe stub.exe [test files]
# The Wine server is held for the whole run, so each start of the program takes a moment, not the
# seconds of starting Wine's own services again.
set -euo pipefail
cd "$(dirname "$0")/../.."
program=$(realpath "$1")
stub=$(realpath "$2")
shift 2
files=("$@")
if [ ${#files[@]} -eq 0 ]; then files=(tests/e2e/*.test.js); fi

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
run=$(mktemp -d /tmp/zorvandel-wine-XXXXXX)
export WINEPREFIX="$run/prefix" WINEDEBUG=-all
# No prompts to install Wine's .NET or HTML engines, and no menu entries made in the user's home.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

finish() {
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$run"
}
trap finish EXIT
trap 'exit 1' INT TERM

# A new prefix links the profile folders to HOME: give it a home of its own, then make Documents a
# real folder. The tests point the profile folders at each test's home in the same way.
mkdir -p "$run/home"
echo "Making a Wine prefix in $WINEPREFIX"
if ! HOME="$run/home" "$wine" wineboot -i >"$run/wineboot.log" 2>&1; then
  cat "$run/wineboot.log"
  exit 1
fi
"$wineserver" -w  # until the first start of Wine's own services has finished writing the prefix
for profile in "$WINEPREFIX"/drive_c/users/*; do
  if [ "$(basename "$profile")" != Public ]; then
    rm -f "$profile/Documents"
    mkdir -p "$profile/Documents"
  fi
done
"$wineserver" -p
echo "Wine prefix ready after $SECONDS s"

status=0
for f in "${files[@]}"; do
  echo "== $f (Windows, under Wine)"
  ZORVANDEL_BIN="$program" ZORVANDEL_STUB="$stub" flock /tmp/zorvandel-port.lock node --test "$f" || status=1
done
echo "Tests under Wine done after $SECONDS s"
exit $status
