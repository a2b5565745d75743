/*
 * Writes held pictures out as BMP bytes and builds new pictures from a QImage. WriteToStream alone
 * decides the layout; ToBytes and StoredSize run it against a memory stream and a counting stream,
 * so content and size cannot drift apart. The sizes of the table and pixel data are settled before
 * the first byte, because the file header states the total length and pixel offset ahead of them.
 * EffectiveMasks serves the decoder too, so the masks written are those used for drawing.
 */
#include "bitmap.h"
#include "bmpformat.h"
#include "errors.h"
#include "stream.h"

#include <algorithm>

#include <cstring>

namespace kartelo {

using namespace bmp;

namespace {

// Collects the headers and colour table in memory, low byte first: U16(0x1234) appends 34 12 in
// hexadecimal.
class Writer
{
public:
    void U16(uint16_t v) { Bytes({char(v), char(v >> 8)}); }
    void U32(uint32_t v) { Bytes({char(v), char(v >> 8), char(v >> 16), char(v >> 24)}); }
    void Bytes(std::initializer_list<char> bytes) { out.append(bytes.begin(), qsizetype(bytes.size())); }
    QByteArray out;
};

} // namespace

// The red mask alone decides: when it is 0, all three are replaced, by 5-6-5 for 16 bits and 8-8-8
// otherwise.
void TBmpImage::EffectiveMasks(uint32_t out[3]) const
{
    if (Masks[0] != 0) {
        std::memcpy(out, Masks, sizeof Masks);
    } else if (BitsPerPixel == 16) {
        out[0] = 0xF800, out[1] = 0x07E0, out[2] = 0x001F;
    } else {
        out[0] = 0x00FF0000, out[1] = 0x0000FF00, out[2] = 0x000000FF;
    }
}

void TBitmap::WriteToStream(TStream &stream) const
{
    const TBmpImage &image = *data_;
    if (image.Form == BmpForm::Compressed) {
        // These bytes already carry their own headers and table, completed by the reader, so
        // nothing is added.
        stream.WriteBuffer(image.Original.constData(), image.Original.size());
        return;
    }
    const bool core = image.Form == BmpForm::Core;
    // Pixel data as held, completed to whole rows: all of them for a whole picture, and for one
    // cut short the rows it has (at least one), so that a damaged picture never grows into the
    // full size its header claims.
    const qint64 rowSize = image.RowSize();
    const qint64 full = image.FullPixelSize();
    const qint64 held = std::min<qint64>(image.Pixels.size(), full);
    // A 24-bit picture 10 wide has rows of 32 bytes. With 10 rows and 100 bytes held, this gives 4
    // rows, 128 bytes, of which 28 are zeros added at the end; with nothing held it gives 32.
    const qint64 imageSize = held == full ? full : std::max<qint64>(1, (held + rowSize - 1) / rowSize) * rowSize;
    const bool withMasks = !core && image.BitsPerPixel > 8 && image.Compression == 3;

    // Colour table: a full one for core pictures of 8 bits or fewer; otherwise the one
    // held, and never an empty one for 8 bits or fewer.
    qint64 entries = image.Palette.size();
    // Both cases follow from how tables are read back: a core header has no colour count, and a
    // count of 0 in the longer header means a full table at these depths.
    if (image.BitsPerPixel <= 8 && (core || entries == 0))
        entries = qint64(1) << image.BitsPerPixel;
    if (core && image.BitsPerPixel > 8)
        entries = 0;
    const int entrySize = core ? 3 : 4;
    // For 8 bits, the longer header and 256 entries: 14 + 40 + 1024 = 1078.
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
        w.U16(uint16_t(image.Width));
        w.U16(uint16_t(image.Height));
        w.U16(1);
        w.U16(image.BitsPerPixel);
    } else {
        w.U32(kInfoHeaderSize);
        w.U32(uint32_t(image.Width));
        // The sign is kept, as a negative height marks rows stored top-down.
        w.U32(uint32_t(image.Height));
        w.U16(1);
        w.U16(image.BitsPerPixel);
        w.U32(image.Compression);
        // ReadFromStream takes this many pixel bytes, so a shortened picture is read back without
        // running into what follows it.
        w.U32(uint32_t(imageSize));
        w.U32(uint32_t(image.XPelsPerMeter));
        w.U32(uint32_t(image.YPelsPerMeter));
        w.U32(uint32_t(entries));
        w.U32(image.ClrImportant);
        if (withMasks) {
            uint32_t masks[3];
            image.EffectiveMasks(masks);
            for (uint32_t m : masks)
                w.U32(m);
        }
    }
    for (qint64 i = 0; i < entries; ++i) {
        // Entries beyond those held are written black, which keeps the table as long as the offset
        // above assumes.
        const QRgb c = i < image.Palette.size() ? image.Palette[qsizetype(i)] : qRgb(0, 0, 0);
        w.Bytes({char(qBlue(c)), char(qGreen(c)), char(qRed(c))});
        if (!core)
            w.Bytes({0});
    }
    stream.WriteBuffer(w.out.constData(), w.out.size());
    // Goes straight from the held buffer, which spares a second copy of a large picture.
    stream.WriteBuffer(image.Pixels.constData(), held);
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
        // Adds to the total and reports the whole count as written.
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
    // WriteToStream dereferences the contents, so an empty picture must be turned away first.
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
    auto image = std::make_shared<TBmpImage>();
    image->Width = rgb.width();
    image->Height = rgb.height();
    image->BitsPerPixel = 24;
    const qint64 rowSize = image->RowSize();
    // Zeros also serve as row padding: 5 pixels fill 15 bytes of a 16-byte row.
    image->Pixels = QByteArray(qsizetype(rowSize * rgb.height()), '\0');
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        // The top line of the image goes last, matching the positive height set above.
        char *row = image->Pixels.data() + (rgb.height() - 1 - y) * rowSize;
        for (int x = 0; x < rgb.width(); ++x) {
            row[3 * x] = char(qBlue(line[x]));
            row[3 * x + 1] = char(qGreen(line[x]));
            row[3 * x + 2] = char(qRed(line[x]));
        }
    }
    return TBitmap(std::move(image));
}

} // namespace kartelo
