/*
 * Sizes 32-bit pictures, fills one with an opaque colour and composites one straight-alpha picture
 * onto another. SetSize zeroes every byte, so FilledPicture starts from transparent black and then
 * writes all four bytes of each pixel. CompositeStraightAlpha blends only where the two rectangles
 * overlap, row by row, through BlendStraight.
 */
#include "graphics/Bitmap32.h"

#include <algorithm>

namespace pix {

void TBitmap32::SetSize(int width, int height)
{
    fWidth = std::max(width, 0);
    fHeight = std::max(height, 0);
    // The product is formed in size_t, so width times height times 4 does not overflow int first.
    fPixels.assign(static_cast<std::size_t>(fWidth) * fHeight * 4, 0);
}

TBitmap32 FilledPicture(int width, int height, int32_t colourValue)
{
    TBitmap32 picture(width, height);
    for (int y = 0; y < picture.Height(); ++y) {
        uint8_t* pixel = picture.Row(y);
        for (int x = 0; x < picture.Width(); ++x, pixel += 4) {
            pixel[kRed] = static_cast<uint8_t>(colourValue);
            pixel[kGreen] = static_cast<uint8_t>(colourValue >> 8);
            pixel[kBlue] = static_cast<uint8_t>(colourValue >> 16);
            pixel[kAlpha] = 255;
        }
    }
    return picture;
}

void CompositeStraightAlpha(TBitmap32& destination, const TBitmap32& source, int left, int top)
{
    const int firstX = std::max(0, -left);
    const int firstY = std::max(0, -top);
    // Example: with a source 10 wide on a destination 8 wide at left 5, endX = min(10, 3) = 3, so
    // source columns 0 to 2 land on 5 to 7. At left -4, firstX is 4.
    const int endX = std::min(source.Width(), destination.Width() - left);
    const int endY = std::min(source.Height(), destination.Height() - top);
    for (int y = firstY; y < endY; ++y) {
        const uint8_t* s = source.Row(y) + firstX * 4;
        uint8_t* d = destination.Row(y + top) + (firstX + left) * 4;
        for (int x = firstX; x < endX; ++x, s += 4, d += 4) {
            const uint8_t a = s[kAlpha];
            d[kBlue] = BlendStraight(d[kBlue], s[kBlue], a);
            d[kGreen] = BlendStraight(d[kGreen], s[kGreen], a);
            d[kRed] = BlendStraight(d[kRed], s[kRed], a);
            d[kAlpha] = std::max(d[kAlpha], a);
        }
    }
}

} // namespace pix
