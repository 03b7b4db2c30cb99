/*
 * Puts device-pixel pictures and outlines on a Windows device context with GDI, without scaling.
 * The picture's rows go over as a 32-bit bitmap, and an outline is four filled strips.
 */
#include "controls/win32/DevicePixels.h"

namespace pix {

void DrawDevicePixels(HDC dc, int left, int top, const TBitmap32& picture)
{
    if (picture.Empty())
        return;
    // Rows of a 32-bit picture are a top-down device-independent bitmap as
    // they stand: blue, green, red, one spare byte, no padding.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture.Width();
    // A negative height marks the rows as top-down, which is how the picture stores them.
    info.bmiHeader.biHeight = -picture.Height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, left, top, static_cast<DWORD>(picture.Width()), static_cast<DWORD>(picture.Height()), 0, 0,
                      0, static_cast<UINT>(picture.Height()), picture.Bits(), &info, DIB_RGB_COLORS);
}

void DrawOutline(HDC dc, const RECT& rectangle, int pen)
{
    const HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    // Top, bottom, left and right strips, each pen wide, so the corners are filled twice. Pen 2 on
    // a 10 x 10 rectangle leaves a 6 x 6 hole.
    const RECT edges[] = {
        {rectangle.left, rectangle.top, rectangle.right, rectangle.top + pen},
        {rectangle.left, rectangle.bottom - pen, rectangle.right, rectangle.bottom},
        {rectangle.left, rectangle.top, rectangle.left + pen, rectangle.bottom},
        {rectangle.right - pen, rectangle.top, rectangle.right, rectangle.bottom},
    };
    for (const RECT& edge : edges)
        FillRect(dc, &edge, black);
}

} // namespace pix
