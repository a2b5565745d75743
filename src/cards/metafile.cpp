/*
 * Recognises enhanced and placeable metafiles by their headers and works out their size in screen
 * pixels, without interpreting the drawing records. CheckFileStart can judge the head of a file
 * before the rest is read; FromFileBytes runs the same check on the whole and then relies on it
 * when it cuts the bytes and reads header fields. Header numbers are little-endian and are
 * assembled byte by byte, so neither alignment nor the machine's byte order matters. The readers
 * do no bounds checks: callers must establish the length first.
 */
#include "metafile.h"

#include "errors.h"

#include <algorithm>
#include <cstdint>

namespace kartelo {

namespace {

constexpr qsizetype kEnhancedMinimum = 100;   // an enhanced metafile is longer than this
constexpr qsizetype kEnhancedHeaderSize = 88; // the header record up to its reference sizes
constexpr qsizetype kPlaceableSize = 22;
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr qint64 kScreenPixelsPerInch = 96;
constexpr qint64 kHundredthMmPerInch = 2540;
constexpr qint64 kLargestSide = 1 << 20; // keeps size arithmetic far from overflow

uint32_t U32(QByteArrayView b, qsizetype at)
{
    const auto *u = reinterpret_cast<const uchar *>(b.constData() + at);
    return uint32_t(u[0]) | (uint32_t(u[1]) << 8) | (uint32_t(u[2]) << 16) | (uint32_t(u[3]) << 24);
}

int32_t I32(QByteArrayView b, qsizetype at) { return int32_t(U32(b, at)); }

uint16_t U16(QByteArrayView b, qsizetype at) { return uint16_t(uchar(b[at]) | (uchar(b[at + 1]) << 8)); }

int16_t I16(QByteArrayView b, qsizetype at) { return int16_t(U16(b, at)); }

// A frame whose edges are reversed gives a negative value, which becomes 0.
int Side(qint64 value) { return int(std::clamp<qint64>(value, 0, kLargestSide)); }

// `size` is the whole file's, of which `bytes` may be the head.
bool IsEnhanced(QByteArrayView bytes, qint64 size)
{
    // The head itself must exceed 100 bytes; a shorter one is not recognised as enhanced, whatever
    // the file's size.
    return size > kEnhancedMinimum && bytes.size() > kEnhancedMinimum && U32(bytes, 0) == 1
        && bytes.sliced(40, 4) == QByteArrayView(" EMF");
}

// The placeable header's key and checksum.
bool IsPlaceable(QByteArrayView bytes)
{
    if (bytes.size() < kPlaceableSize || U32(bytes, 0) != kPlaceableKey)
        return false;
    uint16_t checksum = 0;
    // XORs the ten 16-bit words before the checksum, which is stored at byte 20.
    for (qsizetype at = 0; at < 20; at += 2)
        checksum ^= U16(bytes, at);
    return checksum == U16(bytes, 20);
}

// One side of an enhanced metafile: its frame, given in 0.01 mm, in screen pixels.
int EnhancedSide(QByteArrayView bytes, int axis)
{
    // Subtracting as 64-bit values avoids overflow from extreme 32-bit edges. A frame from 0 to
    // 2540 is one inch and gives 2540 * 96 / 2540 = 96 pixels.
    const qint64 frameLow = I32(bytes, 24 + 4 * axis), frameHigh = I32(bytes, 32 + 4 * axis);
    return Side((frameHigh - frameLow) * kScreenPixelsPerInch / kHundredthMmPerInch);
}

} // namespace

qint64 TMetafile::CheckFileStart(QByteArrayView head, qint64 size)
{
    if (IsEnhanced(head, size)) {
        const qint64 recordSize = U32(head, 4);
        const qint64 declared = U32(head, 48);
        // A declared length beyond the file means it was cut short, a read error; a header record
        // that is too small or longer than the declared length is an invalid picture instead.
        if (declared > size)
            throw EReadError();
        if (recordSize < kEnhancedHeaderSize || recordSize > declared)
            throw EInvalidGraphic::Metafile();
        return std::max<qint64>(declared, head.size());
    }
    if (!IsPlaceable(head))
        throw EInvalidGraphic::Metafile();
    return size;
}

TMetafile TMetafile::FromFileBytes(const QByteArray &bytes)
{
    // Must come first: it throws unless the declared length fits the bytes, or the placeable
    // header is complete, which the reads below depend on.
    CheckFileStart(bytes, bytes.size());
    TMetafile metafile;
    if (IsEnhanced(bytes, bytes.size())) {
        const qint64 declared = U32(bytes, 48);
        metafile.enhanced_ = true;
        metafile.bytes_ = bytes.left(qsizetype(declared));
        metafile.width_ = EnhancedSide(bytes, 0);
        metafile.height_ = EnhancedSide(bytes, 1);
        return metafile;
    }
    const qint64 unitsPerInch = U16(bytes, 14);
    // With 0 units per inch there is no scale to divide by, and the size stays 0 x 0. Otherwise a
    // box 2880 units wide at 1440 per inch gives 192 pixels.
    if (unitsPerInch > 0) {
        metafile.width_ = Side((qint64(I16(bytes, 10)) - I16(bytes, 6)) * kScreenPixelsPerInch / unitsPerInch);
        metafile.height_ = Side((qint64(I16(bytes, 12)) - I16(bytes, 8)) * kScreenPixelsPerInch / unitsPerInch);
    }
    metafile.bytes_ = bytes;
    return metafile;
}

} // namespace kartelo
