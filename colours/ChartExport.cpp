#include "colours/ChartExport.h"

#include "colours/ChartFont.h"
#include "colours/ChartPages.h"
#include "colours/NumberedTable.h"
#include "colours/PdfDocument.h"
#include "platform/AvailableMemory.h"
#include "platform/OutputFile.h"

#include <new>
#include <string>

namespace pix {

namespace {

// What the PDF library may hold: the overview's picture (three bytes a
// cell, and as much again while it is compressed), every page's objects,
// and the font and one page's drawing (at most 2,000 cells of about 80
// bytes) within the fixed part.
constexpr uint64_t kLibraryBytesPerCell = 6;
constexpr uint64_t kLibraryBytesPerPage = 16 << 10;
constexpr uint64_t kLibraryFixedBytes = 32 << 20;

TChartLayout LayoutOf(const TNumberedTable& table, TPaper paper)
{
    return TChartLayout(table.Width(), table.Height(), table.ColourCount(), table.Named(), paper);
}

uint64_t LibraryCap(const TChartLayout& layout)
{
    const uint64_t cells = static_cast<uint64_t>(layout.Columns()) * static_cast<uint64_t>(layout.Rows());
    return kLibraryFixedBytes + cells * kLibraryBytesPerCell
        + static_cast<uint64_t>(layout.PageCount()) * kLibraryBytesPerPage;
}

} // namespace

TChartTableWriter::TChartTableWriter(TChartOptions options)
    : fOptions(options)
{
}

void TChartTableWriter::CheckLimits(const TNumberedTable& table) const
{
    const TChartLayout layout = LayoutOf(table, fOptions.Paper);
    if (layout.PageCount() > kChartPageLimit)
        throw EChartLimit("A chart holds at most " + std::to_string(kChartPageLimit) + " pages; the picture needs "
                          + std::to_string(layout.PageCount()));
    if (!MemoryCanHold(LibraryCap(layout)))
        throw std::bad_alloc();
}

bool TChartTableWriter::Write(const TNumberedTable& table, TReplacementFile& file,
                              const TExportProgress& progress) const
{
    const TChartLayout layout = LayoutOf(table, fOptions.Paper);
    TPdfDocument document(ChartFontFile(), TChartPainter::Characters(table), LibraryCap(layout));
    const TChartPainter painter(table, layout, document, fOptions.BlackAndWhite);
    table.PixelCounts(); // counted now rather than in the middle of the writing

    const TPaperSize paper = layout.Paper();
    document.AddPage(paper.Width, paper.Height, [&](TPdfPage& page) { painter.DrawOverview(page); });
    // Chart pages and key pages are drawn as the file is written, each
    // reporting the cells done so far.
    const int64_t total = int64_t{table.Width()} * table.Height();
    int64_t done = 0;
    for (int64_t chartPage = 0; chartPage < layout.ChartPages(); ++chartPage) {
        done += int64_t{layout.PageColumnSpan(chartPage).Count} * layout.PageRowSpan(chartPage).Count;
        document.AddPaintedPage(paper.Width, paper.Height,
                                [&painter, &progress, chartPage, done, total](TPdfPage& page) {
                                    painter.DrawChartPage(page, chartPage);
                                    return !progress || progress(done, total);
                                });
    }
    for (int64_t keyPage = 0; keyPage < layout.KeyPages(); ++keyPage)
        document.AddPaintedPage(paper.Width, paper.Height, [&painter, &progress, keyPage, total](TPdfPage& page) {
            painter.DrawKeyPage(page, keyPage);
            return !progress || progress(total, total);
        });
    return document.Save(file);
}

} // namespace pix
