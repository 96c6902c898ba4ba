#!/usr/bin/env bash
# Makes the program's icons from the emblem artwork (web/emblem.png, 192 px), with ImageMagick.
#   packaging/icons.sh ico FILE     one Windows .ico holding every size Windows asks for
#   packaging/icons.sh hicolor DIR  DIR/NxN/apps/zorvandel.png at the hicolor theme's usual sizes
set -euo pipefail
emblem="$(dirname "$0")/../web/emblem.png"
what=$1
out=$2

case "$what" in
  ico)
    # 256 px is the large tile of Explorer and the Start menu; it is the one size drawn up from the
    # artwork. -strip keeps the build's time out of the file.
    convert "$emblem" -strip -define icon:auto-resize=256,64,48,40,32,24,20,16 "$out"
    ;;
  hicolor)
    # Linux themes take a size as it is, so only the sizes at or under the artwork's own.
    for size in 16 22 24 32 48 64 128 192; do
      mkdir -p "$out/${size}x${size}/apps"
      convert "$emblem" -strip -resize "${size}x${size}" -define png:exclude-chunks=date,time \
        "PNG32:$out/${size}x${size}/apps/zorvandel.png"
    done
    ;;
  *)
    echo "usage: $0 ico FILE | hicolor DIR" >&2
    exit 2
    ;;
esac
