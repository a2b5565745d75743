// What the sheet and workbook fuzz targets share: a set's file bytes, and the picture every
// picture cell stands for.
#pragma once

#include "bitmap.h"
#include "cardmanager.h"
#include "stream.h"

#include <QImage>
#include <QString>

namespace kartelo::fuzz {

inline QByteArray Save(const TCardManager &m)
{
    TMemoryStream out;
    m.SaveToStream(out);
    return out.Bytes();
}

// Every picture cell stands for the same small picture.
inline TBitmap AnyPicture(const QString &)
{
    static const TBitmap picture = [] {
        QImage image(3, 2, QImage::Format_RGB32);
        image.fill(Qt::blue);
        return TBitmap::FromImage(image);
    }();
    return picture;
}

} // namespace kartelo::fuzz
