#pragma once

#include <QImage>

namespace kartelo {

// A drawing surface of a fixed size whose pixels exist only once something draws on it,
// so that objects that may be drawn (a card's preview) cost nothing until then.
class TRaster
{
public:
    TRaster(int width, int height) : width_(width), height_(height) {}

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Allocated() const { return !image_.isNull(); }

    // The pixels for drawing; made (RGB32, white) on the first call.
    QImage &Image();
    // The pixels for a drawing that paints every one of them: like Image(), but when a
    // copy of the last drawing is held elsewhere, new pixels (contents undefined) are made
    // instead of duplicating the old ones first. The held copy never changes.
    QImage &ImageForRepaint();
    // The pixels as last drawn; a null image while nothing has drawn them.
    const QImage &Image() const { return image_; }
    // Frees the pixels.
    void Release() { image_ = QImage(); }

private:
    int width_;
    int height_;
    QImage image_;
};

} // namespace kartelo
