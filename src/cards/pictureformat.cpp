/*
 * Keeps one table that ties file extensions to graphic kinds and answers every question about
 * picture formats from it. A path is first reduced to its extension, which is then looked up in
 * the table. The dialog's filters are built from the same table, so a format added there is found
 * and offered without further changes.
 */
#include "pictureformat.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

const QList<TPictureFormat> &RegisteredPictureFormats()
{
    // The formats of today's drawing programs and cameras come first, so that the filter
    // list, built from the last registered, offers them after the four of old.
    static const QList<TPictureFormat> formats = {
        {u"webp"_s, u"WebP 画像"_s, TGraphicKind::Raster, "webp"},
        {u"gif"_s, u"GIF 画像"_s, TGraphicKind::Raster, "gif"},
        {u"jpeg"_s, u"JPEG 画像"_s, TGraphicKind::Raster, "jpeg"},
        {u"jpg"_s, u"JPEG 画像"_s, TGraphicKind::Raster, "jpeg"},
        {u"png"_s, u"PNG 画像"_s, TGraphicKind::Raster, "png"},
        {u"wmf"_s, u"メタファイル"_s, TGraphicKind::Metafile},
        {u"emf"_s, u"エンハンス メタファイル"_s, TGraphicKind::Metafile},
        {u"ico"_s, u"アイコン"_s, TGraphicKind::Icon},
        {u"bmp"_s, u"ビットマップ"_s, TGraphicKind::Bitmap},
    };
    return formats;
}

const TPictureFormat *FindPictureFormat(const QString &extension)
{
    const QString lower = extension.toLower();
    // The pointer returned leads into the static list, so it stays valid after the call and must
    // not be freed.
    for (const TPictureFormat &format : RegisteredPictureFormats())
        if (format.Extension == lower)
            return &format;
    return nullptr;
}

QString PictureExtension(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    const qsizetype separator = path.lastIndexOf(u'/');
    // A dot before the last slash belongs to a folder: "a.b/c" has no extension. A name ending in
    // a dot also gives an empty one.
    if (dot < 0 || dot < separator)
        return QString();
    return path.mid(dot + 1);
}

bool IsPictureFileName(const QString &path) { return FindPictureFormat(PictureExtension(path)) != nullptr; }

QList<TPictureFilter> PictureFilters()
{
    QList<TPictureFilter> entries;
    QStringList patterns;
    const QList<TPictureFormat> &formats = RegisteredPictureFormats();
    for (auto it = formats.crbegin(); it != formats.crend(); ++it) {
        const QString pattern = u"*."_s + it->Extension;
        patterns.append(pattern);
        entries.append({u"%1 (%2)"_s.arg(it->Description, pattern), pattern});
    }
    // The combined entry needs every pattern, so it is made after the loop and put in front; its
    // patterns run from "*.bmp" to "*.webp".
    const QString all = patterns.join(u';');
    entries.prepend({u"すべてのファイル (%1)"_s.arg(all), all});
    return entries;
}

} // namespace kartelo
