/*
 * Draws each page of a printable chart onto PDF pages from a numbered table and a precomputed
 * layout. A TChartPainter is built once per export: it reads from the table which colours need
 * white digits, and from the document the digit widths and cap height; every drawing method then
 * reads only those and the layout. DrawOverview, DrawChartPage and DrawKeyPage each fill one whole
 * page and can be called in any order. Lengths are millimetres measured down from the paper's top,
 * handed to Up for the page's own coordinates.
 */
#include "colours/ChartPages.h"

#include "colours/DecimalText.h"
#include "colours/DigitContrast.h"
#include "colours/NumberedTable.h"
#include "colours/PdfDocument.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string_view>

namespace pix {

namespace {

// The texts of the pages; "{}" stands for a number.
constexpr std::string_view kTitle = "Схема для друку";
constexpr std::string_view kSizeLine = "Розмір у клітинках: {} на {} · кольорів: {} · сторінок: {}";
constexpr std::string_view kChartIsOn = "Схема: ";
constexpr std::string_view kKeyIsOn = " · ключ кольорів: ";
constexpr std::string_view kOnePage = "сторінка {}";
constexpr std::string_view kPageRange = "сторінки {}–{}";
constexpr std::string_view kPrintAt = "Друкуйте в масштабі 100 %, без припасування до розміру сторінки. "
                                      "Ця лінія завдовжки 50 мм:";
constexpr std::string_view kScaleBarLabel = "50 мм";
constexpr std::string_view kChartHeader = "Сторінка {} з {} · стовпці {}–{} · рядки {}–{}";
constexpr std::string_view kKeyHeader = "Сторінка {} з {} · кольори {}–{}";
constexpr std::string_view kKeyHeadings[] = {"Номер", "Колір", "RGB", "Пікселів"};
constexpr std::string_view kNameHeading = "Назва";
constexpr std::string_view kEllipsis = "…";
// What numbers are made of besides the texts: digits and "#RRGGBB".
constexpr std::string_view kNumberCharacters = "0123456789#ABCDEF";

// Text heights, in millimetres: the title, a page's header and the
// overview's lines, the key, the numbers beside the grid.
constexpr double kTitleSize = 5;
constexpr double kHeaderSize = 3.2;
constexpr double kKeySize = 2.8;
constexpr double kEdgeNumberSize = 1.6;
// Numbers beside the grid keep this gap to it; the centre marks, this
// deep and this wide, stand in the gap.
constexpr double kEdgeGap = 1.6;
constexpr double kMarkDepth = 1.3;
constexpr double kMarkHalfWidth = 0.9;
// Line widths and greys.
constexpr double kThinLine = 0.1;
constexpr double kBoldLine = 0.35;
constexpr double kBorderLine = 0.5;
constexpr double kThinGrey = 0.55;
// The overview's page numbers: at most this high, and left out below the
// smallest size that still reads.
constexpr double kLargestPageNumber = 4;
constexpr double kSmallestPageNumber = 0.8;

// Replaces each "{}" in turn with the next value. Once the values run out, the rest of the pattern
// is copied as it stands, and values beyond the last "{}" are dropped. For example, ("{}–{}", {3,
// 7}) gives "3–7".
std::string Filled(std::string_view pattern, std::initializer_list<int64_t> values)
{
    std::string text;
    const int64_t* value = values.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern.substr(i, 2) == "{}" && value != values.end()) {
            text += std::to_string(*value++);
            ++i;
        } else {
            text += pattern[i];
        }
    }
    return text;
}

// A single page reads as one page, a run as a range, e.g. (2, 2) or (2, 9).
std::string PagesText(int64_t first, int64_t last)
{
    return first == last ? Filled(kOnePage, {first}) : Filled(kPageRange, {first, last});
}

// Red is taken from the low byte, then green, then blue, the same order the overview's image uses.
// The eight-byte buffer holds '#', six hex digits and the terminator.
std::string HexColour(int32_t colourValue)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", static_cast<unsigned>(colourValue & 0xFF),
                  static_cast<unsigned>(colourValue >> 8 & 0xFF), static_cast<unsigned>(colourValue >> 16 & 0xFF));
    return text;
}

