#!/usr/bin/env bash
# Makes the chart's font, committed as colours/font/DejaVuSans-Chart.ttf:
# DejaVu Sans from Debian's fonts-dejavu-core, cut to the characters of
# code page 1251 (Latin and Cyrillic, Ukrainian letters among them), which
# the chart's texts are encoded in. Hinting stays: the PDF library wants
# its tables. Run: bash tools/make_chart_font.sh (needs python3-fonttools).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
unicodes=$(/usr/bin/python3 -c '
text = bytes(range(0x20, 0x7F)).decode("cp1251") + bytes(range(0x80, 0x100)).decode("cp1251", "ignore")
print(",".join("U+%04X" % ord(c) for c in text))')
/usr/bin/python3 -m fontTools.subset /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf \
  --unicodes="$unicodes" --layout-features= --drop-tables+=GDEF,GPOS,GSUB,MATH,FFTM --glyph-names --notdef-outline \
  --output-file=colours/font/DejaVuSans-Chart.ttf
# The font's own licence, from the package's copyright file (whose other
# parts cover Debian's packaging, not the font).
{
  echo "colours/font/DejaVuSans-Chart.ttf is DejaVu Sans from Debian's fonts-dejavu-core"
  echo "$(dpkg-query -W -f='${Version}' fonts-dejavu-core), cut to the characters of code page 1251."
  echo
  awk '/^Files: \*/ { own = 1; next } /^Files: / { own = 0 } own' /usr/share/doc/fonts-dejavu-core/copyright \
    | sed -e 's/^Copyright: //' -e 's/^License: bitstream-vera/\nLicence (Bitstream Vera):/' -e 's/^ \.$//' -e 's/^ //' \
    | sed -e 's/ *$//'
} >colours/font/DejaVu.txt
