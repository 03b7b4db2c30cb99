#include "colours/ChartLayout.h"

#include "colours/DecimalText.h"

#include <algorithm>
#include <cmath>

namespace pix {

namespace {

// Fitting whole cells is counted in micrometres, so that a page whose width
// is exactly forty cells holds forty: 176 / 4.4 is a hair below 40 in
// binary fractions.
constexpr int64_t kMicrometres = 1000;

int64_t Micrometres(double millimetres)
{
    return std::llround(millimetres * kMicrometres);
}

// The side of a cell for numbers of this many digits: room for up to three
// digits, then a step per digit, so that the numbers' font stays about
// 5.5 points.
double CellSideFor(int digits)
{
    if (digits <= 3)
        return 4.4;
    if (digits == 4)
        return 5.5;
    return 1.54 * digits;
}

// A digit of the chart's font is this wide, in its font size; the numbers
// keep this much room to either side, and stay below the largest size.
constexpr double kDigitAdvance = 1303.0 / 2048.0;
constexpr double kNumberPadding = 0.4;
constexpr double kLargestNumberSize = 2.2;

// Whole blocks of ten cells in a length, at least one block.
int WholeBlocks(double length, double cellSide)
{
    const int64_t cells = Micrometres(length) / Micrometres(cellSide);
    return static_cast<int>(std::max<int64_t>(10, cells / 10 * 10));
}

double GridWidth(TPaperSize paper)
{
    return paper.Width - 2 * kPageMargin - 2 * kRowBand;
}

double GridHeight(TPaperSize paper)
{
    return paper.Height - 2 * kPageMargin - kHeaderHeight - 2 * kColumnBand;
}

double KeyHeight(TPaperSize paper)
{
    return paper.Height - 2 * kPageMargin - kHeaderHeight - kKeyRowHeight;
}

int64_t DividedRoundingUp(int64_t count, int64_t per)
{
    return (count + per - 1) / per;
}

} // namespace

TPaperSize PaperSizeOf(TPaper paper)
{
    return paper == TPaper::Letter ? TPaperSize{215.9, 279.4} : TPaperSize{210, 297};
}

TChartLayout::TChartLayout(int columns, int rows, int32_t colourCount, bool namedColours, TPaper paper)
    : fPaper(PaperSizeOf(paper))
    , fColumns(columns)
    , fRows(rows)
    , fColourCount(colourCount)
    , fKeyGroups(namedColours ? 1 : 2)
{
    const int digits = DecimalDigits(colourCount);
    fCellSide = CellSideFor(digits);
    fNumberSize = std::min(kLargestNumberSize, (fCellSide - 2 * kNumberPadding) / (digits * kDigitAdvance));

    // Both papers are fitted, whichever is chosen.
    const TPaperSize a4 = PaperSizeOf(TPaper::A4);
    const TPaperSize letter = PaperSizeOf(TPaper::Letter);
    fPageColumns = WholeBlocks(std::min(GridWidth(a4), GridWidth(letter)), fCellSide);
    fPageRows = WholeBlocks(std::min(GridHeight(a4), GridHeight(letter)), fCellSide);
    fPagesAcross = DividedRoundingUp(columns, fPageColumns);
    fPagesDown = DividedRoundingUp(rows, fPageRows);
    fKeyRowsPerGroup = static_cast<int>(std::min(KeyHeight(a4), KeyHeight(letter)) / kKeyRowHeight);

    // The grid centred across the paper, for the cells a page shows.
    const int shownColumns = std::min(columns, fPageColumns);
    fGridOrigin = {kPageMargin + kRowBand + (GridWidth(fPaper) - shownColumns * fCellSide) / 2,
                   kPageMargin + kHeaderHeight + kColumnBand};

    const double overviewWidth = fPaper.Width - 2 * kPageMargin;
    const double overviewHeight = fPaper.Height - 2 * kPageMargin - kOverviewTextHeight;
    fOverviewCellSide = std::min(overviewWidth / columns, overviewHeight / rows);
    fOverviewOrigin = {kPageMargin + (overviewWidth - columns * fOverviewCellSide) / 2,
                       kPageMargin + kOverviewTextHeight};
}

int64_t TChartLayout::KeyPages() const
{
    return DividedRoundingUp(fColourCount, KeyRowsPerPage());
}

TCellSpan TChartLayout::PageColumnSpan(int64_t chartPage) const
{
    const int first = static_cast<int>(chartPage % fPagesAcross) * fPageColumns;
    return {first, std::min(fPageColumns, fColumns - first)};
}

TCellSpan TChartLayout::PageRowSpan(int64_t chartPage) const
{
    const int first = static_cast<int>(chartPage / fPagesAcross) * fPageRows;
    return {first, std::min(fPageRows, fRows - first)};
}

TCellSpan TChartLayout::KeyColourSpan(int64_t keyPage) const
{
    const int first = static_cast<int>(keyPage) * KeyRowsPerPage();
    return {first, std::min(KeyRowsPerPage(), fColourCount - first)};
}

} // namespace pix