// A run of cells of one number in a row: filled as one rectangle.
struct TRun {
    // Fields are Number, the cell's colour number; Row, counted from the page's first row; First,
    // the column within the page; and Count, the run's length.
    int32_t Number;
    int Row;
    int First;
    int Count;
};

} // namespace

TChartPainter::TChartPainter(const TNumberedTable& table, const TChartLayout& layout, const TPdfDocument& document,
                             bool blackAndWhite)
    : fTable(table)
    , fLayout(layout)
    , fDocument(document)
    , fBlackAndWhite(blackAndWhite)
{
    // Indexed by number − 1 for numbers 1 to ColourCount. In black and white every entry stays
    // false, so all numbers are drawn dark on the unfilled cells.
    fWhiteDigits.resize(static_cast<std::size_t>(table.ColourCount()));
    for (int32_t number = 1; number <= table.ColourCount(); ++number)
        fWhiteDigits[static_cast<std::size_t>(number) - 1] =
            !blackAndWhite && DigitColourOn(table.ColourOf(number)) == TDigitColour::White;
    // Widths are measured at font size 1 and scaled by NumberWidth, so digits are never measured
    // again while the pages are drawn.
    for (int digit = 0; digit < 10; ++digit)
        fDigitWidths[digit] = document.TextWidth(std::string(1, static_cast<char>('0' + digit)), 1);
    fCapHeight = document.CapHeight(1);
}

// The characters the pages' texts may use, gathered from the text constants, the heading list and,
// for named palettes, whatever the font can show. Write passes them to the document before any
// page is drawn.
std::string TChartPainter::Characters(const TNumberedTable& table)
{
    std::string characters;
    for (const std::string_view text : {kTitle, kSizeLine, kChartIsOn, kKeyIsOn, kOnePage, kPageRange, kPrintAt,
                                        kScaleBarLabel, kChartHeader, kKeyHeader, kNumberCharacters})
        characters += text;
    for (const std::string_view heading : kKeyHeadings)
        characters += heading;
    // Names come from palette files: whatever the font shows, rather than
    // a pass over every name.
    if (table.Named())
        characters += std::string(kNameHeading) + ShowableCharacters();
    return characters;
}

// Only digit characters may be passed: each indexes fDigitWidths by its offset from '0'.
double TChartPainter::NumberWidth(const char* digits, std::size_t count, double size) const
{
    double width = 0;
    for (std::size_t i = 0; i < count; ++i)
        width += fDigitWidths[digits[i] - '0'];
    return width * size;
}

// Returns the name as the font shows it, or its longest start that fits with an ellipsis after it.
std::string TChartPainter::FittedName(const std::string& name, double width) const
{
    const std::string shown = ShowableText(name);
    if (fDocument.TextWidth(shown, kKeySize) <= width)
        return shown;
    // The longest start of the name, whole characters of it, that fits
    // with the ellipsis: widths grow with the length, so halving finds it.
    std::vector<std::size_t> ends;
    // ends[k] is the byte length of the first k + 1 whole UTF-8 characters: a cut is kept only
    // before a byte that is not a continuation byte (10xxxxxx), or at the end.
    for (std::size_t i = 1; i <= shown.size(); ++i)
        if (i == shown.size() || (static_cast<unsigned char>(shown[i]) & 0xC0) != 0x80)
            ends.push_back(i);
    // Invariant: the first fits characters plus the ellipsis fit (taken as true for zero), and the
    // first fails characters do not. For example, with five characters the first test is the first
    // two plus the ellipsis.
    std::size_t fits = 0;
    std::size_t fails = ends.size();
    while (fails - fits > 1) {
        const std::size_t middle = (fits + fails) / 2;
        if (fDocument.TextWidth(shown.substr(0, ends[middle - 1]) + std::string(kEllipsis), kKeySize) <= width)
            fits = middle;
        else
            fails = middle;
    }
    // When not even one character fits, only the ellipsis is returned.
    return shown.substr(0, fits == 0 ? 0 : ends[fits - 1]) + std::string(kEllipsis);
}

