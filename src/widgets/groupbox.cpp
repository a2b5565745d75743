/*
 * Paints a group box by hand: two offset rectangles for the frame, then the title over a patch of
 * background that interrupts the top edge.
 */
#include "groupbox.h"

#include <QPainter>
#include <QStyle>

namespace kartelo {

TGroupBox::TGroupBox(QWidget *parent) : QGroupBox(parent) {}

void TGroupBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const int lineHeight = metrics.height();

    // Etched frame: a light rectangle one pixel right of and below a shadow rectangle.
    const QRect frame(0, lineHeight / 2 - 1, width() - 1, height() - lineHeight / 2);
    painter.setPen(palette().color(QPalette::Light));
    // drawRect with a one-pixel pen reaches one pixel past the size, hence the trimming: at line
    // height 16 and box height 100 this rectangle spans rows 8 to 99, the last.
    painter.drawRect(frame.translated(1, 1).adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(frame.adjusted(0, 0, -1, -1));

    if (title().isEmpty())
        return;
    const QRect text(8, 0, metrics.horizontalAdvance(title()), lineHeight);
    painter.fillRect(text, palette().color(backgroundRole()));
    style()->drawItemText(&painter, text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, palette(), isEnabled(),
                          title(), QPalette::WindowText);
}

} // namespace kartelo
