// The workbook writer's own rules: what it refuses before writing, its
// progress and cancel through the package's assembly. What
// the workbook holds is read back by an independent reader in
// tests/workbook; the digits' colour is tests/colours/DigitContrastTest.cpp's.

#include "colours/ColorTable.h"
#include "colours/Numbering.h"
#include "colours/NumberedTable.h"
#include "colours/WorkbookExport.h"
#include "graphics/PngGraphic.h"
#include "platform/OutputFile.h"
#include "tests/colours/ColourPicture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace pix {
namespace {

std::string LimitMessage(int width, int height, int colours)
{
    return testing::LimitMessage<EWorkbookLimit>(TWorkbookTableWriter(), width, height, colours);
}

TEST(WorkbookLimits, EachLimitIsNamedAndItsEdgeFits)
{
    EXPECT_EQ(LimitMessage(16384, 1, 1), "");
    EXPECT_EQ(LimitMessage(16385, 1, 1), "A workbook holds at most 16384 columns; the picture is 16385 pixels wide");
    EXPECT_EQ(LimitMessage(1, 1048576, 1), "");
    EXPECT_EQ(LimitMessage(1, 1048577, 1), "A workbook holds at most 1048576 rows; the picture is 1048577 pixels high");
    EXPECT_EQ(LimitMessage(256, 250, 63998), "");
    EXPECT_EQ(LimitMessage(256, 250, 63999),
              "A workbook holds at most 63998 colours, one cell format each; the picture has 63999");
}

// The package is put together after the rows are written: its progress is
// the second half's, and a cancel there ends the save at once, leaving
// neither the workbook nor a scratch file behind.
TEST(WorkbookSave, ReportsAndCancelsWhileThePackageIsPutTogether)
{
    const testing::TTempFolder folder("pix-workbook-cancel");
    const TPNGGraphic bitmap = testing::CyclingPicture(300, 200, 500);
    TColorTable table;
    ASSERT_TRUE(NumberColours(bitmap, table));
    const TNumberedTable numbered(bitmap, table);
    constexpr int64_t kPixels = 300 * 200;

    std::vector<int64_t> done;
    {
        TReplacementFile file(testing::Utf8(folder / "whole.xlsx"));
        ASSERT_TRUE(TWorkbookTableWriter().Write(numbered, file, [&](int64_t pixels, int64_t total) {
            EXPECT_EQ(total, kPixels);
            done.push_back(pixels);
            return true;
        }));
        file.Commit();
    }
    EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
    EXPECT_GT(done.back(), kPixels / 2);
    EXPECT_LE(done.back(), kPixels);

    bool cancelled = false;
    int reportsAfterCancel = 0;
    {
        TReplacementFile file(testing::Utf8(folder / "cancelled.xlsx"));
        EXPECT_FALSE(TWorkbookTableWriter().Write(numbered, file, [&](int64_t pixels, int64_t) {
            reportsAfterCancel += cancelled;
            cancelled = cancelled || pixels > kPixels / 2;
            return !cancelled;
        }));
    }
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(reportsAfterCancel, 0) << "the library read on";
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        left.push_back(testing::Utf8(entry.path().filename()));
    EXPECT_EQ(left, std::vector<std::string>{"whole.xlsx"});
}

} // namespace
} // namespace pix
