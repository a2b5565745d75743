/*
 * Measures the memory pictures take and makes equal pictures share one copy. Both work on the
 * contents behind a bitmap, so bitmaps sharing contents count as one.
 */
#include "picturepool.h"

#include <algorithm>

namespace kartelo {

void TPictureSet::Add(const TBitmap &picture)
{
    // Only the first insertion of an image adds its bytes; an empty picture adds none.
    if (const TBmpImage *image = picture.Data(); image && held_.insert(image).second)
        bytes_ += BytesOf(*image);
}

qint64 TPictureSet::BytesOf(const TBmpImage &image)
{
    // Palette entries are counted at their size in bytes: 256 colours of 4 bytes add 1024.
    return image.Pixels.size() + image.Original.size() + image.Palette.size() * qint64(sizeof(QRgb))
        + image.TopLeft.sizeInBytes();
}

bool TPicturePool::SameContents(const TBmpImage &a, const TBmpImage &b)
{
    return a.Form == b.Form && a.Width == b.Width && a.Height == b.Height && a.BitsPerPixel == b.BitsPerPixel
        && a.Compression == b.Compression && std::equal(a.Masks, a.Masks + 3, b.Masks)
        && a.XPelsPerMeter == b.XPelsPerMeter && a.YPelsPerMeter == b.YPelsPerMeter && a.ClrImportant == b.ClrImportant
        && a.RleOffset == b.RleOffset && a.Palette == b.Palette && a.Pixels == b.Pixels && a.Original == b.Original;
}

TBitmap TPicturePool::Intern(const TBitmap &picture)
{
    const std::shared_ptr<const TBmpImage> &contents = picture.Contents();
    if (!contents)
        return picture;
    // Expired entries go first, so each lock below yields an image that can be dereferenced.
    std::erase_if(known_, [](const std::weak_ptr<const TBmpImage> &known) { return known.expired(); });
    for (const std::weak_ptr<const TBmpImage> &known : known_) {
        std::shared_ptr<const TBmpImage> held = known.lock();
        if (held == contents)
            return picture;
        if (SameContents(*held, *contents))
            return TBitmap(std::move(held));
    }
    // The pool keeps only a weak pointer, so it never keeps a picture alive.
    known_.push_back(contents);
    return picture;
}

} // namespace kartelo
