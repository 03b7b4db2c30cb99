"""Reads charts back with independent tools (qpdf, poppler's pdftotext and
pdftoppm) and checks them against pixcsv's own CSV and colour key of the
same picture: the page count, every cell's number (as text, where the
chart's millimetres put the cell) and fill (rendered), each chart page's
header, the key's numbers, colours and pixel counts (those also counted
here from the CSV's numbers). Then, on pictures of
its own: the bold lines every ten cells from the chart's origin on a page
after a join, A4 and Letter giving the same pages, black and white without
fills, 4- and 5-digit cells, a Cyrillic file name, and the names of a
palette's colours in the key.

usage: read_back.py PIXCSV PICTURE_OR_FOLDER...
"""

import csv
import os
import re
import subprocess
import sys

import numpy as np
from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from reading_back import outcome_in_folder, outcomes, pixel_counts, report  # noqa: E402

PAPERS = {"A4": (210, 297), "Letter": (215.9, 279.4)}
MARGIN, HEADER, COLUMN_BAND, ROW_BAND = 10, 10, 4, 7
KEY_ROWS_PER_PAGE, KEY_GROUP_WIDTH = 96, 80
POINT = 25.4 / 72  # millimetres
# Cells by the digits of the largest number, and a page's cells of them.
CELLS = {1: (4.4, 40, 50), 2: (4.4, 40, 50), 3: (4.4, 40, 50), 4: (5.5, 30, 40), 5: (7.7, 20, 30)}
WORD = re.compile(r'<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>')
DPI = 72


def run(*command):
    done = subprocess.run(command, capture_output=True)
    return done.returncode, done.stdout.decode(errors="replace"), done.stderr.decode(errors="replace")


