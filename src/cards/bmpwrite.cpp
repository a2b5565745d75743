#include "bitmap.h"
#include "bmpformat.h"
#include "errors.h"
#include "stream.h"

#include <algorithm>

#include <cstring>

namespace kartelo {

using namespace bmp;

namespace {

class Writer
{
public:
    void U16(uint16_t v) { Bytes({char(v), char(v >> 8)}); }
    void U32(uint32_t v) { Bytes({char(v), char(v >> 8), char(v >> 16), char(v >> 24)}); }
    void Bytes(std::initializer_list<char> bytes) { out.append(bytes.begin(), qsizetype(bytes.size())); }
    QByteArray out;
};

} // namespace

void BmpImage::EffectiveMasks(uint32_t out[3]) const
{
    if (masks[0] != 0) {
        std::memcpy(out, masks, sizeof masks);
    } else if (bitsPerPixel == 16) {
        out[0] = 0xF800, out[1] = 0x07E0, out[2] = 0x001F;
    } else {
        out[0] = 0x00FF0000, out[1] = 0x0000FF00, out[2] = 0x000000FF;
    }
}

void TBitmap::WriteToStream(TStream &stream) const
{
    const BmpImage &image = *data_;
    if (image.form == BmpForm::Compressed) {
        stream.WriteBuffer(image.original.constData(), image.original.size());
        return;
    }
    const bool core = image.form == BmpForm::Core;
    // Pixel data as held, completed to whole rows: all of them for a whole picture, and for one
    // cut short the rows it has (at least one), so that a damaged picture never grows into the
    // full size its header claims.
    const qint64 rowSize = image.RowSize();
    const qint64 full = image.FullPixelSize();
    const qint64 held = std::min<qint64>(image.pixels.size(), full);
    const qint64 imageSize = held == full ? full : std::max<qint64>(1, (held + rowSize - 1) / rowSize) * rowSize;
    const bool withMasks = !core && image.bitsPerPixel > 8 && image.compression == 3;

    // Colour table: a full one for core pictures of 8 bits or fewer; otherwise the one
    // held, and never an empty one for 8 bits or fewer.
    qint64 entries = image.palette.size();
    if (image.bitsPerPixel <= 8 && (core || entries == 0))
        entries = qint64(1) << image.bitsPerPixel;
    if (core && image.bitsPerPixel > 8)
        entries = 0;
    const int entrySize = core ? 3 : 4;
    const qint64 offset = kFileHeaderSize + (core ? kCoreHeaderSize : kInfoHeaderSize) + (withMasks ? kMasksSize : 0)
        + entries * entrySize;

    Writer w;
    w.Bytes({'B', 'M'});
    w.U32(uint32_t(offset + imageSize));
    w.U16(0);
    w.U16(0);
    w.U32(uint32_t(offset));
    if (core) {
        w.U32(kCoreHeaderSize);
        w.U16(uint16_t(image.width));
        w.U16(uint16_t(image.height));
        w.U16(1);
        w.U16(image.bitsPerPixel);
    } else {
        w.U32(kInfoHeaderSize);
        w.U32(uint32_t(image.width));
        w.U32(uint32_t(image.height));
        w.U16(1);
        w.U16(image.bitsPerPixel);
        w.U32(image.compression);
        w.U32(uint32_t(imageSize));
        w.U32(uint32_t(image.xPelsPerMeter));
        w.U32(uint32_t(image.yPelsPerMeter));
        w.U32(uint32_t(entries));
        w.U32(image.clrImportant);
        if (withMasks) {
            uint32_t masks[3];
            image.EffectiveMasks(masks);
            for (uint32_t m : masks)
                w.U32(m);
        }
    }
    for (qint64 i = 0; i < entries; ++i) {
        const QRgb c = i < image.palette.size() ? image.palette[qsizetype(i)] : qRgb(0, 0, 0);
        w.Bytes({char(qBlue(c)), char(qGreen(c)), char(qRed(c))});
        if (!core)
            w.Bytes({0});
    }
    stream.WriteBuffer(w.out.constData(), w.out.size());
    stream.WriteBuffer(image.pixels.constData(), held);
    if (held < imageSize) {
        const QByteArray zeros(qsizetype(imageSize - held), '\0');
        stream.WriteBuffer(zeros.constData(), zeros.size());
    }
}

qint64 TBitmap::StoredSize() const
{
    // Counts what is written; the pixels are passed by reference, never copied.
    class Counter : public TStream
    {
    public:
        qint64 Read(void *, qint64) override { return 0; }
        qint64 Write(const void *, qint64 count) override { return size_ += count, count; }
        qint64 Position() const override { return size_; }
        qint64 Size() const override { return size_; }

    private:
        qint64 size_ = 0;
    };
    if (Empty())
        return 0;
    Counter counter;
    WriteToStream(counter);
    return counter.Size();
}

QByteArray TBitmap::ToBytes() const
{
    if (Empty())
        return {};
    TMemoryStream stream;
    WriteToStream(stream);
    return stream.Bytes();
}

TBitmap TBitmap::FromImage(const QImage &source)
{
    if (source.isNull())
        return TBitmap();
    const QImage rgb = source.convertToFormat(QImage::Format_RGB32);
    auto image = std::make_shared<BmpImage>();
    image->width = rgb.width();
    image->height = rgb.height();
    image->bitsPerPixel = 24;
    const qint64 rowSize = image->RowSize();
    image->pixels = QByteArray(qsizetype(rowSize * rgb.height()), '\0');
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        char *row = image->pixels.data() + (rgb.height() - 1 - y) * rowSize;
        for (int x = 0; x < rgb.width(); ++x) {
            row[3 * x] = char(qBlue(line[x]));
            row[3 * x + 1] = char(qGreen(line[x]));
            row[3 * x + 2] = char(qRed(line[x]));
        }
    }
    return TBitmap(std::move(image));
}

} // namespace kartelo
