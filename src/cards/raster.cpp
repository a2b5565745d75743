#include "raster.h"

namespace kartelo {

QImage &Raster::Image()
{
    if (image_.isNull()) {
        image_ = QImage(width_, height_, QImage::Format_RGB32);
        image_.fill(Qt::white);
    }
    return image_;
}

QImage &Raster::ImageForRepaint()
{
    if (image_.isNull() || !image_.isDetached())
        image_ = QImage(width_, height_, QImage::Format_RGB32);
    return image_;
}

} // namespace kartelo
