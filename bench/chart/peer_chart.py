"""The peer: the same chart as pixcsv's, drawn the way a Python user would,
with Debian's python3-reportlab: numpy numbers the colours, the fills of a
page are grouped by colour (a path of row runs per colour), the numbers are
text in DejaVu Sans embedded as a subset, and the layout is pixcsv's: the
overview, pages of whole blocks of ten cells with their numbers on all four
sides, the key. Left out, as a few dozen operations a page: the map of
pages in the header and the centre marks.

    peer_chart.py INPUT.png OUTPUT.pdf"""
import os
import sys

import numpy as np
from reportlab.lib.utils import ImageReader
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas
from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "convert"))
from peer_convert import colour_values  # noqa: E402  the same reading of the picture

MM = 72 / 25.4
PAPER = (210, 297)
MARGIN, HEADER, COLUMN_BAND, ROW_BAND = 10, 10, 4, 7
KEY_ROW, KEY_GROUP = 5, 80
FONT = "DejaVuSans"


def cell_side(digits):
    return 4.4 if digits <= 3 else 5.5 if digits == 4 else 1.54 * digits


def white_digits(value):
    def linear(channel):
        c = channel / 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    luminance = 0.2126 * linear(value & 255) + 0.7152 * linear(value >> 8 & 255) + 0.0722 * linear(value >> 16 & 255)
    return (luminance + 0.05) ** 2 < 1.05 * 0.05


def rgb(value):
    return (value & 255) / 255, (value >> 8 & 255) / 255, (value >> 16 & 255) / 255


