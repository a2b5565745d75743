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

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace kartelo::cli {

void CheckBuild(const Arguments &arguments)
{
    const QString format = arguments.Value(u"--format"_s, u"json"_s);
    if (format != u"json"_s && format != u"csv"_s && format != u"xlsx"_s)
        throw UsageError{u"--format takes json, csv or xlsx, not %1"_s.arg(ShownText(format))};
    if (!BuildWantsCsv(arguments))
        for (const QString &option : {u"--encoding"_s, u"--back"_s, u"--mask"_s})
            if (arguments.values.contains(option))
                throw UsageError{u"%1 is for a sheet (a .csv or .xlsx input, or --format csv or xlsx)"_s.arg(option)};
    CheckEncoding(arguments);
    RefuseStandardStream(arguments, 1, u"OUT"_s);
}

int Build(const Arguments &arguments)
{
    if (BuildWantsCsv(arguments))
        return BuildCsv(arguments);
    const QString jsonPath = arguments.positional[0];
    int status = kExitOk;
    std::unique_ptr<QIODevice> input = OpenInput(jsonPath, status);
    if (!input)
        return status;

    // Picture paths are taken relative to the JSON file's folder (the working folder for
    // standard input) and imported as the editor imports a picture file. The file is read a
    // piece at a time and each card taken as it comes, so that only the set is held whole.
    const QDir base(jsonPath == u"-"_s ? QDir::currentPath() : FolderOf(jsonPath));
    TCardManager set;
    try {
        JsonFileToSet(*input, set, [&base](const QString &path) { return ImportPictureFile(base.filePath(path)); });
    } catch (const KarteloError &e) { // syntax and schema errors alike
        PrintError(InputName(jsonPath) + u": "_s + e.Message());
        return kExitFailed;
    }
    input.reset();
    return SaveSet(arguments.positional[1], set);
}

} // namespace kartelo::cli
