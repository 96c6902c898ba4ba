#!/usr/bin/env bash
# Builds the Debian package zorvandel_<version>_amd64.deb from the built Linux program.
# Usage: packaging/debian/deb.sh build/zorvandel VERSION OUTDIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
binary=$(realpath "$1")
version=$2
out=$(realpath -m "$3")
work=$(mktemp -d /tmp/zorvandel-deb-XXXXXX)
trap 'rm -rf "$work"' EXIT
umask 022

# The same bytes from the same sources: every date in the package is the last commit's.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$here" log -1 --format=%ct 2>/dev/null || date +%s)}

root=$work/root
doc=$root/usr/share/doc/zorvandel
install -d "$root/DEBIAN" "$root/usr/bin" "$root/usr/share/applications" "$root/usr/share/man/man1" "$doc"
install -m 0755 "$binary" "$root/usr/bin/zorvandel"
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$root/usr/bin/zorvandel"
install -m 0644 "$here/zorvandel.desktop" "$root/usr/share/applications/zorvandel.desktop"
"$here/../icons.sh" hicolor "$root/usr/share/icons/hicolor"
gzip -9n <"$here/zorvandel.1" >"$root/usr/share/man/man1/zorvandel.1.gz"
install -m 0644 "$here/copyright" "$doc/copyright"
cat <<EOF | gzip -9n >"$doc/changelog.gz"
zorvandel ($version) unstable; urgency=medium

  * Release $version.

 -- Velmarin <zorvandel@velmarin.example>  $(date -u -R -d "@$SOURCE_DATE_EPOCH")
EOF
find "$root" -type f ! -path "$root/usr/bin/*" -exec chmod 0644 {} +
# The sums dpkg --verify checks the installed files against.
(cd "$root" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum >DEBIAN/md5sums)

# The libraries the binary links, with the versions it needs, as Debian's own packages state them.
mkdir -p "$work/debian"
printf 'Source: zorvandel\n\nPackage: zorvandel\nArchitecture: amd64\n' >"$work/debian/control"
libraries=$(cd "$work" && dpkg-shlibdeps -O root/usr/bin/zorvandel | sed -n 's/^shlibs:Depends=//p')

# The window and the PDF files need a browser of the Chromium family; the fonts make the Hebrew
# drawings and the page's symbols look as intended, but any font will do.
cat >"$root/DEBIAN/control" <<EOF
Package: zorvandel
Version: $version
Architecture: amd64
Maintainer: Velmarin <zorvandel@velmarin.example>
Installed-Size: $(du -sk --exclude=DEBIAN "$root" | cut -f1)
Depends: $libraries, chromium | microsoft-edge-stable | google-chrome-stable, xdg-utils
Recommends: culmus, fonts-noto-core, fonts-noto-color-emoji, fonts-droid-fallback
Section: misc
Priority: optional
Description: build, draw, print and share Hebrew family trees
 Zorvandel is a desktop program for a family: start from the oldest couple,
 add their children, the children's spouses and their children, and give
 everyone a name, an honorific, dates, a note and a photo. The program draws
 the family as one picture in three styles and three shapes, and sends that
 picture to the screen, the printer, a PDF file and a PNG file. Civil dates
 become Hebrew dates, and a tree can be sent to relatives as an exchange file
 that they open in their own copy, add to and send back.
 .
 The interface is right-to-left Hebrew. The program serves its page on
 127.0.0.1 only and opens it in a browser window of its own; nothing leaves
 the computer.
EOF

find "$root" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
mkdir -p "$out"
dpkg-deb --root-owner-group -Zxz --build "$root" "$out/zorvandel_${version}_amd64.deb" >/dev/null
echo "Built $out/zorvandel_${version}_amd64.deb"