def main():
    source, target = sys.argv[1:3]
    values = colour_values(source)
    colours, inverse, counts = np.unique(values, return_inverse=True, return_counts=True)
    numbers = inverse.reshape(values.shape) + 1
    rows, columns = numbers.shape
    digits = len(str(len(colours)))
    side = cell_side(digits)
    size = min(2.2, (side - 0.8) / (digits * 1303 / 2048))
    # Whole blocks of ten cells that fit A4 and Letter alike.
    page_columns = max(10, int((210 - 2 * MARGIN - 2 * ROW_BAND) / side + 1e-9) // 10 * 10)
    page_rows = max(10, int((279.4 - 2 * MARGIN - HEADER - 2 * COLUMN_BAND) / side + 1e-9) // 10 * 10)
    across, down = -(-columns // page_columns), -(-rows // page_rows)
    key_rows = int((279.4 - 2 * MARGIN - HEADER - KEY_ROW) / KEY_ROW)
    key_pages = -(-len(colours) // (2 * key_rows))
    pages = 1 + across * down + key_pages
    values_of = [0] + colours.tolist()
    white = [False] + [white_digits(v) for v in values_of[1:]]
    labels = [""] + [str(n) for n in range(1, len(colours) + 1)]

    pdfmetrics.registerFont(TTFont(FONT, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"))
    cap = pdfmetrics.getFont(FONT).face.capHeight / 1000
    widths = [0] + [pdfmetrics.stringWidth(label, FONT, size) for label in labels[1:]]
    pdf = canvas.Canvas(target, pagesize=(PAPER[0] * MM, PAPER[1] * MM), pageCompression=1, invariant=1)

    def up(y):
        return PAPER[1] - y

    def header(text):
        pdf.setFillGray(0)
        pdf.setFont(FONT, 3.2)
        pdf.drawString(MARGIN, up(MARGIN + 6), text)

    # The overview: texts, the scale bar, the picture with its pages.
    pdf.scale(MM, MM)
    pdf.setFont(FONT, 5)
    pdf.drawString(MARGIN, up(MARGIN + 5.5), "Схема для друку")
    pdf.setFont(FONT, 3.2)
    pdf.drawString(MARGIN, up(MARGIN + 12), "Розмір у клітинках: %d на %d · кольорів: %d · сторінок: %d"
                   % (columns, rows, len(colours), pages))
    pdf.setLineWidth(0.3)
    pdf.line(MARGIN, up(MARGIN + 27), MARGIN + 50, up(MARGIN + 27))
    cell = min((PAPER[0] - 2 * MARGIN) / columns, (PAPER[1] - 2 * MARGIN - 36) / rows)
    picture = Image.fromarray(np.stack([values & 255, values >> 8 & 255, values >> 16 & 255], -1).astype(np.uint8))
    pdf.drawImage(ImageReader(picture), MARGIN, up(MARGIN + 36 + rows * cell), columns * cell, rows * cell)
    pdf.showPage()

    left, top = MARGIN + ROW_BAND + (PAPER[0] - 2 * MARGIN - 2 * ROW_BAND - min(columns, page_columns) * side) / 2, \
        MARGIN + HEADER + COLUMN_BAND
    for page in range(across * down):
        pdf.scale(MM, MM)
        c0, r0 = page % across * page_columns, page // across * page_rows
        block = numbers[r0:r0 + page_rows, c0:c0 + page_columns]
        height, width = block.shape
        header("Сторінка %d з %d · стовпці %d–%d · рядки %d–%d" % (page + 2, pages, c0 + 1, c0 + width, r0 + 1,
                                                                 r0 + height))
        runs = {}
        for y, row in enumerate(block.tolist()):
            x = 0
            while x < width:
                end = x + 1
                while end < width and row[end] == row[x]:
                    end += 1
                runs.setdefault(row[x], []).append((x, y, end - x))
                x = end
        for number in sorted(runs):
            pdf.setFillColorRGB(*rgb(values_of[number]))
            path = pdf.beginPath()
            for x, y, count in runs[number]:
                path.rect(left + x * side, up(top + (y + 1) * side), count * side, side)
            pdf.drawPath(path, stroke=0, fill=1)
        for bold in (False, True):
            pdf.setLineWidth(0.35 if bold else 0.1)
            pdf.setStrokeGray(0 if bold else 0.55)
            path = pdf.beginPath()
            for x in range(1, width):
                if ((c0 + x) % 10 == 0) == bold:
                    path.moveTo(left + x * side, up(top))
                    path.lineTo(left + x * side, up(top + height * side))
            for y in range(1, height):
                if ((r0 + y) % 10 == 0) == bold:
                    path.moveTo(left, up(top + y * side))
                    path.lineTo(left + width * side, up(top + y * side))
            pdf.drawPath(path, stroke=1, fill=0)
        pdf.setLineWidth(0.5)
        pdf.rect(left, up(top + height * side), width * side, height * side, stroke=1, fill=0)
        text = pdf.beginText()
        text.setFont(FONT, size)
        baseline = (side + cap * size) / 2
        for colour in (False, True):
            text.setFillGray(1 if colour else 0)
            for y, row in enumerate(block.tolist()):
                for x, number in enumerate(row):
                    if white[number] == colour:
                        text.setTextOrigin(left + x * side + (side - widths[number]) / 2, up(top + y * side + baseline))
                        text.textOut(labels[number])
        pdf.drawText(text)
        edge = pdf.beginText()
        edge.setFont(FONT, 1.6)
        for x in range(width):
            if (c0 + x + 1) % 10 == 0 or x == 0:
                label = str(c0 + x + 1)
                middle = left + (x + 0.5) * side - pdfmetrics.stringWidth(label, FONT, 1.6) / 2
                for y in (top - 1.6, top + height * side + 1.6 + cap * 1.6):
                    edge.setTextOrigin(middle, up(y))
                    edge.textOut(label)
        for y in range(height):
            if (r0 + y + 1) % 10 == 0 or y == 0:
                label = str(r0 + y + 1)
                for x in (left - 1.6 - pdfmetrics.stringWidth(label, FONT, 1.6), left + width * side + 1.6):
                    edge.setTextOrigin(x, up(top + (y + 0.5) * side + cap * 0.8))
                    edge.textOut(label)
        pdf.drawText(edge)
        pdf.showPage()

    for page in range(key_pages):
        pdf.scale(MM, MM)
        first = page * 2 * key_rows
        last = min(len(colours), first + 2 * key_rows)
        header("Сторінка %d з %d · кольори %d–%d" % (2 + across * down + page, pages, first + 1, last))
        pdf.setFont(FONT, 2.8)
        for i in range(last - first):
            number = first + i + 1
            x0 = MARGIN + i // key_rows * KEY_GROUP
            y = up(MARGIN + HEADER + (i % key_rows + 1) * KEY_ROW + 3.6)
            pdf.setFillGray(0)
            pdf.drawRightString(x0 + 12, y, str(number))
            pdf.drawString(x0 + 29, y, "#%02X%02X%02X" % tuple(round(c * 255) for c in rgb(values_of[number])))
            pdf.drawRightString(x0 + 72, y, str(counts[number - 1]))
            pdf.setFillColorRGB(*rgb(values_of[number]))
            pdf.rect(x0 + 15, y - 0.8, 10, 3.6, stroke=1, fill=1)
        pdf.showPage()
    pdf.save()


if __name__ == "__main__":
    main()