void TChartPainter::DrawHeader(TPdfPage& page, const std::string& text) const
{
    page.SetFillGrey(0);
    page.BeginText(kHeaderSize);
    // The header's baseline sits 6 mm below the top margin, inside the 10 mm header band.
    page.Text(kPageMargin, Up(kPageMargin + 6), text);
    page.EndText();
}

void TChartPainter::DrawOverview(TPdfPage& page) const
{
    const int columns = fLayout.Columns();
    const int rows = fLayout.Rows();
    const int64_t chartPages = fLayout.ChartPages();
    const int64_t lastPage = fLayout.PageCount();

    page.SetFillGrey(0);
    page.BeginText(kTitleSize);
    page.Text(kPageMargin, Up(kPageMargin + 5.5), kTitle);
    page.EndText();
    page.BeginText(kHeaderSize);
    // lastPage is the total page count, so the size line also gives the number of pages.
    page.Text(kPageMargin, Up(kPageMargin + 12), Filled(kSizeLine, {columns, rows, fLayout.ColourCount(), lastPage}));
    // Chart pages run from 2 to 1 + chartPages and key pages follow to the last page, matching
    // ChartPageNumber and KeyPageNumber.
    page.Text(kPageMargin, Up(kPageMargin + 17.5),
              std::string(kChartIsOn) + PagesText(2, 1 + chartPages) + std::string(kKeyIsOn)
                  + PagesText(2 + chartPages, lastPage));
    page.EndText();
    page.BeginText(kKeySize);
    page.Text(kPageMargin, Up(kPageMargin + 23), kPrintAt);
    page.Text(kPageMargin + kScaleBarLength + 2, Up(kPageMargin + 29.5), kScaleBarLabel);
    page.EndText();

    // The scale bar, ticked every centimetre, ends on the lines' centres.
    const double barY = Up(kPageMargin + 27);
    page.SetStrokeGrey(0);
    page.SetLineWidth(0.3);
    page.MoveTo(kPageMargin, barY);
    page.LineTo(kPageMargin + kScaleBarLength, barY);
    // Six ticks at every 10 mm. The two end ticks are 2.5 mm long and the four inner ones 1.5 mm.
    for (int tick = 0; tick <= 5; ++tick) {
        page.MoveTo(kPageMargin + 10 * tick, barY);
        page.LineTo(kPageMargin + 10 * tick, barY - (tick % 5 == 0 ? 2.5 : 1.5));
    }
    page.Stroke();

    // The picture, a pixel per cell.
    std::vector<uint8_t> pixels(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows) * 3);
    // One row buffer is reused for every row, so only the pixel buffer (three bytes a cell) grows
    // with the picture.
    std::vector<int32_t> numbers(static_cast<std::size_t>(columns));
    uint8_t* out = pixels.data();
    for (int y = 0; y < rows; ++y) {
        fTable.ReadNumbers(0, y, columns, numbers.data());
        for (const int32_t number : numbers) {
            // The bytes are written as red, green, blue from the low byte up, as in HexColour.
            const int32_t value = fTable.ColourOf(number);
            *out++ = static_cast<uint8_t>(value);
            *out++ = static_cast<uint8_t>(value >> 8);
            *out++ = static_cast<uint8_t>(value >> 16);
        }
    }
    const TPoint origin = fLayout.OverviewOrigin();
    const double side = fLayout.OverviewCellSide();
    const double width = columns * side;
    const double height = rows * side;
    page.Image({columns, rows, pixels}, origin.X, Up(origin.Y + height), width, height);

    // The pages over it: white lines under black ones, seen on any picture.
    for (const auto& [lineWidth, grey] : {std::pair{0.6, 1.0}, std::pair{0.25, 0.0}}) {
        page.SetLineWidth(lineWidth);
        page.SetStrokeGrey(grey);
        for (int64_t across = 1; across < fLayout.PagesAcross(); ++across) {
            // Boundaries lie at whole multiples of PageColumns() cells. The loop starts at 1, and
            // the outer edge comes from the rectangle below.
            const double x = origin.X + static_cast<double>(across * fLayout.PageColumns()) * side;
            page.MoveTo(x, Up(origin.Y));
            page.LineTo(x, Up(origin.Y + height));
        }
        for (int64_t down = 1; down < fLayout.PagesDown(); ++down) {
            const double y = origin.Y + static_cast<double>(down * fLayout.PageRows()) * side;
            page.MoveTo(origin.X, Up(y));
            page.LineTo(origin.X + width, Up(y));
        }
        page.Rectangle(origin.X, Up(origin.Y + height), width, height);
        page.Stroke();
    }

    // Each page's number on a white label in the middle of its part.
    for (int64_t chartPage = 0; chartPage < chartPages; ++chartPage) {
        const TCellSpan pageColumns = fLayout.PageColumnSpan(chartPage);
        const TCellSpan pageRows = fLayout.PageRowSpan(chartPage);
        const std::string number = std::to_string(fLayout.ChartPageNumber(chartPage));
        const double partWidth = pageColumns.Count * side;
        const double partHeight = pageRows.Count * side;
        // The largest size that keeps the number within 4 mm, 60 % of the part's height and 80 %
        // of its width. For example, a part 8 mm wide holding "12", with digits about 0.64 wide at
        // size 1, allows 8 × 0.8 / 1.27 ≈ 5, which is capped to 4.
        const double size = std::min({kLargestPageNumber, partHeight * 0.6,
                                      partWidth * 0.8 / NumberWidth(number.data(), number.size(), 1)});
        // Parts too small for a legible number get no label. The page stays findable through the
        // grid lines and the chart pages' maps.
        if (size < kSmallestPageNumber)
            continue;
        const double textWidth = NumberWidth(number.data(), number.size(), size);
        const double centreX = origin.X + (pageColumns.First + pageColumns.Count / 2.0) * side;
        const double centreY = origin.Y + (pageRows.First + pageRows.Count / 2.0) * side;
        const double pad = size * 0.2;
        page.SetFillGrey(1);
        // The white label spans the cap height plus 20 % of the size on every side, centred on the
        // part. The text baseline below it sits half a cap height under the centre, so the digits
        // are centred too.
        page.Rectangle(centreX - textWidth / 2 - pad, Up(centreY + fCapHeight * size / 2 + pad), textWidth + 2 * pad,
                       fCapHeight * size + 2 * pad);
        page.Fill();
        page.SetFillGrey(0);
        page.BeginText(size);
        page.Text(centreX - textWidth / 2, Up(centreY + fCapHeight * size / 2), number);
        page.EndText();
    }
}

