/*
 * Decodes a rectangle of a held picture into a 32-bit image for drawing. DecodeRegion clips the
 * rectangle, fills the output with a background colour and then picks one of two paths: DecodeRows
 * computes where each pixel lies in the held rows, while DecodeRle follows the run codes from
 * their start. Both paths leave the background wherever the data gives no pixel, so the fill has
 * to come first. TopLeft keeps one decoded corner inside the shared contents, where each copy of
 * the picture finds it until ReleaseDecoded drops it.
 */
#include "bitmap.h"

#include <bit>

namespace kartelo {

namespace {

// Turns a bit-field pixel into a colour channel of 8 bits.
struct Channel
{
    // A zero mask is handled apart because countr_zero would give 32, too large a shift for a
    // 32-bit value. Mask 0x07E0 gives shift 5 and max 63.
    explicit Channel(uint32_t mask)
        : mask(mask), shift(mask ? std::countr_zero(mask) : 0), max(mask ? (mask >> shift) : 0)
    {
    }
    unsigned operator()(uint32_t pixel) const
    {
        if (max == 0)
            return 0;
        const uint32_t v = (pixel & mask) >> shift;
        if (max == 255)
            return v;
        // Scales 0..max to 0..255, rounded to nearest: 16 of 31 gives (4080 + 15) / 31 = 132. The
        // product needs 64 bits because a wide mask would overflow 32.
        return unsigned((uint64_t(v) * 255 + max / 2) / max);
    }
    uint32_t mask;
    int shift;
    uint32_t max;
};

// An index past the end of a short colour table gives black, and the alpha byte is forced to
// opaque.
QRgb PaletteColour(const TBmpImage &image, unsigned index)
{
    return index < unsigned(image.Palette.size()) ? (image.Palette[index] | 0xFF000000u) : qRgb(0, 0, 0);
}

// Expects r already clipped to the picture and out of the same size as r, since neither is checked
// here.
void DecodeRows(const TBmpImage &image, const QRect &r, QImage &out)
{
    const qint64 rowSize = image.RowSize();
    const int h = image.AbsHeight();
    const auto *pixels = reinterpret_cast<const unsigned char *>(image.Pixels.constData());
    const qint64 held = image.Pixels.size();
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F}; // 16 bits without bit fields: 5-5-5
    if (image.Compression == 3)
        image.EffectiveMasks(masks);
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]);
    const int bpp = image.BitsPerPixel;

    for (int y = r.top(); y <= r.bottom(); ++y) {
        // Bottom-up pictures hold their last row first: with 200 rows, y = 0 is stored row 199.
        const qint64 stored = image.TopDown() ? y : h - 1 - y;
        const qint64 rowStart = stored * rowSize;
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y - r.top()));
        for (int x = r.left(); x <= r.right(); ++x) {
            const qint64 bit = qint64(x) * bpp;
            const qint64 at = rowStart + bit / 8;
            // Ends this row only: in a bottom-up picture the next y lies earlier in the data and
            // may still be held. The byte count is rounded up, so 1-bit and 4-bit pixels need one
            // byte.
            if (at + (bpp + 7) / 8 > held)
                break; // cut short: the rest stays black
            const unsigned char *p = pixels + at;
            QRgb c;
            switch (bpp) {
            case 1:
                c = PaletteColour(image, (p[0] >> (7 - bit % 8)) & 1);
                break;
            case 4:
                // The left pixel of a pair is the high half: x = 5 is bit 20, so byte 2 and its
                // low half.
                c = PaletteColour(image, (bit % 8) ? (p[0] & 0x0F) : (p[0] >> 4));
                break;
            case 8:
                c = PaletteColour(image, p[0]);
                break;
            case 16: {
                const uint32_t v = uint32_t(p[0] | (p[1] << 8));
                c = qRgb(int(red(v)), int(green(v)), int(blue(v)));
                break;
            }
            case 24:
                c = qRgb(p[2], p[1], p[0]);
                break;
            default: {
                const uint32_t v =
                    uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
                c = image.Compression == 3 ? qRgb(int(red(v)), int(green(v)), int(blue(v))) : qRgb(p[2], p[1], p[0]);
            }
            }
            line[x - r.left()] = c;
        }
    }
}

