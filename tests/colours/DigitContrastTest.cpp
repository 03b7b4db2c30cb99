// The digits' colour on a filled cell, the rule every filling writer
// shares.

#include "colours/DigitContrast.h"

#include <gtest/gtest.h>

namespace pix {
namespace {

// Pinned where the two contrast ratios cross: grey 117 is just darker than
// the luminance at which black and white digits contrast alike, grey 118
// just lighter, and red 120 with green 122 and red 32 with green 136 lie
// closer still (a luminance of 0.17912 and 0.17915 about the crossing at
// 0.179129).
TEST(DigitContrast, WhiteOrBlackWhicheverContrastsMore)
{
    for (const int32_t dark : {0x000000, 0x757575, 0x007A78, 0xFF0000, 0x800080})
        EXPECT_EQ(DigitColourOn(dark), TDigitColour::White) << std::hex << dark;
    for (const int32_t light : {0xFFFFFF, 0x767676, 0x008820, 0x0000FF, 0x00FF00, 0xFFFF00})
        EXPECT_EQ(DigitColourOn(light), TDigitColour::Black) << std::hex << light;
}

} // namespace
} // namespace pix
