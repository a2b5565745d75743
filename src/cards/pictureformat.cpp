#include "pictureformat.h"

#include <QStringList>

namespace kartelo {

const QList<TPictureFormat> &RegisteredPictureFormats()
{
    static const QList<TPictureFormat> formats = {
        {QStringLiteral(u"wmf"), QStringLiteral(u"メタファイル"), TGraphicKind::Metafile},
        {QStringLiteral(u"emf"), QStringLiteral(u"エンハンス メタファイル"), TGraphicKind::Metafile},
        {QStringLiteral(u"ico"), QStringLiteral(u"アイコン"), TGraphicKind::Icon},
        {QStringLiteral(u"bmp"), QStringLiteral(u"ビットマップ"), TGraphicKind::Bitmap},
    };
    return formats;
}

const TPictureFormat *FindPictureFormat(const QString &extension)
{
    const QString lower = extension.toLower();
    for (const TPictureFormat &format : RegisteredPictureFormats())
        if (format.Extension == lower)
            return &format;
    return nullptr;
}

QString PictureExtension(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const qsizetype separator = path.lastIndexOf(QLatin1Char('/'));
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
        const QString pattern = QStringLiteral(u"*.") + it->Extension;
        patterns.append(pattern);
        entries.append({QStringLiteral(u"%1 (%2)").arg(it->Description, pattern), pattern});
    }
    const QString all = patterns.join(QLatin1Char(';'));
    entries.prepend({QStringLiteral(u"すべてのファイル (%1)").arg(all), all});
    return entries;
}

} // namespace kartelo
