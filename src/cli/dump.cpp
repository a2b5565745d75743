#include "cardmanager.h"
#include "console.h"
#include "exitcode.h"
#include "filename.h"
#include "outputfile.h"
#include "setfile.h"
#include "setjson.h"
#include "verbs.h"

#include <QDir>
#include <QJsonDocument>

using namespace Qt::Literals::StringLiterals;

namespace kartelo::cli {

int Dump(const QStringList &given)
{
    QStringList args = given;
    if (const qsizetype format = args.indexOf(u"--format"_s); format >= 0 && format + 1 < args.size()) {
        if (args[format + 1] == u"csv"_s)
            return DumpCsv(args);
        if (args[format + 1] == u"json"_s)
            args.remove(format, 2);
    }
    QString setPath, pictures, output;
    bool withPictures = false, toFile = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == u"--pictures"_s && i + 1 < args.size() && !withPictures) {
            withPictures = true;
            pictures = args[++i];
        } else if (args[i] == u"--output"_s && i + 1 < args.size() && !toFile) {
            toFile = true;
            output = args[++i];
        } else if (setPath.isEmpty() && !args[i].startsWith(u"--"_s)) {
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

    PictureToJson picture = [](const TBitmap &bitmap, const QString &) -> QJsonValue {
        return DescribePicture(bitmap);
    };
    if (withPictures) {
        if (!MakeFolders(pictures)) {
            PrintError(u"%1: the folder cannot be made"_s.arg(ShownFileName(pictures)));
            return kExitFailed;
        }
        const QDir folder(AbsoluteFileName(pictures));
        picture = [folder, output](const TBitmap &bitmap, const QString &name) -> QJsonValue {
            return WritePictureFile(folder, name, bitmap, output);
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
