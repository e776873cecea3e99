#!/usr/bin/env bash
# Rasterises packaging/zelmur.svg into the PNG icons committed beside it, one
# per size in packaging/icons/<size>x<size>/zelmur.png. Run it again after
# changing the SVG; needs ImageMagick's convert.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
for size in 48 64 128 256; do
    out="$here/icons/${size}x${size}"
    mkdir -p "$out"
    # Drawn large and scaled down for smooth edges; no dates or comments are
    # written, so the same SVG always gives the same bytes.
    convert -background none -density 384 "$here/zelmur.svg" \
        -resize "${size}x${size}" -depth 8 -strip \
        -define png:exclude-chunks=date,time \
        "PNG32:$out/zelmur.png"
done
