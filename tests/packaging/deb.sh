#!/usr/bin/env bash
# Tests the Debian package in dist/: lintian finds no error, it holds what a Debian system expects
# where it expects it, its desktop entry is valid, and it installs with dpkg into a scratch root,
# whose binary then passes the host's end-to-end test. Usage: tests/packaging/deb.sh (after make package)
set -euo pipefail
cd "$(dirname "$0")/../.."
version=$(cat build/version.txt)
deb=dist/zorvandel_${version}_amd64.deb
if [ ! -f "$deb" ]; then echo "$deb is missing: make package makes it" >&2; exit 1; fi
work=$(mktemp -d /tmp/zorvandel-deb-test-XXXXXX)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

echo "== lintian"
lintian --fail-on error --allow-root "$deb"

echo "== contents"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $1, $2, $6 }' | sort >"$work/contents"
{
  echo "-rwxr-xr-x root/root ./usr/bin/zorvandel"
  echo "-rw-r--r-- root/root ./usr/share/applications/zorvandel.desktop"
  echo "-rw-r--r-- root/root ./usr/share/doc/zorvandel/changelog.gz"
  echo "-rw-r--r-- root/root ./usr/share/doc/zorvandel/copyright"
  for size in 16 22 24 32 48 64 128 192; do
    echo "-rw-r--r-- root/root ./usr/share/icons/hicolor/${size}x${size}/apps/zorvandel.png"
  done
  echo "-rw-r--r-- root/root ./usr/share/man/man1/zorvandel.1.gz"
} | sort >"$work/expected"
diff -u "$work/expected" "$work/contents" || fail "the package holds other files than these"
[ "$(dpkg-deb -f "$deb" Package Version Architecture)" = "$(printf 'Package: zorvandel\nVersion: %s\nArchitecture: amd64' "$version")" ] ||
  fail "name, version or architecture"
dpkg-deb -f "$deb" Depends | grep -q 'libc6 (>= [0-9.]*).*, chromium | microsoft-edge-stable | google-chrome-stable' ||
  fail "Depends lacks the libraries or the browser: $(dpkg-deb -f "$deb" Depends)"
[ "$(dpkg-deb -f "$deb" Recommends)" = "culmus, fonts-noto-core, fonts-noto-color-emoji, fonts-droid-fallback" ] ||
  fail "Recommends: $(dpkg-deb -f "$deb" Recommends)"

echo "== dpkg -i into a scratch root"
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
# The scratch root has none of the dependencies; --log keeps the record out of the machine's own log.
fakeroot dpkg --root="$root" --force-depends --force-not-root --log="$work/dpkg.log" -i "$deb"
dpkg --root="$root" -s zorvandel | grep -qx 'Status: install ok installed' || fail "dpkg does not see it installed"
grep -q " status installed zorvandel:amd64 $version" "$work/dpkg.log" || fail "dpkg's log in the scratch root"
desktop-file-validate "$root/usr/share/applications/zorvandel.desktop"
grep -qx 'Name\[he\]=Zorvandel' "$root/usr/share/applications/zorvandel.desktop" || fail "Name[he]"
grep -qx 'Exec=zorvandel' "$root/usr/share/applications/zorvandel.desktop" || fail "Exec"
zcat "$root/usr/share/man/man1/zorvandel.1.gz" | grep -q '^zorvandel \\- ' || fail "the manual page's name line"

echo "== the installed binary, end to end"
ZORVANDEL_BIN="$root/usr/bin/zorvandel" flock /tmp/zorvandel-port.lock node --test tests/e2e/host.test.js
echo "Debian package tests passed after $SECONDS s"