void TChartPainter::DrawPageMap(TPdfPage& page, int64_t chartPage) const
{
    const int64_t across = fLayout.PagesAcross();
    const int64_t down = fLayout.PagesDown();
    // Cells of the map are at most 3 mm and shrink so that the whole map fits 40 × 8 mm. For
    // example, 3 across and 2 down give min(3, 13.3, 4) = 3.
    const double side =
        std::min({3.0, kMapWidth / static_cast<double>(across), kMapHeight / static_cast<double>(down)});
    // The map is right-aligned to the margin and centred in the header band: its top is 1 mm below
    // the margin.
    const double left = fLayout.Paper().Width - kPageMargin - static_cast<double>(across) * side;
    const double top = kPageMargin + (kHeaderHeight - kMapHeight) / 2;
    page.SetFillGrey(0.35);
    // The current page's square is darkened: its column is chartPage % across and its row
    // chartPage / across. The rectangle's lower edge is one row further down.
    page.Rectangle(left + static_cast<double>(chartPage % across) * side,
                   Up(top + static_cast<double>(chartPage / across + 1) * side), side, side);
    page.Fill();
    page.SetLineWidth(kThinLine);
    page.SetStrokeGrey(0.5);
    for (int64_t x = 0; x <= across; ++x) {
        page.MoveTo(left + static_cast<double>(x) * side, Up(top));
        page.LineTo(left + static_cast<double>(x) * side, Up(top + static_cast<double>(down) * side));
    }
    for (int64_t y = 0; y <= down; ++y) {
        page.MoveTo(left, Up(top + static_cast<double>(y) * side));
        page.LineTo(left + static_cast<double>(across) * side, Up(top + static_cast<double>(y) * side));
    }
    page.Stroke();
}

