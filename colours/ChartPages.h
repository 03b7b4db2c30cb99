#pragma once

#include "colours/ChartLayout.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pix {

class TNumberedTable;
class TPdfDocument;
class TPdfPage;

// Draws the pages of a chart where its layout puts them: the overview, a
// chart page of numbered cells, a key page. Texts are Ukrainian.
class TChartPainter {
public:
    TChartPainter(const TNumberedTable& table, const TChartLayout& layout, const TPdfDocument& document,
                  bool blackAndWhite);

    // Every character the pages of table's chart may show, for the
    // document's font.
    static std::string Characters(const TNumberedTable& table);

    void DrawOverview(TPdfPage& page) const;
    void DrawChartPage(TPdfPage& page, int64_t chartPage) const;
    void DrawKeyPage(TPdfPage& page, int64_t keyPage) const;

private:
    // y measured from the paper's top, as the layout does, in the page's
    // units, which run upwards.
    double Up(double y) const { return fLayout.Paper().Height - y; }
    // Where a chart page's grid lies, in the layout's measures, and the side
    // of its cells.
    struct TGridBox {
        double Left;
        double Top;
        double Right;
        double Bottom;
        double Side;
    };
    TGridBox GridBox(TCellSpan columns, TCellSpan rows) const;
    void DrawHeader(TPdfPage& page, const std::string& text) const;
    void DrawPageMap(TPdfPage& page, int64_t chartPage) const;
    void DrawFills(TPdfPage& page, TCellSpan columns, TCellSpan rows, const std::vector<int32_t>& numbers) const;
    void DrawGrid(TPdfPage& page, TCellSpan columns, TCellSpan rows) const;
    void DrawNumbers(TPdfPage& page, TCellSpan columns, TCellSpan rows, const std::vector<int32_t>& numbers) const;
    void DrawEdgeNumbers(TPdfPage& page, TCellSpan columns, TCellSpan rows) const;
    void DrawCentreMarks(TPdfPage& page, TCellSpan columns, TCellSpan rows) const;
    double NumberWidth(const char* digits, std::size_t count, double size) const;
    // A colour's name as it fits width: cut short with an ellipsis.
    std::string FittedName(const std::string& name, double width) const;

    const TNumberedTable& fTable;
    const TChartLayout& fLayout;
    const TPdfDocument& fDocument;
    bool fBlackAndWhite;
    // Per colour number, at index number - 1: white digits on its fill.
    std::vector<bool> fWhiteDigits;
    // The width of each digit in the font at size 1, and of its capitals.
    double fDigitWidths[10];
    double fCapHeight;
};

} // namespace pix
