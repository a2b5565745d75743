#pragma once

// Builds BMP files of every form the readers accept from a known pattern of pixels,
// written here independently of the library's own writer, together with the colours a
// correct decoder must give for them.

#include "testutil.h"

#include <QImage>
#include <QList>
#include <QRgb>
#include <QString>

#include <cstdint>

namespace bmpfixture {

using namespace Qt::Literals::StringLiterals;

enum class Layout { Rows, BitFields, Core, Rle };

struct Form
{
    QString name;
    int bitsPerPixel;
    Layout layout = Layout::Rows;
    bool topDown = false;
    uint32_t masks[3] = {0, 0, 0}; // for BitFields
};

// Every stored form: the row forms of each depth bottom-up and top-down, bit fields of
// 16 (5-6-5) and 32 bits (channels in an unusual order), core headers and run-length data.
inline QList<Form> AllForms()
{
    QList<Form> forms;
    for (const bool topDown : {false, true}) {
        const QString suffix = topDown ? u"-topdown"_s : QString();
        for (const int bpp : {1, 4, 8, 16, 24, 32})
            forms.append({u"rgb%1"_s.arg(bpp) + suffix, bpp, Layout::Rows, topDown, {}});
        forms.append({u"bf16-565"_s + suffix, 16, Layout::BitFields, topDown, {0xF800, 0x07E0, 0x001F}});
        forms.append({u"bf32-xbgr"_s + suffix, 32, Layout::BitFields, topDown, {0x000000FF, 0x0000FF00, 0x00FF0000}});
    }
    for (const int bpp : {1, 4, 8, 24})
        forms.append({u"core%1"_s.arg(bpp), bpp, Layout::Core, false, {}});
    forms.append({u"rle4"_s, 4, Layout::Rle, false, {}});
    forms.append({u"rle8"_s, 8, Layout::Rle, false, {}});
    return forms;
}

inline Form FormNamed(const QString &name)
{
    for (const Form &f : AllForms())
        if (f.name == name)
            return f;
    qFatal("no picture form %s", qPrintable(name));
}

inline uint32_t Hash(int x, int y)
{
    uint32_t v = uint32_t(x) * 0x9E3779B1u ^ uint32_t(y) * 0x85EBCA77u;
    v ^= v >> 15;
    v *= 0x2C1B3C6Du;
    return v ^ (v >> 12);
}

// Palette index of a pixel: runs of equal indexes with stretches of noise, so run-length
// data holds both encoded and absolute runs.
inline unsigned Index(int x, int y, int bpp)
{
    const unsigned n = 1u << bpp;
    if (x % 32 >= 24)
        return Hash(x, y) % n;
    return unsigned(x / 5 + y / 3) % n;
}

inline QRgb PaletteEntry(unsigned i) { return qRgb(int(i * 37 % 256), int(i * 91 % 256), int((i * 53 + 7) % 256)); }

// The stored value of a pixel of more than 8 bits (the low bitsPerPixel bits are used).
inline uint32_t Raw(int x, int y) { return Hash(x + 7, y + 11); }

inline unsigned Scale(uint32_t value, uint32_t mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    const uint64_t max = mask >> shift, v = (value & mask) >> shift;
    return unsigned((v * 255 + max / 2) / max);
}

// The colour a decoder must give the pixel at (x, y) of the form.
inline QRgb Expected(const Form &f, int x, int y)
{
    if (f.bitsPerPixel <= 8)
        return PaletteEntry(Index(x, y, f.bitsPerPixel));
    const uint32_t raw = Raw(x, y);
    switch (f.bitsPerPixel) {
    case 16: {
        const uint32_t m[3] = {f.layout == Layout::BitFields ? f.masks[0] : 0x7C00,
                               f.layout == Layout::BitFields ? f.masks[1] : 0x03E0,
                               f.layout == Layout::BitFields ? f.masks[2] : 0x001F};
        return qRgb(int(Scale(raw, m[0])), int(Scale(raw, m[1])), int(Scale(raw, m[2])));
    }
    case 32:
        if (f.layout == Layout::BitFields)
            return qRgb(int(Scale(raw, f.masks[0])), int(Scale(raw, f.masks[1])), int(Scale(raw, f.masks[2])));
        [[fallthrough]];
    default:
        return qRgb(int(raw >> 16 & 0xFF), int(raw >> 8 & 0xFF), int(raw & 0xFF));
    }
}

inline QImage ExpectedImage(const Form &f, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, Expected(f, x, y));
    return image;
}