TChartPainter::TGridBox TChartPainter::GridBox(TCellSpan columns, TCellSpan rows) const
{
    const TPoint origin = fLayout.GridOrigin();
    const double side = fLayout.CellSide();
    // Every page's grid starts at the same origin, so a short last page ends early at the right or
    // bottom rather than being re-centred.
    return {origin.X, origin.Y, origin.X + columns.Count * side, origin.Y + rows.Count * side, side};
}

void TChartPainter::DrawFills(TPdfPage& page, TCellSpan columns, TCellSpan rows,
                              const std::vector<int32_t>& numbers) const
{
    // Runs of a row, gathered by colour: one colour change per colour.
    std::vector<TRun> runs;
    for (int row = 0; row < rows.Count; ++row) {
        const int32_t* cells = numbers.data() + static_cast<std::ptrdiff_t>(row) * columns.Count;
        for (int first = 0; first < columns.Count;) {
            int end = first + 1;
            while (end < columns.Count && cells[end] == cells[first])
                ++end;
            runs.push_back({cells[first], row, first, end - first});
            first = end;
        }
    }
    // The sort is stable so runs of one number keep their row order. Only the grouping by number
    // matters for the fills below.
    std::stable_sort(runs.begin(), runs.end(), [](const TRun& a, const TRun& b) { return a.Number < b.Number; });

    const TGridBox grid = GridBox(columns, rows);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        // A colour is set once per distinct number, and all its rectangles build one path that is
        // filled once at its last run.
        if (i == 0 || runs[i].Number != runs[i - 1].Number)
            page.SetFillColour(fTable.ColourOf(runs[i].Number));
        page.Rectangle(grid.Left + runs[i].First * grid.Side, Up(grid.Top + (runs[i].Row + 1) * grid.Side),
                       runs[i].Count * grid.Side, grid.Side);
        if (i + 1 == runs.size() || runs[i + 1].Number != runs[i].Number)
            page.Fill();
    }
}

void TChartPainter::DrawGrid(TPdfPage& page, TCellSpan columns, TCellSpan rows) const
{
    const TGridBox grid = GridBox(columns, rows);
    // Thin lines first, the bold ones over them; a page may have none of
    // either inside its border.
    for (const bool bold : {false, true}) {
        page.SetLineWidth(bold ? kBoldLine : kThinLine);
        page.SetStrokeGrey(bold ? 0 : kThinGrey);
        bool drawn = false;
        // Only inner boundaries are drawn here; the border follows. Boldness uses the chart-wide
        // index, so the count of ten runs on across pages.
        for (int column = columns.First + 1; column < columns.End(); ++column) {
            if (TChartLayout::IsBoldLine(column, fLayout.Columns()) != bold)
                continue;
            const double x = grid.Left + (column - columns.First) * grid.Side;
            page.MoveTo(x, Up(grid.Top));
            page.LineTo(x, Up(grid.Bottom));
            drawn = true;
        }
        for (int row = rows.First + 1; row < rows.End(); ++row) {
            if (TChartLayout::IsBoldLine(row, fLayout.Rows()) != bold)
                continue;
            const double y = grid.Top + (row - rows.First) * grid.Side;
            page.MoveTo(grid.Left, Up(y));
            page.LineTo(grid.Right, Up(y));
            drawn = true;
        }
        // A pass that added no line has nothing to stroke.
        if (drawn)
            page.Stroke();
    }
    // The border is stroked in black, the grey left by the bold pass, so that pass must stay last.
    page.SetLineWidth(kBorderLine);
    page.Rectangle(grid.Left, Up(grid.Bottom), grid.Right - grid.Left, grid.Bottom - grid.Top);
    page.Stroke();
}

