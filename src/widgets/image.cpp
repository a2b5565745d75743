#include "image.h"

#include <QPaintEvent>
#include <QPainter>

namespace kartelo {

TImage::TImage(QWidget *parent) : QWidget(parent)
{
    setFixedSize(kCardWidth, kCardHeight);
}

TPicture &TImage::Picture()
{
    update();
    return picture_;
}

void TImage::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    picture_.Draw(painter, event->rect() & rect());
}

} // namespace kartelo
