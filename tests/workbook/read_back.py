"""Reads pixcsv's workbooks back with an independent reader (openpyxl) and
checks them against pixcsv's own CSV and colour key of the same picture:
the numbers, every cell's fill and digit colour, the key's swatches, texts
and pixel counts, one cell format per colour, square cells and the print
set-up. The pixel counts, of the key and of the workbook, are counted here
from the CSV's numbers. A picture that pixcsv refuses must be refused alike
for both kinds. Options for the colours (--colours N, --palette FILE,
--dither) go to both conversions; the names of a palette's colours must be
the key's last column.

usage: read_back.py PIXCSV [--colours N] [--palette FILE] [--dither] PICTURE_OR_FOLDER...
"""

import csv
import os
import re
import subprocess
import sys
import zipfile

import openpyxl

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from reading_back import outcomes, pixel_counts, report  # noqa: E402

DIGIT_PIXELS = 7
MARGIN_PIXELS = 5


def run(pixcsv, *arguments):
    done = subprocess.run([pixcsv, "-q", *arguments], capture_output=True)
    return done.returncode, done.stderr.decode()


def linear(channel):
    c = channel / 255
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def white_digits(rgb):
    red, green, blue = int(rgb[0:2], 16), int(rgb[2:4], 16), int(rgb[4:6], 16)
    luminance = 0.2126 * linear(red) + 0.7152 * linear(green) + 0.0722 * linear(blue)
    return 1.05 / (luminance + 0.05) > (luminance + 0.05) / 0.05


def column_pixels(width):
    # How spreadsheets turn a stored column width into pixels.
    return int(((256 * width + int(128 / DIGIT_PIXELS)) / 256) * DIGIT_PIXELS)


def check(pixcsv, options, picture, folder):
    csv_path = os.path.join(folder, "t.csv")
    key_path = os.path.join(folder, "key.csv")
    book_path = os.path.join(folder, "t.xlsx")
    for stale in (csv_path, key_path, book_path):
        if os.path.exists(stale):
            os.remove(stale)
    csv_status = run(pixcsv, *options, "--legend", key_path, "-o", csv_path, picture)
    book_status = run(pixcsv, *options, "-o", book_path, picture)
    if csv_status[0] != 0:
        failure = csv_status[1].replace(csv_path, book_path)
        assert book_status == (csv_status[0], failure), (book_status, csv_status)
        assert not os.path.exists(book_path)
        return "refused"
    assert book_status == (0, ""), book_status

    with open(csv_path, "rb") as f:
        rows = [[int(n) for n in line.split(b";")[:-1]] for line in f.read().split(b"\r\n")[:-1]]
    with open(key_path, "rb") as f:
        key = list(csv.reader(f.read().decode().split("\r\n")[:-1], delimiter=";"))
    colours = [k[1][1:] for k in key]
    named = any(len(k) == 4 for k in key)
    counts = pixel_counts(rows, len(key))
    assert [int(k[2]) for k in key] == counts, "key counts"

    book = openpyxl.load_workbook(book_path)
    assert book.sheetnames == ["Таблиця", "Кольори"], book.sheetnames
    table, legend = book.worksheets
    assert (table.max_row, table.max_column) == (len(rows), len(rows[0])), (table.max_row, table.max_column)
    for y, row in enumerate(table.iter_rows()):
        for x, cell in enumerate(row):
            number = rows[y][x]
            assert cell.value == number, (y, x, cell.value, number)
            rgb = colours[number - 1]
            assert cell.fill.patternType == "solid" and cell.fill.fgColor.rgb == "FF" + rgb, (y, x, cell.fill)
            digits = cell.font.color.rgb if cell.font.color is not None else None
            assert (digits == "FFFFFFFF") == white_digits(rgb), (y, x, rgb, digits)

    headings = ["Номер", "Колір", "RGB", "Пікселів"] + (["Назва"] if named else [])
    assert [c.value for c in legend[1]] == headings, [c.value for c in legend[1]]
    assert legend.max_row == len(key) + 1
    for number, line in enumerate(key, start=1):
        cells = legend[number + 1]
        assert [cells[0].value, cells[2].value, cells[3].value] == [number, line[1], counts[number - 1]], number
        assert cells[1].value is None and cells[1].fill.fgColor.rgb == "FF" + colours[number - 1], number
        if named:
            assert (cells[4].value or "") == (line[3] if len(line) == 4 else ""), (number, cells[4].value, line)
    assert legend.print_title_rows == "$1:$1"

    with zipfile.ZipFile(book_path) as package:
        sheet = package.read("xl/worksheets/sheet1.xml").decode()
        styles = package.read("xl/styles.xml").decode()
    assert len(set(re.findall(r'<c r="[A-Z]+[0-9]+" s="([0-9]+)"', sheet))) == len(key)
    assert re.search(r'<cellXfs count="([0-9]+)"', styles).group(1) == str(len(key) + 2)

    width = table.column_dimensions["A"].width
    height = table.row_dimensions[1].height or table.sheet_format.defaultRowHeight
    assert abs(column_pixels(width) - height * 4 / 3) < 1, (width, height)
    assert table.print_options.gridLines and table.print_options.headings
    landscape = len(rows[0]) > len(rows)
    assert (table.page_setup.orientation == "landscape") == landscape
    return "checked"


def main():
    pixcsv, paths = sys.argv[1], sys.argv[2:]
    options = []
    while paths and paths[0] in ("--colours", "--palette", "--dither"):
        taken = 1 if paths[0] == "--dither" else 2
        options += paths[:taken]
        paths = paths[taken:]
    return report(outcomes(lambda picture, folder: check(pixcsv, options, picture, folder), paths))


if __name__ == "__main__":
    sys.exit(main())
