#pragma once

// Helpers shared by the BMP reader, writer and decoder. Internal to the card library.

#include "bitmap.h"

#include <QByteArrayView>

#include <cstdint>

namespace kartelo::bmp {

inline constexpr int kFileHeaderSize = 14;
inline constexpr int kCoreHeaderSize = 12;
inline constexpr int kInfoHeaderSize = 40;
inline constexpr int kMasksSize = 12;
// The largest pixel data a picture may declare; larger headers cannot make a bitmap.
inline constexpr qint64 kMaxPixelBytes = qint64(256) * 1024 * 1024;
// The widest picture: keeps a single row, the least a damaged picture is stored with, small.
inline constexpr int kMaxWidth = 65535;

inline uint16_t U16(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return uint16_t(u[0] | (u[1] << 8));
}

inline uint32_t U32(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return uint32_t(u[0]) | (uint32_t(u[1]) << 8) | (uint32_t(u[2]) << 16) | (uint32_t(u[3]) << 24);
}

inline int32_t I32(const char *p) { return int32_t(U32(p)); }

// The parsed file header and bitmap header of a picture.
struct Header
{
    uint32_t FileSize = 0;    // total length field of the file header
    uint32_t PixelOffset = 0; // pixel data offset field of the file header
    uint32_t HeaderSize = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    uint16_t Planes = 0;
    uint16_t BitsPerPixel = 0;
    uint32_t Compression = 0;
    uint32_t ImageSize = 0;
    int32_t XPelsPerMeter = 0;
    int32_t YPelsPerMeter = 0;
    uint32_t ClrUsed = 0;
    uint32_t ClrImportant = 0;
    uint32_t Masks[3] = {0, 0, 0};
    bool MasksInHeader = false; // a header of 52 bytes or more carries the masks itself

    bool Core() const { return HeaderSize == kCoreHeaderSize; }
    bool Rle() const { return Compression == 1 || Compression == 2; }
    // Masks stored after a 40-byte header.
    bool MasksFollow() const
    {
        return HeaderSize == kInfoHeaderSize && Compression == 3 && (BitsPerPixel == 16 || BitsPerPixel == 32);
    }
    qint64 ColourEntries() const;
    // The most colour table entries the picture can use: 2, 16 or 256 for 1, 4 and 8 bits per
    // pixel; 256 above, where a table only suggests colours for displays of fewer.
    qint64 UsableEntries() const { return BitsPerPixel <= 8 ? qint64(1) << BitsPerPixel : 256; }
    int EntrySize() const { return Core() ? 3 : 4; }
    int AbsHeight() const { return Height < 0 ? -Height : Height; }
    qint64 RowSize() const { return ((qint64(Width) * BitsPerPixel + 31) / 32) * 4; }
};

// Parses "BM", the header size and the header proper from bytes that hold at least the
// 14-byte file header and the whole bitmap header. Throws EInvalidGraphic for a wrong
// signature, an unsupported header size or a plane count other than 1.
Header ParseHeader(QByteArrayView bytes);

// Throws EInvalidGraphic when no bitmap can be made of the header: unknown depth or
// compression, a size of 0, run-length data stored top-down, a width above kMaxWidth, or
// more than kMaxPixelBytes of pixel data.
void CheckMakeable(const Header &h);

// Reads a colour table of count entries of entrySize bytes.
QList<QRgb> ParsePalette(QByteArrayView bytes, qint64 count, int entrySize);

// Where run-length data ends: just past its end-of-bitmap code, or -1 when the data ends
// before one; then `missing` counts the bytes that would complete its last code.
struct RleScan
{
    qsizetype End;
    qsizetype Missing;
};
RleScan ScanRle(QByteArrayView data, bool rle4);

// Fills the fields of the image that come from the header.
void FillFromHeader(TBmpImage &image, const Header &h);

} // namespace kartelo::bmp
