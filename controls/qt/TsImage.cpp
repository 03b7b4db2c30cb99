/*
 * Implements a clickable image button that draws one picture of an alpha image list, chosen by
 * index and by the widget's current density. It registers a change link with the list, so that
 * list changes repaint the button and a destroyed list is dropped. SetImages and the destructor
 * unregister the link. A click is a left press followed by a left release inside the widget.
 */
#include "controls/qt/TsImage.h"

#include "controls/WindowPainter.h"
#include "controls/qt/DevicePixels.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace pix {

TsImage::TsImage(QWidget* parent)
    : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    fChangeLink.OnChange = [this] { update(); };
    fChangeLink.OnListDestroyed = [this] {
        // The list is already gone, so the destructor must not unregister from it.
        fImages = nullptr;
        update();
    };
}

TsImage::~TsImage()
{
    if (fImages)
        fImages->UnRegisterChanges(&fChangeLink);
}

void TsImage::SetImageIndex(int value)
{
    if (value == fImageIndex)
        return;
    fImageIndex = value;
    if (AutoSize)
        AdjustBounds();
    // repaint draws at once rather than waiting, as update would, for the next pass of the event
    // loop.
    repaint();
}

void TsImage::SetImages(TsAlphaImageList* list)
{
    if (list == fImages)
        return;
    if (fImages)
        fImages->UnRegisterChanges(&fChangeLink);
    fImages = list;
    if (fImages)
        fImages->RegisterChanges(&fChangeLink);
    update();
}

bool TsImage::Empty() const
{
    return !fImages || fImageIndex < 0 || fImageIndex >= fImages->Count();
}

QSize TsImage::PictureSize() const
{
    if (!fImages)
        return {};
    const TPictureSize size = fImages->PictureSizeAt(Density(*this));
    return {size.Width, size.Height};
}

void TsImage::AdjustBounds()
{
    if (Empty()) {
        resize(0, 0);
        return;
    }
    // Logical pixels enough to hold every device pixel of the picture.
    const QSize picture = PictureSize();
    const qreal ratio = devicePixelRatioF();
    // Rounded up so every device pixel fits: a 25-pixel picture at ratio 1.5 needs 16.67, so 17
    // logical pixels.
    resize(static_cast<int>(std::ceil(picture.width() / ratio)), static_cast<int>(std::ceil(picture.height() / ratio)));
}

void TsImage::paintEvent(QPaintEvent*)
{
    if (Empty())
        return;
    // What lies beneath the button is the window's background.
    const QSize size = DeviceSize(*this);
    const TBitmap32 cache = PaintedButton(*fImages, fImageIndex, Density(*this), size.width(), size.height(),
                                          ColourValue(WindowBackground(*this)));
    QPainter painter(this);
    DrawDevicePixels(painter, cache, devicePixelRatioF());
}

void TsImage::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        fLeftPressed = true;
}

void TsImage::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !fLeftPressed)
        return;
    // Cleared before the position test, so a release outside the button still ends the press.
    fLeftPressed = false;
    // A press that ends outside the button is no click.
    if (rect().contains(event->position().toPoint()))
        emit Click(this);
}

void TsImage::enterEvent(QEnterEvent*)
{
    emit MouseEnter(this);
}

void TsImage::leaveEvent(QEvent*)
{
    emit MouseLeave(this);
}

} // namespace pix
