#include "card.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

namespace kartelo {

namespace {

// The preview's fixed-pitch font with a 12-pixel character cell.
QFont PreviewFont()
{
    QFont font(QStringLiteral(u"IPAGothic"));
    font.setStyleHint(QFont::Monospace);
    font.setStyleStrategy(QFont::NoAntialias);
    font.setFixedPitch(true);
    for (int px = 12; px >= 8; --px) {
        font.setPixelSize(px);
        if (QFontMetrics(font).height() <= 12)
            break;
    }
    return font;
}

void DrawLine(QPainter &painter, const QFont &font, int x, int y, const QString &text)
{
    const QFontMetrics metrics(font);
    const QRect box(x, y, metrics.horizontalAdvance(text), 12);
    painter.fillRect(box, Qt::white);
    painter.drawText(x, y + metrics.ascent(), text);
}

} // namespace

const Raster &TCard::RenderPreview()
{
    QImage &image = Preview.Image();
    image.fill(Qt::white);
    QPainter painter(&image);
    const QImage &picture = Bitmap.TopLeft();
    if (!picture.isNull())
        painter.drawImage(0, 0, picture);
    const QFont font = PreviewFont();
    painter.setFont(font);
    painter.setPen(Qt::black);
    DrawLine(painter, font, 10, 120,
             QString::asprintf("R:%3d M:%3d I:%3d", AddRes, Serious, Arashi));
    DrawLine(painter, font, 10, 132, QString::asprintf("G:%3d D:%3d C:%3d", Aori, Dqn, Matari));
    return Preview;
}

} // namespace kartelo
