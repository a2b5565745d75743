#include "image.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cstring>

namespace kartelo {

TImage::TImage(QWidget *parent) : QWidget(parent) { setFixedSize(kCardWidth, kCardHeight); }

TPicture &TImage::Picture()
{
    SetPixelsSize(QSize());
    update();
    return picture_;
}

void TImage::CopyPixels(const QImage &image)
{
    picture_ = TPicture();
    SetPixelsSize(image.size().boundedTo(QSize(kCardWidth, kCardHeight)));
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
    SetPixelsSize(QSize());
    update();
}

void TImage::SetPixelsSize(const QSize &size)
{
    pixelsSize_ = size;
    // Copied pixels that cover the whole box hide what is behind it, which then need not be
    // painted first: a preview redrawn at every keystroke leaves its group box alone.
    setAttribute(Qt::WA_OpaquePaintEvent, size == QSize(kCardWidth, kCardHeight));
}

QImage TImage::Pixels() const
{
    if (pixelsSize_.isEmpty())
        return QImage();
    return QImage(buffer_.constBits(), pixelsSize_.width(), pixelsSize_.height(), buffer_.bytesPerLine(),
                  buffer_.format());
}

// The platform sends the menu key as a pop-up request at the mouse pointer, wherever it is:
// the menu opens at the box instead.
bool TImage::event(QEvent *event)
{
    if (event->type() == QEvent::ContextMenu && contextMenuPolicy() == Qt::CustomContextMenu
        && static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard) {
        event->accept();
        emit customContextMenuRequested(rect().center());
        return true;
    }
    return QWidget::event(event);
}

void TImage::keyPressEvent(QKeyEvent *event)
{
    if (contextMenuPolicy() == Qt::CustomContextMenu && event->key() == Qt::Key_F10
        && event->modifiers() == Qt::ShiftModifier) {
        event->accept();
        emit customContextMenuRequested(rect().center());
        return;
    }
    QWidget::keyPressEvent(event);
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
