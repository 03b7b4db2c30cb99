// The chart writer's own rules: the page limit at its edge, pages that fit
// both papers, progress and cancel between pages, and failures inside the
// PDF library's writing coming out as they went in. What a chart holds is
// read back by independent readers in read_back.py.

#include "colours/ChartExport.h"
#include "colours/ColorTable.h"
#include "colours/CsvExport.h"
#include "colours/NumberedTable.h"
#include "colours/PdfDocument.h"
#include "graphics/PngGraphic.h"
#include "platform/InOutError.h"
#include "platform/OutputFile.h"
#include "tests/colours/ColourPicture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

namespace pix {
namespace {

using testing::CyclingPicture;

std::string LimitMessage(int width, int height, int colours)
{
    return testing::LimitMessage<EChartLimit>(TChartTableWriter(), width, height, colours);
}

// 80 x 24950 cells are 2 x 499 pages of 40 x 50; with the overview and a
// key page of up to 96 colours, 1,000 pages. A 97th colour needs a second
// key page; a column more, a third column of pages.
TEST(ChartLimits, PagesBeyondTheLimitAreCountedAndTheEdgeFits)
{
    EXPECT_EQ(LimitMessage(80, 24950, 96), "");
    EXPECT_EQ(LimitMessage(80, 24950, 97), "A chart holds at most 1000 pages; the picture needs 1001");
    EXPECT_EQ(LimitMessage(81, 24950, 1), "A chart holds at most 1000 pages; the picture needs 1499");
}

// Whole blocks of ten inside the margins of both papers, for every width of
// number, and one block more would leave one of them.
TEST(ChartLayout, PagesHoldWholeBlocksThatFitBothPapers)
{
    for (const int32_t colours : {9, 99, 999, 9999, 99999, 999999}) {
        SCOPED_TRACE(colours);
        const TChartLayout a4(100000, 100000, colours, false, TPaper::A4);
        const TChartLayout letter(100000, 100000, colours, false, TPaper::Letter);
        EXPECT_EQ(a4.PageColumns(), letter.PageColumns());
        EXPECT_EQ(a4.PageRows(), letter.PageRows());
        EXPECT_EQ(a4.PageColumns() % 10, 0);
        EXPECT_EQ(a4.PageRows() % 10, 0);
        bool widerFitsBoth = true;
        bool tallerFitsBoth = true;
        for (const TChartLayout* layout : {&a4, &letter}) {
            const TPaperSize paper = layout->Paper();
            const double side = layout->CellSide();
            const TPoint origin = layout->GridOrigin();
            EXPECT_GE(origin.X - kRowBand, kPageMargin - 1e-9);
            EXPECT_LE(origin.X + layout->PageColumns() * side + kRowBand, paper.Width - kPageMargin + 1e-9);
            EXPECT_LE(origin.Y + layout->PageRows() * side + kColumnBand, paper.Height - kPageMargin + 1e-9);
            widerFitsBoth = widerFitsBoth
                && (layout->PageColumns() + 10) * side <= paper.Width - 2 * (kPageMargin + kRowBand) + 1e-9;
            tallerFitsBoth = tallerFitsBoth
                && origin.Y + (layout->PageRows() + 10) * side + kColumnBand <= paper.Height - kPageMargin + 1e-9;
        }
        EXPECT_FALSE(widerFitsBoth);
        EXPECT_FALSE(tallerFitsBoth);
    }
}

class ChartWriteTest : public testing::TFolderTest {
protected:
    ChartWriteTest()
        : TFolderTest("pix-chart")
    {
    }
};

// 100 x 100 cells are 3 x 2 pages of up to 40 x 50: progress comes after
// each page with the cells done, and a cancel stops before the next page.
TEST_F(ChartWriteTest, ProgressPerPageAndCancelBetweenPages)
{
    const TPNGGraphic bitmap = CyclingPicture(100, 100, 50);
    TColorTable colours;
    ASSERT_TRUE(NumberColours(bitmap, colours));
    const TNumberedTable table(bitmap, colours);
    std::vector<int64_t> reported;
    {
        TReplacementFile file(testing::Utf8(fFolder / "cat.pdf"));
        EXPECT_FALSE(TChartTableWriter().Write(table, file, [&](int64_t done, int64_t total) {
            EXPECT_EQ(total, 10000);
            reported.push_back(done);
            return reported.size() < 3;
        }));
    }
    EXPECT_EQ(reported, (std::vector<int64_t>{2000, 4000, 5000}));
    EXPECT_TRUE(testing::FolderEntries(fFolder).empty());
}

std::vector<uint8_t> ChartFont()
{
    const std::string bytes = testing::ReadFile(PIXELIZER_SOURCE_DIR "/colours/font/DejaVuSans-Chart.ttf");
    return {bytes.begin(), bytes.end()};
}

class TFailingSink : public TByteSink {
public:
    void Write(const char*, std::size_t) override { throw EInOutError(kDiskFull); }
};

class TCountingSink : public TByteSink {
public:
    void Write(const char*, std::size_t size) override { Bytes += size; }
    std::size_t Bytes = 0;
};

// Failures inside the library's writing come out of Save as they went in:
// the sink's, a painter's, and memory beyond the cap as std::bad_alloc.
TEST(PdfDocument, FailuresComeOutAsTheyWentIn)
{
    const std::vector<uint8_t> font = ChartFont();
    constexpr uint64_t kCap = 8 << 20;
    const auto blank = [](TPdfPage&) { return true; };

    EXPECT_THROW(TPdfDocument(font, "0", 4096), std::bad_alloc);

    {
        TPdfDocument document(font, "0", kCap);
        document.AddPaintedPage(100, 100, blank);
        TFailingSink sink;
        try {
            document.Save(sink);
            ADD_FAILURE() << "saved into a failing sink";
        } catch (const EInOutError& failure) {
            EXPECT_EQ(failure.ErrorCode, kDiskFull);
        }
    }
    {
        TPdfDocument document(font, "0", kCap);
        document.AddPaintedPage(100, 100, [](TPdfPage&) -> bool { throw std::runtime_error("painter"); });
        TCountingSink sink;
        EXPECT_THROW(document.Save(sink), std::runtime_error);
    }
    {
        TPdfDocument document(font, "0", kCap);
        const std::vector<uint8_t> pixels(3 * 2000 * 2000);
        EXPECT_THROW(document.AddPage(100, 100, [&](TPdfPage& page) { page.Image({2000, 2000, pixels}, 0, 0, 1, 1); }),
                     std::bad_alloc);
    }
    {
        TPdfDocument document(font, "0", kCap);
        document.AddPaintedPage(100, 100, blank);
        TCountingSink sink;
        EXPECT_TRUE(document.Save(sink));
        EXPECT_GT(sink.Bytes, 0u);
        EXPECT_LE(document.PeakAllocation(), kCap);
    }
}

} // namespace
} // namespace pix
