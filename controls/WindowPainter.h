#pragma once

// What every window draws alike, in device pixels over the window's
// background colour (a colour value, red + 256 green + 65536 blue): the
// preview's picture and an image button's picture. A window only puts the
// result on its surface.

#include "graphics/Bitmap32.h"

#include <cstdint>

namespace pix {

class TBitmap;
class TsAlphaImageList;

// The preview of picture in a client area of clientWidth x clientHeight
// logical pixels, shown at ratio device pixels per logical one: the
// placement's rectangle from the top-left corner, in whole device pixels,
// with the picture stretched into it. Empty when the rectangle is.
TBitmap32 PaintedPreview(const TBitmap& picture, int clientWidth, int clientHeight, double ratio,
                         int32_t background);

// Picture index of the list drawn for a display of the given density,
// composited onto width x height device pixels from the top-left corner;
// the background alone when the list has no such picture.
TBitmap32 PaintedButton(TsAlphaImageList& pictures, int index, int density, int width, int height,
                        int32_t background);

} // namespace pix
