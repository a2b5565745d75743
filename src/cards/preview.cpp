#include "card.h"
#include "previewfont.h"
#include "previewlines.h"

#include <QPainter>

namespace kartelo {

namespace {

constexpr int kTextLeft = 10;
constexpr int kLine1Top = 120;
constexpr int kLine2Top = kLine1Top + TPreviewFont::kCellHeight;

// Paints a line of text on an opaque white box exactly its advance width wide and one
// cell high, with its first cell's top-left corner at (x, y). Nothing outside the box
// (cut at the preview's edges) changes.
void DrawLine(QPainter &painter, const TPreviewFont &font, int x, int y, const QString &text)
{
    const QRect box = QRect(x, y, font.Width(text), TPreviewFont::kCellHeight) & QRect(0, 0, kCardWidth, kCardHeight);
    if (box.isEmpty())
        return;
    painter.setClipRect(box);
    painter.fillRect(box, Qt::white);
    painter.drawText(x, y + font.Ascent(), text);
}

} // namespace

std::array<TPreviewLine, 2> PreviewLines(const TCard &card)
{
    return {
        TPreviewLine{kTextLeft, kLine1Top,
                     QString::asprintf("R:%3d M:%3d I:%3d", card.AddRes, card.Serious, card.Arashi)},
        TPreviewLine{kTextLeft, kLine2Top, QString::asprintf("G:%3d D:%3d C:%3d", card.Aori, card.Dqn, card.Matari)}};
}

const TRaster &TCard::RenderPreview()
{
    QImage &image = Preview.ImageForRepaint();
    image.fill(Qt::white);
    QPainter painter(&image);
    const QImage &picture = Bitmap.TopLeft();
    if (!picture.isNull())
        painter.drawImage(0, 0, picture);

    const TPreviewFont &font = TPreviewFont::Instance();
    painter.setFont(font.Font());
    painter.setPen(Qt::black);
    for (const TPreviewLine &line : PreviewLines(*this))
        DrawLine(painter, font, line.X, line.Y, line.Text);
    return Preview;
}

void TCard::ReleasePreview()
{
    Preview.Release();
    Bitmap.ReleaseDecoded();
}

} // namespace kartelo
