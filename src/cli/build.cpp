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

    // Picture paths are taken relative to the JSON file's folder and imported as the editor
    // imports a picture file. The file is read a piece at a time and each card taken as it
    // comes, so that only the set is held whole.
    const QDir base(FolderOf(jsonPath));
    TCardManager set;
    try {
        JsonFileToSet(file, set, [&base](const QString &path) { return ImportPictureFile(base.filePath(path)); });
    } catch (const EJsonSyntaxError &e) {
        PrintError(ShownFileName(jsonPath) + u": "_s + e.Message());
        return kExitFailed;
    } catch (const KarteloError &e) {
        PrintError(e.Message());
        return kExitFailed;
    }
    file.close();
    return SaveSet(args[1], set);
}

} // namespace kartelo::cli