inline QByteArray PackedRow(const Form &f, int width, int y)
{
    const int rowSize = ((width * f.bitsPerPixel + 31) / 32) * 4;
    QByteArray row(rowSize, '\0');
    auto *u = reinterpret_cast<unsigned char *>(row.data());
    for (int x = 0; x < width; ++x) {
        const uint32_t raw = Raw(x, y);
        switch (f.bitsPerPixel) {
        case 1:
            u[x / 8] |= Index(x, y, 1) << (7 - x % 8);
            break;
        case 4:
            u[x / 2] |= Index(x, y, 4) << (x % 2 ? 0 : 4);
            break;
        case 8:
            u[x] = uchar(Index(x, y, 8));
            break;
        case 16:
            u[2 * x] = uchar(raw), u[2 * x + 1] = uchar(raw >> 8);
            break;
        case 24:
            u[3 * x] = uchar(raw), u[3 * x + 1] = uchar(raw >> 8), u[3 * x + 2] = uchar(raw >> 16);
            break;
        default: // 32: the fourth byte holds noise that must not show
            u[4 * x] = uchar(raw), u[4 * x + 1] = uchar(raw >> 8), u[4 * x + 2] = uchar(raw >> 16);
            u[4 * x + 3] = uchar(raw >> 24);
        }
    }
    return row;
}

// Run-length data of one row: encoded runs for repeats, absolute runs for noise.
inline QByteArray RleRow(int width, int y, int bpp)
{
    QByteArray out;
    const bool rle4 = bpp == 4;
    int x = 0;
    auto runAt = [&](int at) {
        int n = 1;
        while (at + n < width && n < 254 && Index(at + n, y, bpp) == Index(at, y, bpp))
            ++n;
        return n;
    };
    while (x < width) {
        const int run = runAt(x);
        if (run >= 2) {
            const unsigned i = Index(x, y, bpp);
            out.append(char(run)).append(char(rle4 ? (i << 4 | i) : i));
            x += run;
            continue;
        }
        int n = 0;
        while (x + n < width && n < 254 && runAt(x + n) < 2)
            ++n;
        if (n < 3) {
            for (int k = 0; k < n; ++k) {
                const unsigned i = Index(x + k, y, bpp);
                out.append(char(1)).append(char(rle4 ? i << 4 : i));
            }
        } else {
            out.append(char(0)).append(char(n));
            QByteArray bytes(rle4 ? (n + 1) / 2 : n, '\0');
            for (int k = 0; k < n; ++k) {
                const unsigned i = Index(x + k, y, bpp);
                if (rle4)
                    bytes[k / 2] = char(bytes[k / 2] | (k % 2 ? i : i << 4));
                else
                    bytes[k] = char(i);
            }
            if (bytes.size() % 2)
                bytes.append('\0');
            out.append(bytes);
        }
        x += n;
    }
    return out;
}

// A whole BMP file of the form holding the pattern at the given size.
inline QByteArray File(const Form &f, int width, int height)
{
    using testutil::Le16;
    using testutil::Le32;
    const bool core = f.layout == Layout::Core;
    QByteArray table;
    if (f.bitsPerPixel <= 8)
        for (unsigned i = 0; i < (1u << f.bitsPerPixel); ++i) {
            const QRgb c = PaletteEntry(i);
            table.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
            if (!core)
                table.append('\0');
        }
    QByteArray pixels;
    if (f.layout == Layout::Rle) {
        for (int row = 0; row < height; ++row) {
            pixels.append(RleRow(width, height - 1 - row, f.bitsPerPixel));
            pixels.append(row == height - 1 ? QByteArray("\0\1", 2) : QByteArray("\0\0", 2));
        }
    } else {
        for (int row = 0; row < height; ++row)
            pixels.append(PackedRow(f, width, f.topDown ? row : height - 1 - row));
    }
    QByteArray header;
    if (core) {
        header = Le32(12) + Le16(quint16(width)) + Le16(quint16(height)) + Le16(1) + Le16(quint16(f.bitsPerPixel));
    } else {
        const quint32 compression = f.layout == Layout::BitFields ? 3
            : f.layout == Layout::Rle                             ? (f.bitsPerPixel == 8 ? 1 : 2)
                                                                  : 0;
        header = Le32(40) + Le32(quint32(width)) + Le32(quint32(f.topDown ? -height : height)) + Le16(1)
            + Le16(quint16(f.bitsPerPixel)) + Le32(compression) + Le32(quint32(pixels.size())) + Le32(2835) + Le32(2835)
            + Le32(0) + Le32(0);
        if (f.layout == Layout::BitFields)
            header += Le32(f.masks[0]) + Le32(f.masks[1]) + Le32(f.masks[2]);
    }
    const quint32 offset = quint32(14 + header.size() + table.size());
    return QByteArray("BM") + Le32(offset + quint32(pixels.size())) + Le32(0) + Le32(offset) + header + table + pixels;
}

} // namespace bmpfixture
