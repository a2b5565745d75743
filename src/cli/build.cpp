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
    kSetFormatOption.Choice(arguments, u"json"_s);
    if (!BuildWantsCsv(arguments))
        for (const Option *option : {&kEncodingOption, &kBackOption, &kMaskOption})
            if (arguments.Has(*option))
                throw UsageError{
                    u"%1 is for a sheet (a .csv or .xlsx input, or --format csv or xlsx)"_s.arg(option->Name)};
    CheckEncoding(arguments);
    RefuseStandardStream(arguments, 1, u"OUT"_s);
}

int Build(const Arguments &arguments)
{
    if (BuildWantsCsv(arguments))
        return BuildCsv(arguments);
    const QString jsonPath = arguments.Positional[0];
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
    } catch (const EKarteloError &e) { // syntax and schema errors alike
        PrintError(InputName(jsonPath) + u": "_s + e.Message());
        return kExitFailed;
    }
    input.reset();
    return SaveSet(arguments.Positional[1], set);
}

} // namespace kartelo::cli
