/*
 * Builds the device-pixel pictures for a window's preview and image buttons. Each starts as a fill
 * of the background colour; then the picture is stretched or composited onto it, so the window
 * only copies the result.
 */
#include "controls/WindowPainter.h"

#include "controls/Density.h"
#include "controls/Placement.h"
#include "controls/PreviewPainter.h"
#include "controls/TsAlphaImageList.h"
#include "graphics/Bitmap.h"

namespace pix {

TBitmap32 PaintedPreview(const TBitmap& picture, int clientWidth, int clientHeight, double ratio,
                         int32_t background)
{
    const TPlacementSize placement = PlacementSize(picture.Width(), picture.Height(), clientWidth, clientHeight);
    // Only device pixels wholly inside the placement are kept; for example, 255 logical pixels at
    // ratio 1.25 give 318.
    TBitmap32 preview =
        FilledPicture(DeviceLength(placement.Width, ratio), DeviceLength(placement.Height, ratio), background);
    PaintPreviewPicture(picture, preview);
    return preview;
}

TBitmap32 PaintedButton(TsAlphaImageList& pictures, int index, int density, int width, int height,
                        int32_t background)
{
    TBitmap32 button = FilledPicture(width, height, background);
    const TPictureSize size = pictures.PictureSizeAt(density);
    TBitmap32 picture(size.Width, size.Height);
    if (pictures.GetBitmap32(index, picture))
        CompositeStraightAlpha(button, picture);
    return button;
}

} // namespace pix
