#pragma once

#include "colours/ColorTable.h"
#include "colours/CsvExport.h"
#include "colours/NumberedTable.h"
#include "graphics/Bitmap32.h"
#include "graphics/PngGraphic.h"

#include <gtest/gtest.h>

#include <string>

namespace pix::testing {

// A picture of width x height whose pixel (x, y) has colour value
// valueAt(x, y), opaque.
template <class TValueAt>
TPNGGraphic PictureOf(int width, int height, TValueAt valueAt)
{
    TBitmap32 picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int32_t value = valueAt(x, y);
            uint8_t* pixel = picture.Row(y) + x * 4;
            pixel[kRed] = static_cast<uint8_t>(value);
            pixel[kGreen] = static_cast<uint8_t>(value >> 8);
            pixel[kBlue] = static_cast<uint8_t>(value >> 16);
            pixel[kAlpha] = 255;
        }
    TPNGGraphic bitmap;
    bitmap.AssignPicture32(picture);
    return bitmap;
}

// A picture of width x height whose pixel i has colour value i % colours.
inline TPNGGraphic CyclingPicture(int width, int height, int colours)
{
    return PictureOf(width, height, [=](int x, int y) { return (y * width + x) % colours; });
}

// The message a writer's CheckLimits gives, as an ELimit, for a cycling
// picture; empty when the picture fits.
template <class ELimit>
std::string LimitMessage(const TTableWriter& writer, int width, int height, int colours)
{
    const TPNGGraphic bitmap = CyclingPicture(width, height, colours);
    TColorTable table;
    EXPECT_TRUE(NumberColours(bitmap, table));
    try {
        writer.CheckLimits(TNumberedTable(bitmap, table));
    } catch (const ELimit& limit) {
        return limit.what();
    }
    return {};
}

} // namespace pix::testing
