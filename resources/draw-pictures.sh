#!/bin/sh
# Draws the program's pictures with ImageMagick: the icon (a map circled by a rotation arrow) in
# the sizes desktops use (16 to 256 pixels square), the Windows icon holding 16 x 16 and 32 x 32,
# and the about box's 50 x 48 picture.
# Shapes are filled polygons: ImageMagick 6 closes stroked open paths.
set -eu
cd "$(dirname "$0")"
convert=/usr/bin/convert

# The arrow's band around (32, 32) between radii 24 and 30, clockwise from 10 to 280 degrees.
arrow_band=$(awk 'BEGIN {
    for (a = 10; a <= 280; a += 5) printf "%.1f,%.1f ", 32 + 30 * cos(a * atan2(0, -1) / 180), 32 + 30 * sin(a * atan2(0, -1) / 180)
    for (a = 280; a >= 10; a -= 5) printf "%.1f,%.1f ", 32 + 24 * cos(a * atan2(0, -1) / 180), 32 + 24 * sin(a * atan2(0, -1) / 180)
}')
# A river across the map, 4 pixels wide, in one wave.
river=$(awk 'BEGIN {
    for (x = 18; x <= 46; x += 2) printf "%d,%.1f ", x, 33 + 4 * sin((x - 18) * atan2(0, -1) / 14)
    for (x = 46; x >= 18; x -= 2) printf "%d,%.1f ", x, 37 + 4 * sin((x - 18) * atan2(0, -1) / 14)
}')

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Drawn on a 64-unit grid, scaled to 256 pixels so that the largest icon is sharp, the arrow's
# head inside the picture.
place='translate 6,10 scale 3.8,3.8'
$convert -size 256x256 xc:none \
    -fill '#3c8d40' -stroke '#1e4d22' -strokewidth 3 -draw "$place roundrectangle 17,17 47,47 5,5" \
    -stroke none -fill '#4aa3df' -draw "$place polygon $river" \
    -stroke '#e8d27a' -strokewidth 3 -draw "$place line 26,19 31,45" \
    -stroke none -fill '#c0392b' -draw "$place polygon $arrow_band" \
    -draw "$place polygon 35.3,13.3 38.1,-2.5 49.5,7.7" \
    "$work/motif.png"

for size in 16 32 48 64 128 256; do
    $convert "$work/motif.png" -filter Lanczos -resize ${size}x${size} -strip -depth 8 \
        "rotaplan$size.png"
done
$convert rotaplan16.png rotaplan32.png rotaplan.ico
$convert -size 50x48 gradient:'#fdf6d8'-'#c9def2' \
    \( "$work/motif.png" -resize 44x44 \) -gravity center -composite \
    -strip -quality 92 about.jpg
