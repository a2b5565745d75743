#pragma once

// Picture files of a few hundred bytes whose headers declare a huge size.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QString>

namespace picturebombs {

inline QByteArray Hex(const char *hex) { return QByteArray::fromHex(hex); }

inline QByteArray Le32(quint32 v)
{
    const char bytes[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    return QByteArray(bytes, 4);
}

inline QByteArray Le16(quint16 v)
{
    const char bytes[2] = {char(v), char(v >> 8)};
    return QByteArray(bytes, 2);
}

// A lossless WebP of one red pixel whose header says 16383 x 16383: every pixel decodes from no
// bits at all, so the whole size decodes from 36 bytes.
inline QByteArray Webp()
{
    return Hex("524946461C000000574542505650384C0F0000002F"
               "FEBFFF0F" // 14 bits of width - 1, 14 of height - 1: 16382, 16382
               "0710FD8FFE0722A2FF0100");
}

// A JPEG of 16 x 16 grey pixels whose frame header says 16000 x 16000: the missing data
// decodes as grey.
inline QByteArray Jpeg()
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(QColor(90, 90, 90));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "jpeg").write(image);
    const qsizetype frame = bytes.indexOf(Hex("FFC0"));
    if (frame < 0)
        return {};
    bytes.replace(frame + 5, 4, Hex("3E803E80"));
    return bytes;
}

// A PNG chunk: length, type, data and CRC.
inline QByteArray PngChunk(const QByteArray &type, const QByteArray &data)
{
    const auto be32 = [](quint32 v) {
        QByteArray out;
        for (int shift : {24, 16, 8, 0})
            out.append(char(v >> shift));
        return out;
    };
    const QByteArray body = type + data;
    quint32 crc = 0xFFFFFFFF;
    for (char byte : body) {
        crc ^= uchar(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320 & (0u - (crc & 1)));
    }
    return be32(quint32(data.size())) + body + be32(crc ^ 0xFFFFFFFF);
}

// A PNG of 16000 x 16000 pixels of 8-bit RGB with the pixels of one row and a half.
inline QByteArray Png()
{
    const QByteArray header = Hex("00003E8000003E80"
                                  "0802000000"); // RGB, 8 bits, no interlace
    const QByteArray zlib = qCompress(QByteArray(72000, '\0')).mid(4);
    return Hex("89504E470D0A1A0A") + PngChunk("IHDR", header) + PngChunk("IDAT", zlib) + PngChunk("IEND", {});
}

// A GIF whose screen and one frame are 65535 x 65535, with a few codes of pixels.
inline QByteArray Gif()
{
    return QByteArray("GIF89a")
        + Hex("FFFFFFFF800000"
              "000000FFFFFF") // screen, two colours
        + Hex("2C00000000FFFFFFFF00") + Hex("02024C0100") + Hex("3B");
}

// A 1-bit bitmap of 65535 x 32768, the largest its reader takes, cut short after 16 bytes of
// pixels: what is missing draws black.
inline QByteArray Bmp()
{
    const quint32 offset = 14 + 40 + 8;
    return QByteArray("BM") + Le32(offset + 16) + Le32(0) + Le32(offset) + Le32(40) + Le32(65535) + Le32(32768)
        + Le16(1) + Le16(1) + Le32(0) + Le32(0) + Le32(0) + Le32(0) + Le32(2) + Le32(0) + Hex("00000000FFFFFF00")
        + QByteArray(16, '\0');
}

// A run-length-encoded 8-bit bitmap of 65535 x 4096 whose data ends at once: every pixel is
// colour 0, black.
inline QByteArray Rle()
{
    const quint32 offset = 14 + 40 + 8;
    return QByteArray("BM") + Le32(offset + 2) + Le32(0) + Le32(offset) + Le32(40) + Le32(65535) + Le32(4096) + Le16(1)
        + Le16(8) + Le32(1) + Le32(2) + Le32(0) + Le32(0) + Le32(2) + Le32(0) + Hex("00000000FFFFFF00") + Hex("0001");
}

// Where the pixels that are not white lie on a picture, as "WxH at (X, Y)", or "all white".
inline QString NonWhiteArea(const QImage &image)
{
    QRect area;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                area |= QRect(x, y, 1, 1);
    if (area.isEmpty())
        return QStringLiteral("all white");
    return QStringLiteral("%1x%2 at (%3, %4)").arg(area.width()).arg(area.height()).arg(area.x()).arg(area.y());
}

} // namespace picturebombs
