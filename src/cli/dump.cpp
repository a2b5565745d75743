#include "cardmanager.h"
#include "console.h"
#include "exitcode.h"
#include "setfile.h"
#include "setjson.h"
#include "verbs.h"

#include <QDir>
#include <QJsonDocument>
#include <QSaveFile>

namespace kartelo::cli {

namespace {

// A picture file dump could not write.
struct WriteFailure
{
    QString message;
};

// Writes the bytes to the path, replacing any file there only once they are all written.
void WriteFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw WriteFailure{QStringLiteral(u"%1: %2").arg(QDir::toNativeSeparators(path), file.errorString())};
}

} // namespace

int Dump(const QStringList &given)
{
    QStringList args = given;
    if (const qsizetype format = args.indexOf(QStringLiteral(u"--format")); format >= 0 && format + 1 < args.size()) {
        if (args[format + 1] == QStringLiteral(u"csv"))
            return DumpCsv(args);
        if (args[format + 1] == QStringLiteral(u"json"))
            args.remove(format, 2);
    }
    QString setPath, pictures;
    bool withPictures = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QStringLiteral(u"--pictures") && i + 1 < args.size() && !withPictures) {
            withPictures = true;
            pictures = args[++i];
        } else if (setPath.isEmpty() && !args[i].startsWith(QStringLiteral(u"--"))) {
            setPath = args[i];
        } else {
            setPath.clear();
            break;
        }
    }
    if (setPath.isEmpty() || (withPictures && pictures.isEmpty())) {
        PrintError(Usage());
        return kExitUsage;
    }

    TCardManager set;
    if (const int status = LoadSet(setPath, set); status != kExitOk)
        return status;

    PictureToJson picture = [](const Bitmap &bitmap, const QString &) -> QJsonValue {
        return DescribePicture(bitmap);
    };
    if (withPictures) {
        if (!QDir().mkpath(pictures)) {
            PrintError(QStringLiteral(u"%1: the folder cannot be made").arg(QDir::toNativeSeparators(pictures)));
            return kExitFailed;
        }
        const QString prefix = pictures.endsWith(QLatin1Char('/')) ? pictures : pictures + QLatin1Char('/');
        picture = [prefix](const Bitmap &bitmap, const QString &name) -> QJsonValue {
            const QString path = prefix + name + QStringLiteral(u".bmp");
            WriteFile(path, bitmap.ToBytes());
            return path;
        };
    }
    try {
        const QJsonObject json = SetToJson(set, picture);
        WriteOut(QJsonDocument(json).toJson(QJsonDocument::Indented));
    } catch (const WriteFailure &failure) {
        PrintError(failure.message);
        return kExitFailed;
    }
    return kExitOk;
}

} // namespace kartelo::cli