// Run-length data has to be walked from its start; only pixels inside r are written.
void DecodeRle(const TBmpImage &image, const QRect &r, QImage &out)
{
    const bool rle4 = image.Compression == 2;
    const QByteArrayView data = image.RleData();
    const auto *u = reinterpret_cast<const unsigned char *>(data.data());
    const qsizetype n = data.size();
    const int h = image.AbsHeight();
    // Takes rows counted from the bottom, as the codes do, and drops pixels outside r, including
    // those of runs that pass the picture's edge.
    auto put = [&](qint64 x, qint64 row, unsigned index) {
        const qint64 y = h - 1 - row;
        if (x >= r.left() && x <= r.right() && y >= r.top() && y <= r.bottom())
            reinterpret_cast<QRgb *>(out.scanLine(int(y - r.top())))[x - r.left()] = PaletteColour(image, index);
    };
    qint64 x = 0, row = 0;
    qsizetype i = 0;
    // Rows are stored bottom-up: runs below the region are only counted, and decoding stops
    // once the rows above the region begin.
    const qint64 lastRow = h - 1 - r.top();
    while (i + 2 <= n && row <= lastRow) {
        const unsigned count = u[i], value = u[i + 1];
        i += 2;
        if (count != 0) {
            // With 200 rows and a region of y 0 to 169, rows 0 to 29 lie below it and only move x.
            if (row >= h - 1 - r.bottom()) {
                for (unsigned k = 0; k < count && x + k <= r.right(); ++k)
                    put(x + k, row, rle4 ? (k % 2 == 0 ? value >> 4 : value & 0x0F) : value);
            }
            x += count;
            continue;
        }
        if (value == 0) {
            x = 0;
            ++row;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            if (i + 2 > n)
                break;
            // A delta moves right and up; the pixels it jumps over keep the background.
            x += u[i];
            row += u[i + 1];
            i += 2;
        } else {
            // A literal run is padded to an even length: 5 pixels of 4 bits take 3 bytes, and i
            // moves on by 4.
            const qsizetype bytes = rle4 ? (value + 1) / 2 : value;
            for (unsigned k = 0; k < value; ++k) {
                const qsizetype at = i + (rle4 ? k / 2 : k);
                if (at >= n)
                    break;
                put(x + k, row, rle4 ? (k % 2 == 0 ? u[at] >> 4 : u[at] & 0x0F) : u[at]);
            }
            x += value;
            i += (bytes + 1) & ~qsizetype(1);
        }
    }
}

} // namespace

QImage TBitmap::DecodeRegion(const QRect &rect) const
{
    if (Empty())
        return QImage();
    const QRect r = rect & QRect(0, 0, Width(), Height());
    if (r.isEmpty())
        return QImage();
    QImage out(r.size(), QImage::Format_RGB32);
    if (data_->Form == BmpForm::Compressed) {
        // Pixels the runs skip keep colour 0, as they do when the runs are expanded to rows.
        out.fill(PaletteColour(*data_, 0));
        DecodeRle(*data_, r, out);
    } else {
        // Rows cut short rely on this black, as a new QImage has uninitialised pixels.
        out.fill(qRgb(0, 0, 0));
        DecodeRows(*data_, r, out);
    }
    return out;
}

const QImage &TBitmap::TopLeft() const
{
    static const QImage none;
    if (Empty())
        return none;
    // A null image marks a corner not decoded yet. The reference returned is to this shared copy,
    // so it shows a null image after ReleaseDecoded.
    if (data_->TopLeft.isNull())
        data_->TopLeft = DecodeRegion(QRect(0, 0, kCardWidth, kCardHeight));
    return data_->TopLeft;
}

void TBitmap::ReleaseDecoded() const
{
    if (data_)
        data_->TopLeft = QImage();
}

} // namespace kartelo
