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
    // or the directory of images it announces, and
    // EInvalidGraphic (icon) when the header names no icon: a reserved word other than 0, a
    // type other than 0 or 1, or no image at all.
    static TIcon FromFileBytes(const QByteArray &bytes);
    // Throws what FromFileBytes throws for a file of `size` bytes that begins with `head`, as
    // far as that decides it, so that a file that is no icon is refused before it is read whole.
    static void CheckFileStart(QByteArrayView head, qint64 size);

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
