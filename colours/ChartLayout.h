#pragma once

// Where everything of a printable chart goes, without drawing anything:
//
//   page 1           the overview: the picture with the grid of pages
//   chart pages      cells of PageColumns() x PageRows(), whole blocks of
//                    ten, left to right then top to bottom
//   key pages        a row per colour, KeyRowsPerPage() to a page, in two
//                    groups side by side, or in one whose rows hold the
//                    colours' names where they have names
//
// Lengths are millimetres, measured from the top-left corner of the paper
// (the drawing turns them into the file's units), so that a chart printed
// at 100 % has the sizes written here. Cells are counted from 0 at the
// chart's top-left cell; what the reader sees is numbered from 1.

#include <cstdint>

namespace pix {

enum class TPaper { A4, Letter };

struct TPaperSize {
    double Width;
    double Height;
};

TPaperSize PaperSizeOf(TPaper paper);

// Cells from First on, Count of them.
struct TCellSpan {
    int First;
    int Count;

    int End() const { return First + Count; }
};

struct TPoint {
    double X;
    double Y;
};

// The page margin, all round, and the fixed bands inside it.
inline constexpr double kPageMargin = 10;
// The page's header: its text on the left, the map of pages on the right.
inline constexpr double kHeaderHeight = 10;
inline constexpr double kMapWidth = 40;
inline constexpr double kMapHeight = 8;
// Bands beside the grid for the column numbers (above and below) and the
// row numbers (left and right), wide enough for five digits: a chart of at
// most 1,000 pages has fewer than 100,000 rows or columns.
inline constexpr double kColumnBand = 4;
inline constexpr double kRowBand = 7;
// The key: rows of this height, groups of columns this wide.
inline constexpr double kKeyRowHeight = 5;
inline constexpr double kKeyGroupWidth = 80;
// The overview's texts above its picture.
inline constexpr double kOverviewTextHeight = 36;
inline constexpr double kScaleBarLength = 50;

class TChartLayout {
public:
    TChartLayout(int columns, int rows, int32_t colourCount, bool namedColours, TPaper paper);

    TPaperSize Paper() const { return fPaper; }
    int Columns() const { return fColumns; }
    int Rows() const { return fRows; }
    int32_t ColourCount() const { return fColourCount; }

    // The side of a cell, wide enough for the widest number.
    double CellSide() const { return fCellSide; }
    // The height of the numbers' font: the widest number fits its cell.
    double NumberSize() const { return fNumberSize; }

    // The cells of a full chart page, alike on A4 and Letter, so that both
    // split the picture into the same pages.
    int PageColumns() const { return fPageColumns; }
    int PageRows() const { return fPageRows; }
    int64_t PagesAcross() const { return fPagesAcross; }
    int64_t PagesDown() const { return fPagesDown; }
    int64_t ChartPages() const { return fPagesAcross * fPagesDown; }
    int KeyRowsPerGroup() const { return fKeyRowsPerGroup; }
    int KeyGroups() const { return fKeyGroups; }
    int KeyRowsPerPage() const { return fKeyRowsPerGroup * fKeyGroups; }
    int64_t KeyPages() const;
    // The overview, the chart pages and the key pages.
    int64_t PageCount() const { return 1 + ChartPages() + KeyPages(); }

    // The page number, from 1, of a chart page or a key page (from 0).
    int64_t ChartPageNumber(int64_t chartPage) const { return 2 + chartPage; }
    int64_t KeyPageNumber(int64_t keyPage) const { return 2 + ChartPages() + keyPage; }

    // The columns and rows of a chart page (from 0).
    TCellSpan PageColumnSpan(int64_t chartPage) const;
    TCellSpan PageRowSpan(int64_t chartPage) const;
    // The top-left corner of the grid, the same on every chart page.
    TPoint GridOrigin() const { return fGridOrigin; }

    // The colours (from 0) of a key page.
    TCellSpan KeyColourSpan(int64_t keyPage) const;

    // The overview's picture: its top-left corner and the side of a cell.
    TPoint OverviewOrigin() const { return fOverviewOrigin; }
    double OverviewCellSide() const { return fOverviewCellSide; }

    // The line before cell boundary (0 to the cell count) is bold every ten
    // cells from the chart's origin, so that the count runs on across
    // pages; the chart's last boundary closes it.
    static bool IsBoldLine(int boundary, int cells) { return boundary % 10 == 0 || boundary == cells; }
    // Cells whose number is written beside the grid: every tenth, and the
    // first of each page.
    static bool IsLabelled(int cell, int pageFirst) { return (cell + 1) % 10 == 0 || cell == pageFirst; }
    // Where the middle column and row lie, in cells from the origin: on a
    // boundary for an even count, in a cell's middle for an odd one.
    double MiddleColumn() const { return fColumns / 2.0; }
    double MiddleRow() const { return fRows / 2.0; }

private:
    TPaperSize fPaper;
    int fColumns;
    int fRows;
    int32_t fColourCount;
    double fCellSide;
    double fNumberSize;
    int fPageColumns;
    int fPageRows;
    int64_t fPagesAcross;
    int64_t fPagesDown;
    int fKeyGroups;
    int fKeyRowsPerGroup;
    TPoint fGridOrigin;
    TPoint fOverviewOrigin;
    double fOverviewCellSide;
};

} // namespace pix
