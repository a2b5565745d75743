/*
 * Creates the image on first use, white from Image() but with unset pixels from ImageForRepaint(),
 * whose caller must paint them all.
 */
#include "raster.h"

namespace kartelo {

QImage &TRaster::Image()
{
    if (image_.isNull()) {
        image_ = QImage(width_, height_, QImage::Format_RGB32);
        image_.fill(Qt::white);
    }
    return image_;
}

QImage &TRaster::ImageForRepaint()
{
    // Replacing a shared image avoids copying pixels about to be overwritten.
    if (image_.isNull() || !image_.isDetached())
        image_ = QImage(width_, height_, QImage::Format_RGB32);
    return image_;
}

} // namespace kartelo
