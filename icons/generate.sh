#!/usr/bin/env bash
# Renders the mask artwork into the page logo and the package icons.
# Run by hand after editing mask.svg, then commit the outputs.
# Needs: librsvg2-bin (rsvg-convert), imagemagick, icnsutils (png2icns).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
svg=$here/mask.svg

# /usr/local/bin may hold a different "convert"; only ImageMagick's will do.
magick=/usr/bin/convert

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Writes an 8-bit RGBA, non-interlaced PNG without time stamps, so that
# re-running the script on an unchanged source gives identical files.
render() { # size output [stylesheet]
  local size=$1 out=$2 css=${3:-}
  local raw=$work/raw-$size.png
  if [ -n "$css" ]; then
    rsvg-convert -s "$css" -w "$size" -h "$size" "$svg" -o "$raw"
  else
    rsvg-convert -w "$size" -h "$size" "$svg" -o "$raw"
  fi
  "$magick" "$raw" -strip -interlace none -define png:exclude-chunks=date,time "PNG32:$out"
}

# Below 64 px the regular rim shrinks to a hairline; the small variant thickens it.
small=$here/small.css

render 320 "$root/page/assets/mask-CqjHkV6E.png"
render 32 "$here/32x32.png" "$small"
render 64 "$here/64x64.png"
render 128 "$here/128x128.png"
render 256 "$here/128x128@2x.png"

render 16 "$work/16.png" "$small"
render 48 "$work/48.png" "$small"
render 512 "$work/512.png"

png2icns "$here/icon.icns" "$work/16.png" "$here/32x32.png" "$here/128x128.png" \
  "$here/128x128@2x.png" "$work/512.png" >/dev/null
"$magick" "$work/16.png" "$here/32x32.png" "$work/48.png" "$here/128x128@2x.png" \
  -strip "$here/icon.ico"
