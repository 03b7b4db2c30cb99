#pragma once

#include "colours/ColorTable.h"
#include "colours/NumberedTable.h"
#include "colours/Numbering.h"
#include "graphics/Bitmap32.h"
#include "graphics/PngGraphic.h"
#include "png/ByteSource.h"
#include "png/PngImage.h"
#include "tests/support/PngWriter.h"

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

// The work bitmap of a file of these samples, written with Up filters so
// that a row that repeats the one above reaches the bitmap marked; the
// file's extra chunks stand between IHDR and IDAT.
inline TPNGGraphic DecodedPicture(const TSampleImage& samples, const std::vector<std::pair<const char*, TBytes>>& chunks = {})
{
    TPngWriter writer;
    writer.Signature().IHDR(samples.width, samples.height, samples.bitDepth, samples.colorType);
    for (const auto& [type, data] : chunks)
        writer.Chunk(type, data);
    writer.IDAT(ZlibCompress(FilteredScanlines(samples, false, TFilterChoice::Up))).IEND();
    TMemorySource source(writer.Bytes());
    TPngImage image;
    image.LoadFromStream(source);
    TPNGGraphic bitmap;
    bitmap.Assign(image);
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
