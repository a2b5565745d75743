#include "image.h"

#include <QPaintEvent>
#include <QPainter>

#include <cstring>

namespace kartelo {

TImage::TImage(QWidget *parent) : QWidget(parent)
{
    setFixedSize(kCardWidth, kCardHeight);
}

TPicture &TImage::Picture()
{
    pixelsSize_ = QSize();
    update();
    return picture_;
}

void TImage::CopyPixels(const QImage &image)
{
    picture_ = TPicture();
    pixelsSize_ = image.size().boundedTo(QSize(kCardWidth, kCardHeight));
    update();
    if (pixelsSize_.isEmpty())
        return;
    if (buffer_.isNull())
        buffer_ = QImage(kCardWidth, kCardHeight, QImage::Format_RGB32);
    // Writing through bits() of the box's own, unshared buffer allocates nothing; the source
    // is only read, so it keeps its pixels to itself.
    if (image.format() == QImage::Format_RGB32) {
        const qsizetype rowBytes = qsizetype(pixelsSize_.width()) * 4;
        for (int y = 0; y < pixelsSize_.height(); ++y)
            std::memcpy(buffer_.scanLine(y), image.constScanLine(y), rowBytes);
    } else {
        QPainter painter(&buffer_);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(0, 0), image, QRect(QPoint(0, 0), pixelsSize_));
    }
}

void TImage::Clear()
{
    picture_ = TPicture();
    pixelsSize_ = QSize();
    update();
}

QImage TImage::Pixels() const
{
    if (pixelsSize_.isEmpty())
        return QImage();
    return QImage(buffer_.constBits(), pixelsSize_.width(), pixelsSize_.height(), buffer_.bytesPerLine(),
                  buffer_.format());
}

void TImage::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect area = event->rect() & rect();
    if (!pixelsSize_.isEmpty()) {
        const QRect shown = area & QRect(QPoint(0, 0), pixelsSize_);
        if (!shown.isEmpty())
            painter.drawImage(shown.topLeft(), buffer_, shown);
    } else {
        picture_.Draw(painter, area);
    }
}

} // namespace kartelo
