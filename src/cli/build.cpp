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
#include <QJsonDocument>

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
    const std::optional<QByteArray> bytes = ReadInput(jsonPath, status);
    if (!bytes)
        return status;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        const QString problem = parseError.error != QJsonParseError::NoError
            ? u"%1 at byte %2"_s.arg(parseError.errorString()).arg(parseError.offset)
            : u"the document is not a JSON object"_s;
        PrintError(InputName(jsonPath) + u": "_s + problem);
        return kExitFailed;
    }

    // Picture paths are taken relative to the JSON file's folder (the working folder for
    // standard input) and imported as the editor imports a picture file.
    const QDir base(jsonPath == u"-"_s ? QDir::currentPath() : FolderOf(jsonPath));
    TCardManager set;
    try {
        JsonToSet(document.object(), set,
                  [&base](const QString &path) { return ImportPictureFile(base.filePath(path)); });
    } catch (const KarteloError &e) {
        PrintError(InputName(jsonPath) + u": "_s + e.Message());
        return kExitFailed;
    }
    return SaveSet(arguments.positional[1], set);
}

} // namespace kartelo::cli
