#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace kartelo {

// A picture read from a PNG, JPEG, GIF or WebP file: its pixels (the first frame of an
// animation, a photo turned as its orientation tag says), with any transparency already laid
// over white, as the bitmap it becomes.
class TRasterImage
{
public:
    // Reads a whole file of the format named as Qt's image readers name it ("png", "jpeg",
    // "gif", "webp"). The bytes must be of that format: a file of another format under the
    // name throws EInvalidGraphic (bitmap), as does a damaged or cut-short file and a picture
    // too large to become a bitmap.
    static TRasterImage FromFileBytes(const QByteArray &bytes, const QByteArray &format);
    // The same for a picture to be scaled down to fit `bound` and centred on white: a JPEG, PNG
    // or WebP picture is decoded at the fitted size directly, so any size is taken with memory
    // bounded by the fitted size; a GIF is decoded whole, and refused beyond the same limit as
    // FromFileBytes.
    static TRasterImage FromFileBytesToFit(const QByteArray &bytes, const QByteArray &format, const QSize &bound);
    // The same for showing a picture at a size within `bound`: decoded at that size directly
    // where its format allows it, as FromFileBytesToFit does, without the white around it.
    // Width() and Height() give the picture's own size, Image() the smaller pixels.
    static TRasterImage FromFileBytesToShow(const QByteArray &bytes, const QByteArray &format, const QSize &bound);
    // The picture's size as its header gives it, without decoding it; invalid when the bytes
    // are not of the format.
    static QSize HeaderSize(const QByteArray &bytes, const QByteArray &format);
    // Whether a picture of that size can become a bitmap: what FromFileBytes takes.
    static bool BitmapMakeable(const QSize &size);

    int Width() const { return size_.width(); }
    int Height() const { return size_.height(); }
    // Opaque RGB32 pixels, of the picture's own size but for FromFileBytesToShow.
    const QImage &Image() const { return image_; }

private:
    QImage image_;
    QSize size_;
};

// The image scaled down to fit inside `bound` with its proportions kept (never enlarged),
// smoothly, and centred on a white picture of exactly the bound's size.
QImage FitOnWhite(const QImage &image, const QSize &bound);

// Lays the image's transparent pixels over white: opaque RGB32 pixels.
QImage OverWhite(const QImage &image);

} // namespace kartelo
