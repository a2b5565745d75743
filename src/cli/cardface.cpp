/*
 * Turns the top-left of a card's picture into a face for print and draws its values over it.
 * EnlargeFace and ScaledFace both lay the picture on white at card size, ask PictureRect where it
 * lies on the card, and fill their output by nearest pixel, using a table of source columns worked
 * out once for all rows. DrawValues is a separate step: it takes the picture's rectangle and
 * paints on top, so it must come after the image.
 */
#include "cardface.h"

#include "bitmap.h"
#include "card.h"
#include "previewfont.h"
#include "previewlines.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kartelo::cli {

namespace {

// The top-left 120 x 170 pixels of the picture on white, as the preview shows them.
QImage FaceOf(const QImage &topLeft)
{
    // A smaller picture leaves white at the right and below, a larger one is cut at the image's
    // edges, and a null one gives a plain white face. The callers read the rows as QRgb, which
    // needs this 32-bit format.
    QImage face(kCardWidth, kCardHeight, QImage::Format_RGB32);
    face.fill(Qt::white);
    if (!topLeft.isNull()) {
        QPainter painter(&face);
        painter.drawImage(0, 0, topLeft);
    }
    return face;
}

} // namespace

QRectF PictureRect(const QRectF &trim)
{
    // The smaller ratio wins so that both sides fit: a trim of 240 x 510 gives min(2, 3) = 2, a
    // picture of 240 x 340 with 85 left above and below.
    const double pixel = std::min(trim.width() / kCardWidth, trim.height() / kCardHeight);
    QRectF picture(0, 0, kCardWidth * pixel, kCardHeight * pixel);
    picture.moveCenter(trim.center());
    return picture;
}

EnlargedFace EnlargeFace(const QImage &topLeft, int factor, const QRectF &trim, double bleed)
{
    const QImage face = FaceOf(topLeft);
    const QRectF picture = PictureRect(trim);
    const double pixel = picture.width() / kCardWidth;
    // Whole picture pixels beyond each edge: enough to reach the bleed's edge.
    const int extraX = int(std::ceil((trim.width() - picture.width()) / 2 / pixel + bleed / pixel - 1e-9));
    // With a trim of 240 x 510 and a bleed of 5, pixel is 2, so extraX is ceil(0 + 2.5) = 3 and
    // extraY is ceil(42.5 + 2.5) = 45. Taking off 1e-9 keeps a rounding error just above a whole
    // number from adding a pixel.
    const int extraY = int(std::ceil((trim.height() - picture.height()) / 2 / pixel + bleed / pixel - 1e-9));
    const int marginX = extraX * factor, marginY = extraY * factor;
    QImage out(kCardWidth * factor + 2 * marginX, kCardHeight * factor + 2 * marginY, QImage::Format_RGB32);
    // With factor 4 and margin 8, positions 8 to 11 give pixel 0 and 12 gives pixel 1; past the
    // far edge the clamp repeats the last pixel.
    const auto source = [&](int at, int margin, int size) { return std::clamp((at - margin) / factor, 0, size - 1); };
    QList<int> columns(out.width());
    for (int x = 0; x < out.width(); ++x)
        columns[x] = source(std::max(x, marginX), marginX, kCardWidth);
    for (int y = 0; y < out.height(); ++y) {
        const auto *in =
            reinterpret_cast<const QRgb *>(face.constScanLine(source(std::max(y, marginY), marginY, kCardHeight)));
        auto *row = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            row[x] = in[columns[x]];
    }
    // The rectangle grows by the same whole pixels as the image, so the squares stay in register
    // with the picture; it can pass the bleed's edge by less than one picture pixel.
    return {out, picture.adjusted(-extraX * pixel, -extraY * pixel, extraX * pixel, extraY * pixel)};
}

QImage ScaledFace(const QImage &topLeft, const QSize &size, const QRectF &trim)
{
    const QImage face = FaceOf(topLeft);
    const QRectF picture = PictureRect(trim);
    const double pixel = picture.width() / kCardWidth;
    // Samples at the middle of the output pixel: with start 10 and pixel 2, position 12 gives
    // floor(2.5 / 2) = 1, and position 9 gives -1, clamped to 0.
    const auto source = [&](int at, double start, int count) {
        return std::clamp(int(std::floor((at + 0.5 - start) / pixel)), 0, count - 1);
    };
    QImage out(size, QImage::Format_RGB32);
    QList<int> columns(size.width());
    for (int x = 0; x < size.width(); ++x)
        columns[x] = source(x, picture.left(), kCardWidth);
    for (int y = 0; y < size.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(face.constScanLine(source(y, picture.top(), kCardHeight)));
        auto *row = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = in[columns[x]];
    }
    return out;
}

void DrawValues(QPainter &painter, const TCard &card, const QRectF &picture)
{
    const TPreviewFont &font = TPreviewFont::Instance();
    painter.save();
    painter.translate(picture.topLeft());
    // From here on the units are picture pixels, so the preview's line positions and font measures
    // apply unchanged at any print size.
    painter.scale(picture.width() / kCardWidth, picture.height() / kCardHeight);
    painter.setClipRect(QRectF(0, 0, kCardWidth, kCardHeight), Qt::IntersectClip);
    QFont vector = font.Font();
    vector.setStyleStrategy(QFont::PreferAntialias);
    vector.setHintingPreference(QFont::PreferNoHinting);
    painter.setFont(vector);
    painter.setPen(Qt::black);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const TPreviewLine &line : PreviewLines(card)) {
        painter.fillRect(QRectF(line.X, line.Y, font.Width(line.Text), TPreviewFont::kCellHeight), Qt::white);
        const double baseline = line.Y + font.Ascent();
        // Without a fixed advance there are no cells to place characters in, so the line is drawn
        // whole.
        if (font.Advance() == 0) {
            painter.drawText(QPointF(line.X, baseline), line.Text);
            continue;
        }
        // Placing characters one by one keeps the scaled font's own widths from adding up to a
        // drift: with an advance of 6, the third stands 12 from the line's start.
        for (qsizetype i = 0; i < line.Text.size(); ++i)
            if (line.Text[i] != u' ')
                painter.drawText(QPointF(line.X + double(i * font.Advance()), baseline), line.Text.mid(i, 1));
    }
    painter.restore();
}

} // namespace kartelo::cli
