#pragma once

#include "graphics/Bitmap32.h"
#include "graphics/PngGraphic.h"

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

} // namespace pix::testing
