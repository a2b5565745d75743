// dump --format csv and build of a .csv file: the spreadsheet form of a set.
#include "cardmanager.h"
#include "console.h"
#include "csvcodec.h"
#include "csvset.h"
#include "exitcode.h"
#include "filename.h"
#include "options.h"
#include "outputfile.h"
#include "picture.h"
#include "setfile.h"
#include "verbs.h"
#include "xlsxset.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace kartelo::cli {

namespace {

// The encoding --encoding names (checked by CheckEncoding).
csv::Encoding EncodingOf(const Arguments &arguments)
{
    return kEncodingOption.Choice(arguments, u"utf-8"_s).compare(u"cp932"_s, Qt::CaseInsensitive) == 0
        ? csv::Encoding::Cp932
        : csv::Encoding::Utf8;
}

void WritePicture(const QString &path, const QByteArray &bytes)
{
    if (WriteResult failure = WriteOutputFile(path, bytes))
        throw *failure;
}

// Imports the picture a --back or --mask option names into the set's picture.
bool ImportOption(const Arguments &arguments, const Option &option, TBitmap &target)
{
    if (!arguments.Has(option))
        return true;
    const QString path = arguments.Value(option);
    try {
        const TBitmap picture = ImportPictureFile(path);
        target.Assign(&picture);
        return true;
    } catch (const EKarteloError &e) {
        PrintError(u"%1 %2: %3"_s.arg(option.Name, ShownFileName(path), e.Message()));
        return false;
    }
}

} // namespace

void CheckEncoding(const Arguments &arguments) { kEncodingOption.Choice(arguments, u"utf-8"_s); }

// Whether build reads a workbook: --format xlsx, or an input named *.xlsx.
bool BuildWantsXlsx(const Arguments &arguments)
{
    if (arguments.Has(kSetFormatOption))
        return arguments.Value(kSetFormatOption) == u"xlsx"_s;
    return arguments.Positional[0].endsWith(u".xlsx"_s, Qt::CaseInsensitive);
}

bool BuildWantsCsv(const Arguments &arguments)
{
    if (arguments.Has(kSetFormatOption))
        return arguments.Value(kSetFormatOption) != u"json"_s;
    return arguments.Positional[0].endsWith(u".csv"_s, Qt::CaseInsensitive) || BuildWantsXlsx(arguments);
}

int DumpCsv(const Arguments &arguments)
{
    const csv::Encoding encoding = EncodingOf(arguments);
    const bool withPictures = arguments.Has(kPicturesOption);
    // On standard output, the sheet names the pictures by their absolute paths.
    const QString output = arguments.Value(kOutputOption, u"-"_s);

    TCardManager set;
    if (const int status = LoadSet(arguments.Positional[0], set); status != kExitOk)
        return status;

    csv::PictureToCell picture = [](const TBitmap &bitmap, const QString &) { return csv::DescribePicture(bitmap); };
    if (withPictures) {
        const QDir folder(AbsoluteFileName(arguments.Value(kPicturesOption)));
        if (WriteResult failure = MakeOutputFolder(folder.path())) {
            PrintError(failure->Message);
            return failure->Status;
        }
        picture = [folder, relativeTo = output == u"-"_s ? QString() : output](const TBitmap &bitmap,
                                                                               const QString &name) {
            return WritePictureFile(folder, name, bitmap, relativeTo);
        };
        // The set's own pictures go beside the cards', for build's --back and --mask.
        try {
            if (!set.BackBitmap.Empty())
                WritePicture(folder.filePath(u"back.bmp"_s), set.BackBitmap.ToBytes());
            if (!set.MaskBitmap.Empty())
                WritePicture(folder.filePath(u"mask.bmp"_s), set.MaskBitmap.ToBytes());
        } catch (const WriteFailure &failure) {
            PrintError(failure.Message);
            return failure.Status;
        }
    }
    QByteArray sheet;
    try {
        sheet = arguments.Value(kSetFormatOption) == u"xlsx"_s ? xlsx::SetToXlsx(set, picture)
                                                               : csv::Encode(csv::SetToCsv(set, picture), encoding);
    } catch (const WriteFailure &failure) {
        PrintError(failure.Message);
        return failure.Status;
    } catch (const EKarteloError &e) {
        PrintError(e.Message());
        return kExitFailed;
    }
    if (WriteResult failure = WriteStreamOutput(output, sheet)) {
        PrintError(failure->Message);
        return failure->Status;
    }
    return kExitOk;
}

int BuildCsv(const Arguments &arguments)
{
    const csv::Encoding encoding = EncodingOf(arguments);
    const QString csvPath = arguments.Positional[0];
    // Picture paths are taken relative to the sheet's folder (the working folder for standard
    // input) and imported as the editor imports a picture file. A sheet is read a piece at a
    // time, never held whole; so is a workbook's sheet, out of the archive read from its file
    // (from standard input, the archive is read whole first: a zip archive is read from its end).
    const QDir base(csvPath == u"-"_s ? QDir::currentPath() : FolderOf(csvPath));
    const csv::PictureFromCell picture = [&base](const QString &path) {
        return ImportPictureFile(base.filePath(path));
    };
    TCardManager set;
    int status = kExitOk;
    const bool isWorkbook = BuildWantsXlsx(arguments);
    std::unique_ptr<QIODevice> input;
    if (isWorkbook && csvPath == u"-"_s) {
        if (std::optional<QByteArray> bytes = ReadInput(csvPath, status)) {
            auto buffer = std::make_unique<QBuffer>();
            buffer->setData(*bytes);
            buffer->open(QIODevice::ReadOnly);
            input = std::move(buffer);
        }
    } else {
        input = OpenInput(csvPath, status);
    }
    if (!input)
        return status;
    try {
        if (isWorkbook)
            xlsx::XlsxToSet(*input, set, picture);
        else
            csv::CsvFileToSet(*input, encoding, set, picture);
    } catch (const EKarteloError &e) {
        PrintError(InputName(csvPath) + u": "_s + e.Message());
        return kExitFailed;
    }
    input.reset();
    if (!ImportOption(arguments, kBackOption, set.BackBitmap) || !ImportOption(arguments, kMaskOption, set.MaskBitmap))
        return kExitFailed;
    return SaveSet(arguments.Positional[1], set);
}

} // namespace kartelo::cli
