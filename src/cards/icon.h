#pragma once

#include <QByteArray>
#include <QImage>

#include <memory>

namespace kartelo {

// An icon read from an icon file. It is kept as the file's bytes; its first image is decoded
// for display on first use.
class TIcon
{
public:
    // Reads a whole icon file. Throws EReadError when the bytes end inside the 6-byte header
    // and EInvalidGraphic (icon) when the header names no icon (type 0 or 1).
    static TIcon FromFileBytes(const QByteArray &bytes);

    // The size of the first image as the icon's directory gives it; 0 x 0 without one.
    int Width() const { return width_; }
    int Height() const { return height_; }
    const QByteArray &Bytes() const { return bytes_; }

    // The first image decoded by Qt's icon reader; a null image when it cannot decode it.
    const QImage &Image() const;

private:
    QByteArray bytes_;
    int width_ = 0;
    int height_ = 0;
    // Shared by copies, made on first use.
    std::shared_ptr<QImage> image_ = std::make_shared<QImage>();
    std::shared_ptr<bool> decoded_ = std::make_shared<bool>(false);
};

} // namespace kartelo
