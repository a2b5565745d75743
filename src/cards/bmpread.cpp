#include "bitmap.h"
#include "bmpformat.h"
#include "errors.h"
#include "stream.h"

#include <algorithm>

namespace kartelo {

namespace bmp {

Header ParseHeader(QByteArrayView bytes)
{
    const char *p = bytes.data();
    if (p[0] != 'B' || p[1] != 'M')
        throw EInvalidGraphic::Bitmap();
    Header h;
    h.FileSize = U32(p + 2);
    h.PixelOffset = U32(p + 10);
    h.HeaderSize = U32(p + 14);
    const char *b = p + kFileHeaderSize;
    if (h.HeaderSize == kCoreHeaderSize) {
        h.Width = U16(b + 4);
        h.Height = U16(b + 6);
        h.Planes = U16(b + 8);
        h.BitsPerPixel = U16(b + 10);
    } else if (h.HeaderSize >= kInfoHeaderSize) {
        h.Width = I32(b + 4);
        h.Height = I32(b + 8);
        h.Planes = U16(b + 12);
        h.BitsPerPixel = U16(b + 14);
        h.Compression = U32(b + 16);
        h.ImageSize = U32(b + 20);
        h.XPelsPerMeter = I32(b + 24);
        h.YPelsPerMeter = I32(b + 28);
        h.ClrUsed = U32(b + 32);
        h.ClrImportant = U32(b + 36);
        if (h.HeaderSize >= kInfoHeaderSize + kMasksSize) {
            h.MasksInHeader = true;
            for (int i = 0; i < 3; ++i)
                h.Masks[i] = U32(b + kInfoHeaderSize + 4 * i);
        }
    } else {
        throw EInvalidGraphic::Bitmap();
    }
    if (h.Planes != 1)
        throw EInvalidGraphic::Bitmap();
    return h;
}

void CheckMakeable(const Header &h)
{
    bool ok;
    const uint16_t bpp = h.BitsPerPixel;
    if (h.Core()) {
        ok = bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24;
    } else {
        switch (h.Compression) {
        case 0:
            ok = bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
            break;
        case 1:
            ok = bpp == 8 && h.Height > 0;
            break;
        case 2:
            ok = bpp == 4 && h.Height > 0;
            break;
        case 3:
            ok = bpp == 16 || bpp == 32;
            break;
        default:
            ok = false;
        }
    }
    ok = ok && h.Width > 0 && h.Width <= kMaxWidth && h.Height != 0 && h.Height != INT32_MIN;
    if (!ok || h.RowSize() * h.AbsHeight() > kMaxPixelBytes)
        throw EInvalidGraphic::Bitmap();
}

qint64 Header::ColourEntries() const
{
    const qint64 count = Core() ? 0 : qint64(ClrUsed);
    if (count == 0 && BitsPerPixel <= 8)
        return qint64(1) << BitsPerPixel;
    return count;
}

QList<QRgb> ParsePalette(QByteArrayView bytes, qint64 count, int entrySize)
{
    QList<QRgb> palette;
    palette.reserve(qsizetype(count));
    const auto *u = reinterpret_cast<const unsigned char *>(bytes.data());
    for (qint64 i = 0; i < count; ++i, u += entrySize)
        palette.append(qRgb(u[2], u[1], u[0]));
    return palette;
}

RleScan ScanRle(QByteArrayView data, bool rle4)
{
    const auto *u = reinterpret_cast<const unsigned char *>(data.data());
    const qsizetype n = data.size();
    qsizetype i = 0;
    for (;;) {
        if (i >= n)
            return {-1, i - n}; // the last run's bytes are cut by i - n
        if (i + 2 > n)
            return {-1, i + 2 - n}; // a code cut after its first byte
        const unsigned count = u[i], code = u[i + 1];
        i += 2;
        if (count != 0 || code == 0)
            continue; // encoded run, end of line
        if (code == 1)
            return {i, 0}; // end of bitmap
        if (code == 2)
            i += 2; // delta
        else
            i += ((rle4 ? (code + 1) / 2 : code) + 1) & ~qsizetype(1); // absolute run, 16-bit padded
    }
}

void FillFromHeader(TBmpImage &image, const Header &h)
{
    image.Form = h.Core() ? BmpForm::Core : h.Rle() ? BmpForm::Compressed : BmpForm::Uncompressed;
    image.Width = h.Width;
    image.Height = h.Height;
    image.BitsPerPixel = h.BitsPerPixel;
    image.Compression = h.Compression;
    image.XPelsPerMeter = h.XPelsPerMeter;
    image.YPelsPerMeter = h.YPelsPerMeter;
    image.ClrImportant = h.ClrImportant;
    if (h.Compression == 3)
        std::copy(h.Masks, h.Masks + 3, image.Masks);
}

} // namespace bmp

using namespace bmp;

namespace {

// Reads count bytes from the stream onto the end of buffer, or throws EReadError.
void Append(TStream &stream, QByteArray &buffer, qint64 count)
{
    if (count <= 0)
        return;
    if (count > stream.Remaining())
        throw EReadError();
    const qsizetype old = buffer.size();
    buffer.resize(old + qsizetype(count));
    stream.ReadBuffer(buffer.data() + old, count);
}

// Reads up to count bytes (no more than remain) onto the end of buffer; returns the count.
qint64 AppendAtMost(TStream &stream, QByteArray &buffer, qint64 count)
{
    const qint64 n = std::clamp<qint64>(count, 0, std::max<qint64>(stream.Remaining(), 0));
    Append(stream, buffer, n);
    return n;
}

// Reads run-length data code by code until its end-of-bitmap code or the stream's end.
// Returns false when the stream ended first.
bool AppendRle(TStream &stream, QByteArray &buffer, bool rle4)
{
    for (;;) {
        if (AppendAtMost(stream, buffer, 2) < 2)
            return false;
        const auto count = static_cast<unsigned char>(buffer[buffer.size() - 2]);
        const auto code = static_cast<unsigned char>(buffer[buffer.size() - 1]);
        if (count != 0 || code == 0)
            continue;
        if (code == 1)
            return true;
        const qint64 skip = code == 2 ? 2 : ((rle4 ? (code + 1) / 2 : code) + 1) & ~qint64(1);
        if (AppendAtMost(stream, buffer, skip) < skip)
            return false;
    }
}

// Where the pixel data of a picture starts: at the file header's offset when that lies
// between the end of the colour table and the end of the bytes, else right after the table.
qint64 PixelStart(const Header &h, qint64 tableEnd, qint64 available)
{
    const qint64 offset = h.PixelOffset;
    return offset >= tableEnd && offset <= available ? offset : tableEnd;
}

// Where a compressed picture ends, as the format's own reader finds it: after the image
// size's count of pixel-data bytes from its start when that covers the run-length data's end
// code and stays within the bytes available; otherwise right after the end code. The total
// length is not a witness: where it disagrees, it would carry a reader into what follows.
qint64 CompressedEnd(const Header &h, qint64 start, qint64 rleEnd, qint64 available)
{
    const qint64 sized = start + qint64(h.ImageSize);
    return sized >= rleEnd && sized <= available ? sized : rleEnd;
}

void SetU32(QByteArray &bytes, qsizetype at, qint64 value)
{
    const auto v = uint32_t(value);
    const char field[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    bytes.replace(at, 4, field, 4);
}

// A core header has no field for the size of the pixel data, so a core picture cut short is
// held in the information form, which can say how much of it there is.
void HoldCutPixels(TBmpImage &image)
{
    if (image.Form == BmpForm::Core && image.Pixels.size() < image.FullPixelSize())
        image.Form = BmpForm::Uncompressed;
}

// Keeps only the colour table entries a run-length picture can use in its bytes, which start
// with the table at tableStart: the entries past them are removed and the entry count says
// how many are left. The pixel offset and total length are set right by MakeSelfDelimiting.
void TrimColourTable(TBmpImage &image, const Header &h, qint64 tableStart, qint64 entries)
{
    const qint64 keep = std::min(entries, h.UsableEntries());
    if (keep == entries)
        return;
    const qint64 removed = (entries - keep) * h.EntrySize();
    image.Original.remove(qsizetype(tableStart + keep * h.EntrySize()), qsizetype(removed));
    image.RleOffset -= qsizetype(removed);
    SetU32(image.Original, kFileHeaderSize + 32, keep); // the colour count
}

// Makes a run-length picture delimit itself, so that a reader of the card set file finds
// exactly its start and end again whatever follows it: run-length data cut short is completed
// with zero bytes and an end-of-bitmap code; an image size that would end the picture
// anywhere but at the end of the bytes held is set to their count after the pixel offset; a
// total length that would carry a reader trusting it elsewhere past the end code is set to
// the bytes' count; and a pixel offset that did not name the data's start is set to it. A
// well-formed picture file is left as it is.
void MakeSelfDelimiting(TBmpImage &image, const Header &h)
{
    const RleScan scan = ScanRle(image.RleData(), image.Compression == 2);
    qint64 end = image.RleOffset + scan.End;
    if (scan.End < 0) {
        image.Original.append(QByteArray(scan.Missing, '\0'));
        image.Original.append("\x00\x01", 2);
        end = image.Original.size();
    }
    const qint64 size = image.Original.size();
    if (CompressedEnd(h, image.RleOffset, end, INT64_MAX) != size)
        SetU32(image.Original, kFileHeaderSize + 20, size - image.RleOffset); // the image size
    if (h.FileSize >= end ? h.FileSize != size : end != size)
        SetU32(image.Original, 2, size);
    if (h.PixelOffset != image.RleOffset)
        SetU32(image.Original, 10, image.RleOffset);
}

} // namespace

void TBitmap::ReadFromStream(TStream &stream)
{
    if (stream.Remaining() <= 0) {
        Clear();
        return;
    }
    QByteArray head;
    Append(stream, head, kFileHeaderSize);
    if (head[0] != 'B' || head[1] != 'M')
        throw EInvalidGraphic::Bitmap();
    Append(stream, head, 4);
    const uint32_t headerSize = U32(head.constData() + kFileHeaderSize);
    if (headerSize == kCoreHeaderSize)
        Append(stream, head, kCoreHeaderSize - 4);
    else if (headerSize >= kInfoHeaderSize)
        Append(stream, head, qint64(headerSize) - 4);
    else
        throw EInvalidGraphic::Bitmap();
    const Header h = ParseHeader(head);
    CheckMakeable(h);

    if (h.MasksFollow())
        Append(stream, head, kMasksSize);
    const qint64 headEnd = head.size();
    const qint64 entries = h.ColourEntries();
    if (entries * h.EntrySize() > stream.Remaining())
        throw EReadError();
    Append(stream, head, entries * h.EntrySize());

    auto image = std::make_shared<TBmpImage>();
    FillFromHeader(*image, h);
    if (h.MasksFollow())
        for (int i = 0; i < 3; ++i)
            image->Masks[i] = U32(head.constData() + headEnd - kMasksSize + 4 * i);
    image->Palette =
        ParsePalette(QByteArrayView(head).sliced(headEnd), std::min(entries, h.UsableEntries()), h.EntrySize());

    if (h.Rle()) {
        // The picture file's own bytes: any gap up to its pixel offset, the run-length data
        // to its end code, and whatever its image size still covers.
        const qint64 tableEnd = head.size();
        const qint64 start = PixelStart(h, tableEnd, tableEnd + stream.Remaining());
        Append(stream, head, start - tableEnd);
        if (AppendRle(stream, head, h.Compression == 2)) {
            const qint64 rleEnd = head.size();
            Append(stream, head, CompressedEnd(h, start, rleEnd, rleEnd + stream.Remaining()) - rleEnd);
        }
        image->RleOffset = qsizetype(start);
        image->Original = std::move(head);
        TrimColourTable(*image, h, headEnd, entries);
        MakeSelfDelimiting(*image, h);
    } else {
        const qint64 full = h.RowSize() * h.AbsHeight();
        const qint64 declared = h.Core() || h.ImageSize == 0 ? full : qint64(h.ImageSize);
        // Held at their own size: a growing array would keep room to spare with every picture.
        QByteArray pixels;
        if (const qint64 n = std::clamp<qint64>(declared, 0, std::max<qint64>(stream.Remaining(), 0)); n > 0) {
            pixels = QByteArray(qsizetype(n), Qt::Uninitialized);
            stream.ReadBuffer(pixels.data(), n);
        }
        if (pixels.size() > full)
            pixels.truncate(qsizetype(full));
        image->Pixels = std::move(pixels);
        HoldCutPixels(*image);
    }
    data_ = std::move(image);
}

void TBitmap::CheckFileStart(QByteArrayView head, qint64 size)
{
    if (size == 0)
        return;
    if (size < kFileHeaderSize)
        throw EReadError();
    if (head.size() < kFileHeaderSize)
        return;
    if (head[0] != 'B' || head[1] != 'M')
        throw EInvalidGraphic::Bitmap();
    if (size < kFileHeaderSize + 4)
        throw EReadError();
    if (head.size() < kFileHeaderSize + 4)
        return;
    const uint32_t headerSize = U32(head.data() + kFileHeaderSize);
    const bool known = headerSize == kCoreHeaderSize || headerSize >= kInfoHeaderSize;
    const qint64 headerEnd = kFileHeaderSize + qint64(headerSize == kCoreHeaderSize ? 12 : headerSize);
    if (known && headerEnd > size)
        throw EReadError();
    if (known && headerEnd > head.size())
        return;
    CheckMakeable(ParseHeader(head));
}

TBitmap TBitmap::FromFileBytes(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return TBitmap();
    const qint64 size = bytes.size();
    if (size < kFileHeaderSize)
        throw EReadError();
    if (bytes[0] != 'B' || bytes[1] != 'M')
        throw EInvalidGraphic::Bitmap();
    if (size < kFileHeaderSize + 4)
        throw EReadError();
    const uint32_t headerSize = U32(bytes.data() + kFileHeaderSize);
    const qint64 headerEnd = kFileHeaderSize + qint64(headerSize == kCoreHeaderSize ? 12 : headerSize);
    if ((headerSize == kCoreHeaderSize || headerSize >= kInfoHeaderSize) && headerEnd > size)
        throw EReadError();
    const Header h = ParseHeader(bytes);
    CheckMakeable(h);

    qint64 tableStart = headerEnd + (h.MasksFollow() ? kMasksSize : 0);
    if (tableStart > size)
        throw EReadError();
    qint64 entries = h.ColourEntries();
    if (h.Core() && entries > 0 && h.PixelOffset >= tableStart && h.PixelOffset < tableStart + entries * 3)
        entries = (h.PixelOffset - tableStart) / 3; // a core file with a short colour table
    const qint64 tableEnd = tableStart + entries * h.EntrySize();
    if (tableEnd > size)
        throw EReadError();

    auto image = std::make_shared<TBmpImage>();
    FillFromHeader(*image, h);
    if (h.MasksFollow())
        for (int i = 0; i < 3; ++i)
            image->Masks[i] = U32(bytes.data() + headerEnd + 4 * i);
    image->Palette = ParsePalette(bytes.sliced(tableStart), std::min(entries, h.UsableEntries()), h.EntrySize());
    if (h.Core() && image->BitsPerPixel <= 8)
        image->Palette.resize(qsizetype(1) << image->BitsPerPixel, qRgb(0, 0, 0));

    const qint64 start = PixelStart(h, tableEnd, size);
    if (h.Rle()) {
        image->Original = bytes.toByteArray();
        image->RleOffset = qsizetype(start);
        TrimColourTable(*image, h, tableStart, entries);
        MakeSelfDelimiting(*image, h);
        return TBitmap(std::move(image));
    }
    image->Pixels = bytes.sliced(start, std::min(size - start, h.RowSize() * h.AbsHeight())).toByteArray();
    HoldCutPixels(*image);
    return TBitmap(std::move(image));
}

} // namespace kartelo
