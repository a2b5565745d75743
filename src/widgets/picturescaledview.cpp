/*
 * Keeps a picture together with a copy scaled to the widget. The copy is made anew when the
 * picture or the widget's size changes, so painting only has to draw it.
 */
#include "picturescaledview.h"

#include <QPainter>

namespace kartelo {

TPictureScaledView::TPictureScaledView(QWidget *parent) : QWidget(parent) {}

void TPictureScaledView::SetPicture(std::shared_ptr<const TPicture> picture)
{
    picture_ = std::move(picture);
    Rescale();
}

void TPictureScaledView::SetEmptyText(const QString &text)
{
    emptyText_ = text;
    update();
}

void TPictureScaledView::Rescale()
{
    scaled_ = picture_ ? picture_->ScaledToFit(contentsRect().size()) : QImage();
    update();
}

void TPictureScaledView::resizeEvent(QResizeEvent *) { Rescale(); }

void TPictureScaledView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect area = contentsRect();
    if (scaled_.isNull()) {
        // A picture whose scaled image is null leaves the area blank; the text stands only for no
        // picture.
        if (!picture_)
            painter.drawText(area, Qt::AlignCenter, emptyText_);
        return;
    }
    QRect target(QPoint(), scaled_.size());
    target.moveCenter(area.center());
    painter.drawImage(target.topLeft(), scaled_);
}

} // namespace kartelo
