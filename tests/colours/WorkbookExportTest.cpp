// The workbook writer's own rules: what it refuses before writing. What
// the workbook holds is read back by an independent reader in
// tests/workbook; the digits' colour is tests/colours/DigitContrastTest.cpp's.

#include "colours/WorkbookExport.h"
#include "tests/colours/ColourPicture.h"

#include <gtest/gtest.h>

#include <string>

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

} // namespace
} // namespace pix