void TChartPainter::DrawNumbers(TPdfPage& page, TCellSpan columns, TCellSpan rows,
                                const std::vector<int32_t>& numbers) const
{
    const TGridBox grid = GridBox(columns, rows);
    const double size = fLayout.NumberSize();
    // A baseline this far below the cell's top centres the digits' cap height in the cell.
    const double baseline = (grid.Side + fCapHeight * size) / 2;
    page.BeginText(size);
    // All dark numbers come first, then all white ones, so the fill changes only twice per page.
    for (const bool white : {false, true}) {
        page.SetFillGrey(white ? 1 : 0);
        for (int row = 0; row < rows.Count; ++row) {
            for (int column = 0; column < columns.Count; ++column) {
                const int32_t number = numbers[static_cast<std::size_t>(row) * columns.Count + column];
                // Numbers read from the table must be within 1 to ColourCount for this index.
                if (fWhiteDigits[static_cast<std::size_t>(number) - 1] != white)
                    continue;
                char text[16];
                char* const end = text + sizeof text - 1;
                *end = '\0';
                // FormatDecimal writes the digits back from end and returns the first. Sixteen
                // bytes are more than a 32-bit number needs.
                const char* digits = FormatDecimal(static_cast<uint32_t>(number), end);
                const double width = NumberWidth(digits, static_cast<std::size_t>(end - digits), size);
                page.Text(grid.Left + column * grid.Side + (grid.Side - width) / 2,
                          Up(grid.Top + row * grid.Side + baseline),
                          std::string_view(digits, static_cast<std::size_t>(end - digits)));
            }
        }
    }
    page.EndText();
}

void TChartPainter::DrawEdgeNumbers(TPdfPage& page, TCellSpan columns, TCellSpan rows) const
{
    const TGridBox grid = GridBox(columns, rows);
    const double capHeight = fCapHeight * kEdgeNumberSize;
    page.SetFillGrey(0);
    page.BeginText(kEdgeNumberSize);
    // Column numbers go above and below the grid, for every tenth column and the page's first.
    // Shown numbers count from 1.
    for (int column = columns.First; column < columns.End(); ++column) {
        if (!TChartLayout::IsLabelled(column, columns.First))
            continue;
        const std::string number = std::to_string(column + 1);
        const double x = grid.Left + (column - columns.First + 0.5) * grid.Side
            - NumberWidth(number.data(), number.size(), kEdgeNumberSize) / 2;
        // The top label's baseline is kEdgeGap above the grid. The bottom one is a further cap
        // height down, so its digits' tops keep the same gap below the grid.
        page.Text(x, Up(grid.Top - kEdgeGap), number);
        page.Text(x, Up(grid.Bottom + kEdgeGap + capHeight), number);
    }
    for (int row = rows.First; row < rows.End(); ++row) {
        if (!TChartLayout::IsLabelled(row, rows.First))
            continue;
        const std::string number = std::to_string(row + 1);
        const double y = Up(grid.Top + (row - rows.First + 0.5) * grid.Side + capHeight / 2);
        // Left labels are right-aligned to end kEdgeGap before the grid; right labels start
        // kEdgeGap after it.
        page.Text(grid.Left - kEdgeGap - NumberWidth(number.data(), number.size(), kEdgeNumberSize), y, number);
        page.Text(grid.Right + kEdgeGap, y, number);
    }
    page.EndText();
}