class Layout:
    """Where the chart's cells are, as the issue states them in millimetres."""

    def __init__(self, columns, rows, colours, paper="A4", named=False):
        self.side, self.page_columns, self.page_rows = CELLS[len(str(colours))]
        self.columns, self.rows, self.colours = columns, rows, colours
        self.width, self.height = PAPERS[paper]
        self.across = -(-columns // self.page_columns)
        self.down = -(-rows // self.page_rows)
        self.chart_pages = self.across * self.down
        # Named colours take one group of key rows to a page, not two.
        self.pages = 1 + self.chart_pages + -(-colours // (KEY_ROWS_PER_PAGE // (2 if named else 1)))
        shown = min(columns, self.page_columns)
        self.left = MARGIN + ROW_BAND + (self.width - 2 * (MARGIN + ROW_BAND) - shown * self.side) / 2
        self.top = MARGIN + HEADER + COLUMN_BAND

    def span(self, chart_page):
        c0 = chart_page % self.across * self.page_columns
        r0 = chart_page // self.across * self.page_rows
        return c0, min(self.columns, c0 + self.page_columns), r0, min(self.rows, r0 + self.page_rows)


def words_by_page(pdf):
    """Each page's words with their boxes in millimetres from the top left."""
    pages = run("pdftotext", "-bbox", pdf, "-")[1].split("<page ")[1:]
    return [[(float(a) * POINT, float(b) * POINT, float(c) * POINT, float(d) * POINT, t) for a, b, c, d, t in
             WORD.findall(page)] for page in pages]


def line_of(words, top, bottom):
    """The words whose middles lie between top and bottom, left to right."""
    return " ".join(w[4] for w in sorted(words, key=lambda w: w[0]) if top <= (w[1] + w[3]) / 2 < bottom)


def rendered(pdf, first, last, folder, dpi=DPI):
    """Pages first to last as arrays of RGB pixels."""
    stem = os.path.join(folder, "page")
    subprocess.run(["pdftoppm", "-r", str(dpi), "-f", str(first), "-l", str(last), "-png", pdf, stem], check=True)
    names = sorted(n for n in os.listdir(folder) if n.startswith("page-"))
    images = [np.asarray(Image.open(os.path.join(folder, n)).convert("RGB")) for n in names]
    for name in names:
        os.remove(os.path.join(folder, name))
    return images


def check_chart_page(layout, chart_page, rows, colours, header, words, image):
    c0, c1, r0, r1 = layout.span(chart_page)
    number = chart_page + 2
    assert header == "Сторінка %d з %d · стовпці %d–%d · рядки %d–%d" % (number, layout.pages, c0 + 1, c1, r0 + 1,
                                                                       r1), header
    found = {}
    for x0, y0, x1, y1, text in words:
        cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
        column, row = int((cx - layout.left) // layout.side), int((cy - layout.top) // layout.side)
        if 0 <= column < c1 - c0 and 0 <= row < r1 - r0:
            assert (row, column) not in found, (number, row, column, text)
            found[row, column] = int(text)
    expected = {(y - r0, x - c0): rows[y][x] for y in range(r0, r1) for x in range(c0, c1)}
    assert found == expected, "page %d: numbers differ at %s" % (
        number, sorted(k for k in expected if found.get(k) != expected[k])[:5])
    if image is None:
        return
    scale = DPI / 25.4
    for (row, column), value in expected.items():
        # Inside the cell's top-left corner: away from its lines and digits.
        x = int((layout.left + (column + 0.15) * layout.side) * scale)
        y = int((layout.top + (row + 0.15) * layout.side) * scale)
        want = colours[value - 1]
        assert np.abs(image[y, x].astype(int) - want).max() <= 3, (number, row, column, image[y, x].tolist(), want)


def shown_name(name):
    """A name as the chart's font shows it: "?" for what code page 1251
    lacks."""
    return "".join(c if c.isprintable() and len(c.encode("cp1251", "ignore")) == 1 else "?" for c in name)


def check_key(key_pages, key, named, right):
    """Each row of the key: its number, "#RRGGBB", pixel count and name, in
    the order of the key file; without names two groups of rows stand side
    by side. A name too long for the margin at right is cut short with an
    ellipsis."""
    rows = {}
    for page, words in enumerate(key_pages):
        for word in words:
            assert word[2] <= right, (page, word)
            group = 0 if named or word[0] < MARGIN + KEY_GROUP_WIDTH else 1
            rows.setdefault((page, group, round(word[3], 1)), []).append(word)
    lines = []
    for place in sorted(rows):
        tokens = [w[4] for w in sorted(rows[place], key=lambda w: w[0])]
        if tokens[0].isdigit():
            lines.append(tuple(tokens[:3]) + ((" ".join(tokens[3:]),) if len(tokens) > 3 else ()))
    expected = [k[:3] + ((shown_name(k[3]),) if len(k) > 3 else ()) for k in key]
    for line, want in zip(lines, expected):
        cut = len(line) == 4 and line[3].endswith("…") and want[3].startswith(line[3][:-1])
        assert line == want or (cut and line[:3] == want[:3]), (line, want)
    assert len(lines) == len(key), (len(lines), len(key))


def read_table(csv_path, key_path):
    with open(csv_path, "rb") as f:
        rows = [[int(n) for n in line.split(b";")[:-1]] for line in f.read().split(b"\r\n")[:-1]]
    with open(key_path, "rb") as f:
        key = [tuple(part) for part in csv.reader(f.read().decode().split("\r\n")[:-1], delimiter=";")]
    assert [int(k[2]) for k in key] == pixel_counts(rows, len(key)), "key counts"
    colours = [np.array([int(k[1][i:i + 2], 16) for i in (1, 3, 5)]) for k in key]
    return rows, key, colours


def check(pixcsv, picture, folder, name="t.pdf", options=(), filled=True, colours=()):
    """The chart of picture against pixcsv's table and key, colours the
    options for both; returns the layout and the chart's path, or None when
    both refuse the picture."""
    csv_path, key_path, pdf = (os.path.join(folder, n) for n in ("t.csv", "key.csv", name))
    csv_status = run(pixcsv, "-q", *colours, "--legend", key_path, "-o", csv_path, picture)
    chart_status = run(pixcsv, "-q", *colours, *options, "-o", pdf, picture)
    if csv_status[0] != 0:
        assert chart_status[0] != 0 and not os.path.exists(pdf), chart_status
        return None
    assert chart_status[0] == 0, chart_status
    checked = run("qpdf", "--check", pdf)
    assert checked[0] == 0, checked[1]
    rows, key, colours = read_table(csv_path, key_path)
    named = any(len(k) > 3 for k in key)
    layout = Layout(len(rows[0]), len(rows), len(key), "Letter" if "Letter" in options else "A4", named)
    words = words_by_page(pdf)
    assert len(words) == layout.pages, (len(words), layout.pages)
    images = rendered(pdf, 2, layout.chart_pages + 1, folder) if filled else [None] * layout.chart_pages
    for chart_page in range(layout.chart_pages):
        page_words = words[chart_page + 1]
        header = line_of(page_words, MARGIN, MARGIN + HEADER)
        check_chart_page(layout, chart_page, rows, colours, header, page_words, images[chart_page])
    check_key(words[layout.chart_pages + 1:], key, named, layout.width - MARGIN)
    return layout, pdf


def save(folder, name, indexes, palette):
    path = os.path.join(folder, name)
    Image.fromarray(palette[indexes].astype(np.uint8), "RGB").save(path)
    return path


def check_own_pictures(pixcsv, folder):
    rng = np.random.default_rng(25)
    palette = rng.integers(0, 256, size=(20000, 3))
    palette[:12000] = np.stack([np.arange(12000) % 256, np.arange(12000) // 256, np.full(12000, 7)], -1)
    blocks = np.kron(rng.integers(0, 40, size=(30, 24)), np.ones((4, 4), dtype=np.int64))
    pages = save(folder, "pages.png", blocks[:120, :95], palette[12000:])

    # A4 and Letter: the same pages, the same texts on them.
    a4, a4_pdf = check(pixcsv, pages, folder, "схема.pdf")
    letter, letter_pdf = check(pixcsv, pages, folder, "letter.pdf", ("--paper", "Letter"))
    assert (a4.pages, a4.chart_pages) == (letter.pages, letter.chart_pages) == (11, 9)
    a4_words, letter_words = words_by_page(a4_pdf), words_by_page(letter_pdf)
    for page in range(a4.pages):
        assert sorted(w[4] for w in a4_words[page]) == sorted(w[4] for w in letter_words[page]), page + 1

    # Black and white: the numbers stay, no colour anywhere but the
    # overview's picture, cells white between their lines.
    plain, plain_pdf = check(pixcsv, pages, folder, "plain.pdf", ("--black-and-white",), filled=False)
    for page, image in enumerate(rendered(plain_pdf, 2, plain.pages, folder), start=2):
        assert (image.max(axis=2) == image.min(axis=2)).all(), page

    # The second page across starts at column 41: its bold lines stand
    # where the chart's own count reaches a multiple of ten.
    image = rendered(plain_pdf, 3, 3, folder, 300)[0].min(axis=2)
    scale = 300 / 25.4
    y = int((plain.top + 2.5 * plain.side) * scale)
    for boundary in range(41, 80):
        x = (plain.left + (boundary - 40) * plain.side) * scale
        darkest = image[y, int(x) - 3:int(x) + 4].min()
        assert (darkest < 60) == (boundary % 10 == 0), (boundary, darkest)

    # A palette's names in the key: Cyrillic, beyond the font's code page,
    # too long for the column, none.
    names = os.path.join(folder, "names.txt")
    with open(names, "w", encoding="utf-8") as out:
        out.write("#000000 Чорний №1\n#FFFFFF Crème brûlée\n#C8102E %s\n#3C783C\n" % ("Dark red " * 25).strip())
    assert check(pixcsv, pages, folder, "named.pdf", colours=("--palette", names))

    # Four and five digits: wider cells, fewer of them to a page.
    for name, count, size in (("four.png", 1500, (30, 60)), ("five.png", 10500, (100, 110))):
        indexes = np.arange(size[0] * size[1]).reshape(size) % count
        layout, _ = check(pixcsv, save(folder, name, indexes, palette), folder)
        assert layout.side == (5.5 if count < 10000 else 7.7), name


def main():
    pixcsv, paths = sys.argv[1], sys.argv[2:]
    counts = outcomes(lambda picture, folder: "checked" if check(pixcsv, picture, folder) else "refused", paths)
    own = outcome_in_folder(lambda folder: check_own_pictures(pixcsv, folder) or "own pictures checked", "own pictures")
    counts[own] = counts.get(own, 0) + 1
    return report(counts)


if __name__ == "__main__":
    sys.exit(main())
