#!/usr/bin/env bash
# The Windows converter against the Linux one, byte for byte:
#   tools/compare-windows-conversions.sh LINUX_PIXCSV WINDOWS_PIXCSV.exe [PNG_FOLDER...]
# Every PNG of the given folders (the program's own pictures when none are
# given) and two damaged files whose failure messages hold a line break are
# converted by both, into CSV tables, workbooks and charts, in one run each,
# and reduced: to 16 colours, to a palette with names (workbooks and charts)
# and dithered to it; the files must be identical and so must the bytes of
# the failure lines, standard error going to a file.
set -euo pipefail
linux=$(realpath "$1")
windows=$(realpath "$2")
shift 2
cd "$(dirname "${BASH_SOURCE[0]}")/.."
wine_run=$PWD/tools/wine-run.sh
folders=("$@")
[ ${#folders[@]} -gt 0 ] || folders=(resources)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp tests/workbook/threads.gpl "$work/"
# Each way of converting in a folder of its own on either side: its name,
# then its options.
variants=("plain:" "workbook:--xlsx" "chart:--pdf" "colours:--colours 16"
  "palette:--xlsx --palette ../../threads.gpl" "palette-chart:--pdf --palette ../../threads.gpl"
  "dithered:--dither --palette ../../threads.gpl")
for side in linux windows; do
  for variant in "${variants[@]}"; do
    mkdir -p "$work/$side/${variant%%:*}"
  done
done
count=0
for folder in "${folders[@]}"; do
  for picture in "$folder"/*.png; do
    for variant in "${variants[@]}"; do
      cp "$picture" "$work/linux/${variant%%:*}/"
      cp "$picture" "$work/windows/${variant%%:*}/"
    done
    count=$((count + 1))
  done
done

# A first chunk that is not IHDR, and image data that is no zlib stream.
mkdir "$work/damaged"
python3 - "$work/damaged" <<'PYTHON'
import struct, sys, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
signature = b"\x89PNG\r\n\x1a\n"
header = chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 0, 0, 0, 0))
damaged = {"damaged-first-chunk.png": signature + chunk(b"IEND", b""),
           "damaged-image-data.png": signature + header + chunk(b"IDAT", b"\x78\x9c\xff\xff") + chunk(b"IEND", b"")}
for name, data in damaged.items():
    open(f"{sys.argv[1]}/{name}", "wb").write(data)
PYTHON
for variant in "${variants[@]}"; do
  cp "$work"/damaged/*.png "$work/linux/${variant%%:*}/"
  cp "$work"/damaged/*.png "$work/windows/${variant%%:*}/"
done
count=$((count + 2))

# Relative names, so that both failure reports name the files alike.
for variant in "${variants[@]}"; do
  name=${variant%%:*}
  read -r -a options <<<"${variant#*:}"
  (cd "$work/linux/$name" && "$linux" -q "${options[@]}" -- *.png >>"$work/linux.out" 2>>"$work/linux.err") || true
  (cd "$work/windows/$name" && "$wine_run" "$windows" -q "${options[@]}" -- *.png >>"$work/windows.out" 2>>"$work/windows.err") || true
done

status=0
if ! diff -r "$work/linux" "$work/windows" >"$work/tables.diff"; then
  echo "tables differ:" >&2
  head -20 "$work/tables.diff" >&2
  status=1
fi
if ! cmp -s "$work/linux.err" "$work/windows.err"; then
  echo "failure lines differ (line ends shown as ^M\$):" >&2
  diff <(cat -A "$work/linux.err") <(cat -A "$work/windows.err") | head -20 >&2
  status=1
fi
tables=$(find "$work/linux" -name '*.csv' | wc -l)
workbooks=$(find "$work/linux" -name '*.xlsx' | wc -l)
charts=$(find "$work/linux" -name '*.pdf' | wc -l)
failures=$(wc -l <"$work/linux.err")
[ $status -eq 0 ] && echo "$count pictures, ${#variants[@]} ways each: $tables tables, $workbooks workbooks, $charts charts and $failures failure lines identical on Linux and Windows"
exit $status