void TChartPainter::DrawCentreMarks(TPdfPage& page, TCellSpan columns, TCellSpan rows) const
{
    const TGridBox grid = GridBox(columns, rows);
    // A triangle pointing at the edge from outside; out is the way out.
    const auto mark = [&](double x, double y, double outX, double outY) {
        page.MoveTo(x, Up(y));
        // For out = (0, −1) at the top edge, the base corners are (x + 0.9, y − 1.3) and (x − 0.9,
        // y − 1.3): the triangle stands 1.3 mm deep in the 1.6 mm gap.
        page.LineTo(x + outX * kMarkDepth - outY * kMarkHalfWidth, Up(y + outY * kMarkDepth - outX * kMarkHalfWidth));
        page.LineTo(x + outX * kMarkDepth + outY * kMarkHalfWidth, Up(y + outY * kMarkDepth + outX * kMarkHalfWidth));
        page.ClosePath();
    };
    const double middleColumn = fLayout.MiddleColumn();
    const double middleRow = fLayout.MiddleRow();
    // The range is inclusive at both ends, so a middle that falls on a page boundary is marked on
    // both pages beside it.
    const bool marksColumn = middleColumn >= columns.First && middleColumn <= columns.End();
    const bool marksRow = middleRow >= rows.First && middleRow <= rows.End();
    if (!marksColumn && !marksRow)
        return;
    page.SetFillGrey(0);
    if (marksColumn) {
        const double x = grid.Left + (middleColumn - columns.First) * grid.Side;
        mark(x, grid.Top, 0, -1);
        mark(x, grid.Bottom, 0, 1);
    }
    if (marksRow) {
        const double y = grid.Top + (middleRow - rows.First) * grid.Side;
        mark(grid.Left, y, -1, 0);
        mark(grid.Right, y, 1, 0);
    }
    // All marks on the page are filled together in one path.
    page.Fill();
}

void TChartPainter::DrawChartPage(TPdfPage& page, int64_t chartPage) const
{
    const TCellSpan columns = fLayout.PageColumnSpan(chartPage);
    const TCellSpan rows = fLayout.PageRowSpan(chartPage);
    // The page's cells are read once, row by row, and shared by the fills and the numbers.
    std::vector<int32_t> numbers(static_cast<std::size_t>(columns.Count) * static_cast<std::size_t>(rows.Count));
    for (int row = 0; row < rows.Count; ++row)
        fTable.ReadNumbers(columns.First, rows.First + row, columns.Count,
                           numbers.data() + static_cast<std::ptrdiff_t>(row) * columns.Count);

    DrawHeader(page, Filled(kChartHeader, {fLayout.ChartPageNumber(chartPage), fLayout.PageCount(),
                                           columns.First + 1, columns.End(), rows.First + 1, rows.End()}));
    DrawPageMap(page, chartPage);
    // The order is the layering: fills under the grid, the grid under the numbers, then what lies
    // outside the grid.
    if (!fBlackAndWhite)
        DrawFills(page, columns, rows, numbers);
    DrawGrid(page, columns, rows);
    DrawNumbers(page, columns, rows, numbers);
    DrawEdgeNumbers(page, columns, rows);
    DrawCentreMarks(page, columns, rows);
}

