/*
 * Loads a card set and writes it as indented JSON, handing other formats to DumpCsv. CheckDump
 * refuses bad option combinations by throwing UsageError, while Dump prints its errors and returns
 * an exit status. SetToJson takes a callback for pictures, which either describes a picture or
 * saves it to the --pictures folder.
 */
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

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace kartelo::cli {

void CheckDump(const Arguments &arguments)
{
    const QString format = kSetFormatOption.Choice(arguments, u"json"_s);
    // Without --output the value is "-" as well. A pipe or redirected file passes, since isatty
    // holds only for a terminal.
    if (format == u"xlsx"_s && arguments.Value(kOutputOption, u"-"_s) == u"-"_s && isatty(STDOUT_FILENO))
        throw UsageError{u"a workbook is no text for the terminal; give --output FILE.xlsx"_s};
    // The format defaults to json, so --encoding without --format is refused too.
    if (arguments.Has(kEncodingOption) && format != u"csv"_s)
        throw UsageError{u"--encoding is for --format csv"_s};
    CheckEncoding(arguments);
    if (arguments.Value(kPicturesOption) == u"-"_s)
        throw UsageError{u"--pictures names a folder; standard output (-) is none"_s};
}

int Dump(const Arguments &arguments)
{
    if (arguments.Value(kSetFormatOption, u"json"_s) != u"json"_s)
        return DumpCsv(arguments);
    const QString pictures = arguments.Value(kPicturesOption);
    const QString output = arguments.Value(kOutputOption, u"-"_s);

    TCardManager set;
    if (const int status = LoadSet(arguments.Positional[0], set); status != kExitOk)
        return status;

    PictureToJson picture = [](const TBitmap &bitmap, const QString &) -> QJsonValue {
        return DescribePicture(bitmap);
    };
    // The folder must exist before SetToJson runs, because the callback writes into it.
    if (!pictures.isEmpty()) {
        if (WriteResult failure = MakeOutputFolder(pictures)) {
            PrintError(failure->Message);
            return failure->Status;
        }
        const QDir folder(AbsoluteFileName(pictures));
        // On standard output, the JSON names the pictures by their absolute paths.
        const QString relativeTo = output == u"-"_s ? QString() : output;
        // Captured by value: both locals end with this block, but the callback is called after it.
        picture = [folder, relativeTo](const TBitmap &bitmap, const QString &name) -> QJsonValue {
            return WritePictureFile(folder, name, bitmap, relativeTo);
        };
    }
    QByteArray json;
    // A WriteFailure from the callback ends the dump before any JSON is output.
    try {
        json = QJsonDocument(SetToJson(set, picture)).toJson(QJsonDocument::Indented);
    } catch (const WriteFailure &failure) {
        PrintError(failure.Message);
        return failure.Status;
    }
    if (WriteResult failure = WriteStreamOutput(output, json)) {
        PrintError(failure->Message);
        return failure->Status;
    }
    return kExitOk;
}

} // namespace kartelo::cli
