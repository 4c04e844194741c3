#!/usr/bin/env bash
# Rebuilds icone.png and icone.ico from icone.svg (rsvg-convert, ImageMagick).
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
rsvg-convert -w 256 -h 256 icone.svg -o icone.png
images=()
for s in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$s" -h "$s" icone.svg -o "$tmp/$s.png"
  images+=("$tmp/$s.png")
done
convert "${images[@]}" icone.ico
