#!/usr/bin/env bash
# Draws the emblem (web/emblem.png) and the logo (web/logo.webp). The images are committed;
# run this only to redraw them. Needs ImageMagick, cwebp (package webp) and fonts-noto-core.
set -euo pipefail
cd "$(dirname "$0")/.."
font=$(fc-match -f '%{file}' 'Noto Serif:bold')
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Emblem: a gold ring on dark blue, with a small tree in the middle; square, opaque corners.
convert -size 192x192 radial-gradient:'#2a4273-#0f1c3a' \
  -fill none -stroke '#d9b45a' -strokewidth 12 -draw 'circle 96,96 96,22' \
  -stroke '#f0d58c' -strokewidth 3 -draw 'circle 96,96 96,36' \
  -stroke none -fill '#d9b45a' -draw 'rectangle 91,100 101,140' \
  -draw 'circle 96,84 96,56' -draw 'circle 76,100 76,84' -draw 'circle 116,100 116,84' \
  -define png:color-type=6 PNG32:web/emblem.png

# Logo: a round medallion with the brand name, on a transparent ground.
convert -size 800x762 xc:none \
  -fill '#14234a' -draw 'circle 400,381 400,16' \
  -fill none -stroke '#d9b45a' -strokewidth 26 -draw 'circle 400,381 400,40' \
  -stroke '#f0d58c' -strokewidth 6 -draw 'circle 400,381 400,72' \
  -stroke none -fill '#d9b45a' -draw 'rectangle 388,300 412,400' \
  -draw 'circle 400,250 400,180' -draw 'circle 340,300 340,250' -draw 'circle 460,300 460,250' \
  -font "$font" -pointsize 104 -fill '#f3e3b5' -gravity center -annotate +0+150 'Velmarin' \
  PNG32:"$tmp/logo.png"
cwebp -quiet -q 82 -alpha_q 90 "$tmp/logo.png" -o web/logo.webp