void TChartPainter::DrawKeyPage(TPdfPage& page, int64_t keyPage) const
{
    const TCellSpan colours = fLayout.KeyColourSpan(keyPage);
    DrawHeader(page, Filled(kKeyHeader, {fLayout.KeyPageNumber(keyPage), fLayout.PageCount(), colours.First + 1,
                                         colours.End()}));
    // Counts are indexed by number − 1. Write has them counted before any page is drawn.
    const std::vector<int64_t>& pixels = fTable.PixelCounts();
    const double top = kPageMargin + kHeaderHeight;
    const double baseline = kKeyRowHeight * 0.72;
    // Only as many groups are given headings as this page's colours need. For example, 57 colours
    // with 50 rows to a group use two groups.
    const int groups = (colours.Count + fLayout.KeyRowsPerGroup() - 1) / fLayout.KeyRowsPerGroup();

    // Columns of a group, from its left: the number's right edge, the
    // swatch, the colour's text, the count's right edge.
    constexpr double kNumberRight = 12;
    constexpr double kSwatchLeft = 15;
    constexpr double kSwatchWidth = 10;
    constexpr double kColourLeft = 29;
    constexpr double kCountRight = 72;
    constexpr double kNameLeft = 77;
    // The name column runs from its start to the right margin: on A4, 210 − 20 − 77 = 113 mm.
    // Names are shown only for named palettes, whose key has one group.
    const double nameWidth = fLayout.Paper().Width - 2 * kPageMargin - kNameLeft;
    const auto rightAligned = [&](double right, double y, std::string_view text) {
        page.Text(right - fDocument.TextWidth(text, kKeySize), y, text);
    };

    page.SetFillGrey(0);
    page.BeginText(kKeySize);
    for (int group = 0; group < groups; ++group) {
        const double left = kPageMargin + group * kKeyGroupWidth;
        rightAligned(left + kNumberRight, Up(top + baseline), kKeyHeadings[0]);
        page.Text(left + kSwatchLeft, Up(top + baseline), kKeyHeadings[1]);
        page.Text(left + kColourLeft, Up(top + baseline), kKeyHeadings[2]);
        rightAligned(left + kCountRight, Up(top + baseline), kKeyHeadings[3]);
        if (fTable.Named())
            page.Text(left + kNameLeft, Up(top + baseline), kNameHeading);
    }
    for (int i = 0; i < colours.Count; ++i) {
        const int32_t number = colours.First + i + 1;
        // Colour i of the page goes to group i / KeyRowsPerGroup() and row i % KeyRowsPerGroup() +
        // 1, row 0 holding the headings. With 50 rows to a group, i = 57 gives group 1, row 8.
        const double left = kPageMargin + i / fLayout.KeyRowsPerGroup() * kKeyGroupWidth;
        const double y = Up(top + (i % fLayout.KeyRowsPerGroup() + 1) * kKeyRowHeight + baseline);
        rightAligned(left + kNumberRight, y, std::to_string(number));
        page.Text(left + kColourLeft, y, HexColour(fTable.ColourOf(number)));
        rightAligned(left + kCountRight, y, std::to_string(pixels[static_cast<std::size_t>(number) - 1]));
        if (const std::string& name = fTable.NameOf(number); !name.empty())
            page.Text(left + kNameLeft, y, FittedName(name, nameWidth));
    }
    page.EndText();

    page.SetLineWidth(0.2);
    page.SetStrokeGrey(0);
    for (int group = 0; group < groups; ++group) {
        const double left = kPageMargin + group * kKeyGroupWidth;
        page.MoveTo(left, Up(top + kKeyRowHeight));
        // The rule under the headings reaches the end of the name column when names are shown, and
        // otherwise the count column's right edge.
        page.LineTo(left + (fTable.Named() ? kNameLeft + nameWidth : kCountRight), Up(top + kKeyRowHeight));
    }
    page.Stroke();
    // Swatches: filled in colour, outlined so that white ones show.
    page.SetLineWidth(kThinLine);
    page.SetStrokeGrey(0.4);
    for (int i = 0; i < colours.Count; ++i) {
        const int32_t number = colours.First + i + 1;
        const double left = kPageMargin + i / fLayout.KeyRowsPerGroup() * kKeyGroupWidth + kSwatchLeft;
        const double rowTop = top + (i % fLayout.KeyRowsPerGroup() + 1) * kKeyRowHeight;
        // Swatches are 3.6 mm high, inset 0.7 mm from the top and bottom of their row.
        const double bottom = Up(rowTop + kKeyRowHeight - 0.7);
        if (!fBlackAndWhite) {
            page.SetFillColour(fTable.ColourOf(number));
            page.Rectangle(left, bottom, kSwatchWidth, kKeyRowHeight - 1.4);
            page.Fill();
        }
        // The rectangle is given again for the outline, which is the only part drawn in black and
        // white.
        page.Rectangle(left, bottom, kSwatchWidth, kKeyRowHeight - 1.4);
        page.Stroke();
    }
}

} // namespace pix
