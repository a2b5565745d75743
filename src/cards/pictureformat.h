#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace kartelo {

// The kinds of graphic a picture can hold.
enum class TGraphicKind {
    None,
    Bitmap,
    Icon,
    Metafile,
    Raster, // a PNG, JPEG, GIF or WebP picture, which becomes a bitmap when taken as one
};

// A picture file format that pictures can be loaded from.
struct TPictureFormat
{
    QString Extension;   // lower case, without the dot
    QString Description; // as the open picture dialog shows it
    TGraphicKind Kind;
    QByteArray ReaderFormat = {}; // the format as Qt's image readers name it, for TRaster
};

// One entry of the open picture dialog's filter list.
struct TPictureFilter
{
    QString Text;    // as shown: the description and the pattern in brackets
    QString Pattern; // patterns joined by ";"
};

// The registered formats, in order of registration: webp, gif, jpeg, jpg, png, then wmf, emf,
// ico, bmp. No other format can be loaded.
const QList<TPictureFormat> &RegisteredPictureFormats();

// The format registered for the extension, compared in lower case; nullptr when none is.
const TPictureFormat *FindPictureFormat(const QString &extension);

// The extension of a path as written: what follows the last dot of the file name, or empty
// when the file name has no dot. The dot is not part of it.
QString PictureExtension(const QString &path);

// Whether loading the file at the path picks a registered format by its extension, which is
// how loading tells picture files from other files.
bool IsPictureFileName(const QString &path);

// The open picture dialog's filter list: all registered formats first, then one entry per
// format from the last registered to the first.
QList<TPictureFilter> PictureFilters();

} // namespace kartelo
