/*
 * Builds the complete PNG or BMP file in memory before handing its bytes to SaveFileSafely, so a
 * failed PNG encoding throws before the save begins.
 */
#include "picturesave.h"

#include "bitmap.h"
#include "errors.h"
#include "safesave.h"
#include "stream.h"

#include <QBuffer>
#include <QImageWriter>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

// Expects the extension without its dot: "PNG" gives Png, while ".png" and "jpg" give none.
std::optional<TPictureFileType> PictureFileTypeOf(const QString &extension)
{
    const QString lower = extension.toLower();
    if (lower == u"png"_s)
        return TPictureFileType::Png;
    if (lower == u"bmp"_s)
        return TPictureFileType::Bmp;
    return std::nullopt;
}

bool SavePictureFile(const TBitmap &bitmap, const QString &path, TPictureFileType type)
{
    QByteArray bytes;
    if (type == TPictureFileType::Bmp) {
        bytes = bitmap.ToBytes();
    } else {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        if (!writer.write(bitmap.ToImage()))
            throw EWriteError();
    }
    return SaveFileSafely(path, [&bytes](TStream &stream) { stream.WriteBuffer(bytes.constData(), bytes.size()); });
}

} // namespace kartelo
