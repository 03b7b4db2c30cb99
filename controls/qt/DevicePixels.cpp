/*
 * Connects Qt widgets to device-pixel drawing. It reads a widget's pixel ratio, size and window
 * background, and converts colours and 32-bit pictures to Qt's forms. It then draws each picture
 * pixel onto exactly one device pixel.
 */
#include "controls/qt/DevicePixels.h"

#include <QPainter>
#include <QWidget>

namespace pix {

int Density(const QWidget& widget)
{
    return DensityOfRatio(widget.devicePixelRatioF());
}

QSize DeviceSize(const QWidget& widget)
{
    const qreal ratio = widget.devicePixelRatioF();
    return {DeviceLength(widget.width(), ratio), DeviceLength(widget.height(), ratio)};
}

QColor WindowBackground(const QWidget& widget)
{
    return widget.window()->palette().color(QPalette::Window);
}

int32_t ColourValue(const QColor& colour)
{
    // Red is the low byte and blue the high one, so (255, 128, 0) gives 255 + 32768 = 33023.
    return colour.red() + (colour.green() << 8) + (colour.blue() << 16);
}

void DrawDevicePixels(QPainter& painter, const TBitmap32& picture, qreal ratio)
{
    // An image that carries the ratio is drawn without scaling.
    QImage image = ToQImage(picture);
    // Without the ratio, Qt would take the image's size as logical pixels and scale it up by the
    // ratio.
    image.setDevicePixelRatio(ratio);
    painter.drawImage(QPoint(0, 0), image);
}

QImage ToQImage(const TBitmap32& picture)
{
    QImage image(picture.Width(), picture.Height(), QImage::Format_ARGB32);
    for (int y = 0; y < picture.Height(); ++y) {
        const uint8_t* pixel = picture.Row(y);
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < picture.Width(); ++x, pixel += 4)
            line[x] = qRgba(pixel[kRed], pixel[kGreen], pixel[kBlue], pixel[kAlpha]);
    }
    return image;
}

} // namespace pix
