#!/usr/bin/env bash
# The pictures of a chart in the README: a small picture of a landscape in a
# few flat colours, charted by pixcsv on A4 and rendered by poppler's
# pdftoppm: the overview, the lower part of the first chart page (its
# house and the middle row's marks) larger than printed, and the key:
#   tools/chart_screenshots.sh PIXCSV FOLDER
# leaves FOLDER/screenshot-chart-overview.png, screenshot-chart-page.png
# and screenshot-chart-key.png, and prints the scale bar's length as
# rendered at 254 dots per inch (10 a millimetre).
set -euo pipefail
pixcsv=$(realpath "$1")
folder=$(realpath "$2")
cd "$(dirname "${BASH_SOURCE[0]}")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 - "$work/hills.png" <<'PYTHON'
import sys
from PIL import Image, ImageDraw
picture = Image.new("RGB", (96, 72))
draw = ImageDraw.Draw(picture)
for band, colour in enumerate([(92, 146, 214), (116, 166, 224), (146, 188, 232), (178, 208, 238)]):
    draw.rectangle([0, band * 10, 95, band * 10 + 9], fill=colour)
draw.rectangle([0, 40, 95, 71], fill=(178, 208, 238))
draw.ellipse([68, 8, 84, 24], fill=(255, 222, 120))
draw.polygon([(0, 50), (24, 38), (50, 46), (76, 34), (95, 44), (95, 71), (0, 71)], fill=(96, 140, 60))
draw.polygon([(0, 60), (34, 50), (62, 58), (95, 52), (95, 71), (0, 71)], fill=(70, 110, 40))
draw.rectangle([14, 44, 24, 54], fill=(214, 40, 57))
draw.polygon([(12, 44), (19, 38), (26, 44)], fill=(120, 72, 35))
picture.save(sys.argv[1])
PYTHON
"$pixcsv" -q -o "$work/hills.pdf" "$work/hills.png"
pages=$(pdfinfo "$work/hills.pdf" | awk '/^Pages:/ { print $2 }')
pdftoppm -r 60 -f 1 -l 1 -png -singlefile "$work/hills.pdf" "$work/overview"
pdftoppm -r 150 -f 2 -l 2 -png -singlefile "$work/hills.pdf" "$work/page"
pdftoppm -r 60 -f "$pages" -l "$pages" -png -singlefile "$work/hills.pdf" "$work/key"
convert "$work/overview.png" -bordercolor '#999999' -border 1 "$folder/screenshot-chart-overview.png"
convert "$work/page.png" -crop 900x600+0+880 +repage -bordercolor '#999999' -border 1 "$folder/screenshot-chart-page.png"
convert "$work/key.png" -crop 496x260+0+0 +repage -bordercolor '#999999' -border 1 "$folder/screenshot-chart-key.png"
# The scale bar: the longest run of dark pixels on a row through its upper
# half, 27 mm below the margin's top, above the ticks hanging from it.
pdftoppm -r 254 -f 1 -l 1 -gray -singlefile "$work/hills.pdf" "$work/scale"
/usr/bin/python3 - "$work/scale.pgm" <<'PYTHON'
import sys
from PIL import Image
picture = Image.open(sys.argv[1])
row = [picture.getpixel((x, 369)) < 128 for x in range(picture.width)]
best = run = 0
for dark in row:
    run = run + 1 if dark else 0
    best = max(best, run)
print("the scale bar is %.1f mm long at 100 %%" % (best / 10))
PYTHON
