#include "cardmanager.h"
#include "console.h"
#include "exitcode.h"
#include "outputfile.h"
#include "setfile.h"
#include "setjson.h"
#include "verbs.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

namespace kartelo::cli {

namespace {

// A picture file dump could not write.
struct WriteFailure
{
    QString message;
};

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
    QString setPath, pictures, output;
    bool withPictures = false, toFile = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QStringLiteral(u"--pictures") && i + 1 < args.size() && !withPictures) {
            withPictures = true;
            pictures = args[++i];
        } else if (args[i] == QStringLiteral(u"--output") && i + 1 < args.size() && !toFile) {
            toFile = true;
            output = args[++i];
        } else if (setPath.isEmpty() && !args[i].startsWith(QStringLiteral(u"--"))) {
            setPath = args[i];
        } else {
            setPath.clear();
            break;
        }
    }
    if (setPath.isEmpty() || (withPictures && pictures.isEmpty()) || (toFile && output.isEmpty())) {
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
        // Pictures are named relative to the JSON file's folder, so that build finds them
        // from there and both can move together; on standard output, whose file is not
        // known, by their absolute paths.
        const QDir folder(QDir(pictures).absolutePath());
        const QDir base = QFileInfo(output).absoluteDir();
        picture = [folder, base, toFile](const Bitmap &bitmap, const QString &name) -> QJsonValue {
            const QString path = folder.filePath(name + QStringLiteral(u".bmp"));
            if (const QString failure = WriteOutputFile(path, bitmap.ToBytes()); !failure.isEmpty())
                throw WriteFailure{failure};
            return toFile ? base.relativeFilePath(path) : path;
        };
    }
    QByteArray json;
    try {
        json = QJsonDocument(SetToJson(set, picture)).toJson(QJsonDocument::Indented);
    } catch (const WriteFailure &failure) {
        PrintError(failure.message);
        return kExitFailed;
    }
    if (!toFile) {
        WriteOut(json);
    } else if (const QString failure = WriteOutputFile(output, json); !failure.isEmpty()) {
        PrintError(failure);
        return kExitFailed;
    }
    return kExitOk;
}

} // namespace kartelo::cli
