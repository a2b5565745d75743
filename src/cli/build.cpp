#include "cardmanager.h"
#include "console.h"
#include "errors.h"
#include "exitcode.h"
#include "filename.h"
#include "jsonset.h"
#include "picture.h"
#include "setfile.h"
#include "verbs.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

using namespace Qt::Literals::StringLiterals;

namespace kartelo::cli {

int Build(const QStringList &args)
{
    if (BuildWantsCsv(args))
        return BuildCsv(args);
    if (args.size() != 2) {
        PrintError(Usage());
        return kExitUsage;
    }
    const QString jsonPath = args[0];
    QFile file;
    if (!OpenRegularFile(file, jsonPath)) {
        PrintError(EFOpenError(jsonPath).Message());
        return kExitCannotOpen;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        const QString problem = parseError.error != QJsonParseError::NoError
            ? u"%1 at byte %2"_s.arg(parseError.errorString()).arg(parseError.offset)
            : u"the document is not a JSON object"_s;
        PrintError(ShownFileName(jsonPath) + u": "_s + problem);
        return kExitFailed;
    }

    // Picture paths are taken relative to the JSON file's folder and imported as the
    // editor imports a picture file.
    const QDir base(FolderOf(jsonPath));
    TCardManager set;
    try {
        JsonToSet(document.object(), set,
                  [&base](const QString &path) { return ImportPictureFile(base.filePath(path)); });
    } catch (const KarteloError &e) {
        PrintError(e.Message());
        return kExitFailed;
    }
    return SaveSet(args[1], set);
}

} // namespace kartelo::cli
