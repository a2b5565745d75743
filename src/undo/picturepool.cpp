#include "picturepool.h"

#include <algorithm>

namespace kartelo {

void TPictureSet::Add(const TBitmap &picture)
{
    if (const BmpImage *image = picture.Data(); image && held_.insert(image).second)
        bytes_ += BytesOf(*image);
}

qint64 TPictureSet::BytesOf(const BmpImage &image)
{
    return image.pixels.size() + image.original.size() + image.palette.size() * qint64(sizeof(QRgb))
        + image.topLeft.sizeInBytes();
}

bool TPicturePool::SameContents(const BmpImage &a, const BmpImage &b)
{
    return a.form == b.form && a.width == b.width && a.height == b.height && a.bitsPerPixel == b.bitsPerPixel
        && a.compression == b.compression && std::equal(a.masks, a.masks + 3, b.masks)
        && a.xPelsPerMeter == b.xPelsPerMeter && a.yPelsPerMeter == b.yPelsPerMeter && a.clrImportant == b.clrImportant
        && a.rleOffset == b.rleOffset && a.palette == b.palette && a.pixels == b.pixels && a.original == b.original;
}

TBitmap TPicturePool::Intern(const TBitmap &picture)
{
    const std::shared_ptr<const BmpImage> &contents = picture.Contents();
    if (!contents)
        return picture;
    std::erase_if(known_, [](const std::weak_ptr<const BmpImage> &known) { return known.expired(); });
    for (const std::weak_ptr<const BmpImage> &known : known_) {
        std::shared_ptr<const BmpImage> held = known.lock();
        if (held == contents)
            return picture;
        if (SameContents(*held, *contents))
            return TBitmap(std::move(held));
    }
    known_.push_back(contents);
    return picture;
}

} // namespace kartelo
