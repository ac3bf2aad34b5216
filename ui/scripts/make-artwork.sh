#!/usr/bin/env bash
# Renders the artwork from its SVG sources (run it after changing them; the PNGs are committed):
# the page's logo and icon, and the application bundle's icons.
set -euo pipefail
cd "$(dirname "$0")/.."
src=art-src
icons=../config/icons
mkdir -p public "$icons"

render() {  # svg width height out.png: always 8-bit RGBA
  rsvg-convert -w "$2" -h "$3" -f png -o "$4.tmp.png" "$1"
  /usr/bin/convert "$4.tmp.png" -define png:color-type=6 "PNG32:$4"
  rm -f "$4.tmp.png"
}

render "$src/logo-header.svg" 2050 667 public/logo-header.png
render "$src/icon.svg" 256 256 public/icon.png
render "$src/icon.svg" 32 32 "$icons/32x32.png"
render "$src/icon.svg" 128 128 "$icons/128x128.png"
render "$src/icon.svg" 256 256 "$icons/128x128@2x.png"
/usr/bin/convert "$icons/128x128@2x.png" -define icon:auto-resize=256,128,64,48,32,16 "$icons/icon.ico"
