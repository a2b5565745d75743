/*
 * Paints a picture at its own size and makes scaled-down previews of it, branching on the graphic
 * the variant holds. Draw cuts the requested area down to the graphic's own rectangle before
 * painting. ScaledToFit works out one target size, then decodes a small bitmap whole or has a
 * large one sampled. A metafile's contents are not played: both methods draw the same placeholder
 * for it.
 */
#include "picture.h"

#include <QPainter>

#include <algorithm>

namespace kartelo {

namespace {

// Pictures of up to this many pixels are decoded whole and scaled smoothly for previews;
// larger ones are sampled.
constexpr qint64 kWholeDecodePixels = qint64(4) * 1024 * 1024;

// Draw takes areas wholly inside this card-sized corner from TopLeft() and decodes a region for
// the others.
const QRect kShown(0, 0, kCardWidth, kCardHeight);

// A metafile's stand-in: a white sheet with a grey frame and crossed diagonals.
void DrawPlaceholder(QPainter &painter, const QRect &rect)
{
    if (rect.isEmpty())
        return;
    painter.save();
    painter.fillRect(rect, Qt::white);
    painter.setPen(QColor(160, 160, 160));
    // A one-pixel outline reaches one pixel past the rectangle's width and height, so both shrink
    // by one: for 100 x 50 the frame covers columns 0 to 99 and rows 0 to 49.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.drawLine(rect.topLeft(), rect.bottomRight());
    painter.drawLine(rect.bottomLeft(), rect.topRight());
    painter.restore();
}

// Where the sample for target column (or row) t of n lies among `size` source pixels.
int SampleAt(int t, int n, int size) { return int((qint64(2 * t + 1) * size) / (qint64(2) * n)); }

// Nearest-pixel samples of a large bitmap. Uncompressed rows are read pixel by pixel;
// run-length data, which must be walked from its start, is decoded in tiles of bounded size.
QImage SampleBitmap(const TBitmap &bitmap, const QSize &target)
{
    QImage out(target, QImage::Format_RGB32);
    out.fill(Qt::black);
    const int w = bitmap.Width(), h = bitmap.Height();
    if (bitmap.Data()->Form != BmpForm::Compressed) {
        for (int ty = 0; ty < target.height(); ++ty) {
            // SampleAt takes the middle of each target row's share: 4 rows from 100 give source
            // rows 12, 37, 62 and 87. As 2t + 1 stays below 2n, the result is below the source
            // size.
            const int sy = SampleAt(ty, target.height(), h);
            auto *line = reinterpret_cast<QRgb *>(out.scanLine(ty));
            for (int tx = 0; tx < target.width(); ++tx)
                line[tx] = bitmap.DecodeRegion(QRect(SampleAt(tx, target.width(), w), sy, 1, 1)).pixel(0, 0);
        }
        return out;
    }
    // A tile spans the full width where it can: 10,000 pixels wide gives tiles 419 rows high. The
    // division needs w above 0, which holds because ScaledToFit returns early for an empty size.
    const int tileWidth = int(std::min<qint64>(w, kWholeDecodePixels));
    const int tileHeight = int(std::max<qint64>(1, kWholeDecodePixels / tileWidth));
    int ty = 0;
    for (int top = 0; top < h && ty < target.height(); top += tileHeight) {
        const int bottom = int(std::min<qint64>(qint64(top) + tileHeight, h)); // exclusive
        // Sample positions never fall as the target row grows, so the rows served by this band of
        // tiles are the run from ty up to, not including, tyEnd. The columns below work the same
        // way.
        int tyEnd = ty;
        while (tyEnd < target.height() && SampleAt(tyEnd, target.height(), h) < bottom)
            ++tyEnd;
        // No sample lies in this band, so nothing of it is decoded.
        if (tyEnd == ty)
            continue;
        int tx = 0;
        for (int left = 0; left < w && tx < target.width(); left += tileWidth) {
            const int right = int(std::min<qint64>(qint64(left) + tileWidth, w));
            int txEnd = tx;
            while (txEnd < target.width() && SampleAt(txEnd, target.width(), w) < right)
                ++txEnd;
            if (txEnd == tx)
                continue;
            const QImage tile = bitmap.DecodeRegion(QRect(left, top, right - left, bottom - top));
            for (int y = ty; y < tyEnd; ++y) {
                // The tile's pixels count from its own corner, so top and left are taken off the
                // source position.
                const int sy = SampleAt(y, target.height(), h) - top;
                for (int x = tx; x < txEnd; ++x)
                    out.setPixel(x, y, tile.pixel(SampleAt(x, target.width(), w) - left, sy));
            }
            tx = txEnd;
        }
        ty = tyEnd;
    }
    return out;
}

} // namespace

void TPicture::Draw(QPainter &painter, const QRect &area) const
{
    if (const auto *bitmap = BitmapGraphic()) {
        const QRect r = area & QRect(0, 0, bitmap->Width(), bitmap->Height());
        if (r.isEmpty())
            return;
        if (kShown.contains(r))
            painter.drawImage(r.topLeft(), bitmap->TopLeft(), r);
        else
            painter.drawImage(r.topLeft(), bitmap->DecodeRegion(r));
    } else if (const auto *icon = Icon()) {
        const QImage &image = icon->Image();
        const QRect r = area & image.rect();
        if (!r.isEmpty())
            painter.drawImage(r.topLeft(), image, r);
    } else if (const auto *raster = TRaster()) {
        const QRect r = area & raster->Image().rect();
        if (!r.isEmpty())
            painter.drawImage(r.topLeft(), raster->Image(), r);
    } else if (const auto *metafile = Metafile()) {
        painter.save();
        // Intersecting keeps any clip the caller has set. The placeholder is laid out for the
        // whole metafile, not for the area, so its diagonals meet up when parts are painted
        // separately.
        painter.setClipRect(area, Qt::IntersectClip);
        DrawPlaceholder(painter, QRect(0, 0, metafile->Width(), metafile->Height()));
        painter.restore();
    }
}

QImage TPicture::ScaledToFit(const QSize &bound) const
{
    const QSize size(Width(), Height());
    if (size.isEmpty() || bound.isEmpty())
        return QImage();
    // The target is the picture's size unless one side exceeds the bound. Within 200 x 200, 4000 x
    // 3000 becomes 200 x 150; within 100 x 100, 10000 x 10 would become 100 x 0, so the height is
    // raised to 1.
    QSize target = size;
    if (size.width() > bound.width() || size.height() > bound.height())
        target = size.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));

    if (const auto *bitmap = BitmapGraphic()) {
        if (qint64(size.width()) * size.height() <= kWholeDecodePixels) {
            const QImage whole = bitmap->ToImage();
            return target == size ? whole : whole.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        return SampleBitmap(*bitmap, target);
    }
    if (const auto *raster = TRaster()) {
        const QImage &image = raster->Image(); // smaller than the picture when loaded to show
        return image.size() == target ? image : image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (const auto *icon = Icon()) {
        const QImage &image = icon->Image();
        if (image.isNull())
            return QImage();
        // The fit is worked out from the icon image's own size, not from target, which came from
        // Width() and Height().
        const QSize fit = image.size().boundedTo(bound) == image.size()
            ? image.size()
            : image.size().scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        return fit == image.size() ? image : image.scaled(fit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // Only a metafile gets this far: without a graphic the size is 0 x 0 and has already returned
    // a null image.
    QImage out(target, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    DrawPlaceholder(painter, out.rect());
    return out;
}

} // namespace kartelo
