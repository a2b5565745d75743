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

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace kartelo::cli {

namespace {

const QString kFormat = u"--format"_s;
const QString kEncoding = u"--encoding"_s;
const QString kPictures = u"--pictures"_s;
const QString kBack = u"--back"_s;
const QString kMask = u"--mask"_s;
const QString kOutput = u"--output"_s;

std::optional<csv::Encoding> EncodingNamed(const QString &name)
{
    if (name.isEmpty() || name.compare(u"utf-8"_s, Qt::CaseInsensitive) == 0)
        return csv::Encoding::Utf8;
    if (name.compare(u"cp932"_s, Qt::CaseInsensitive) == 0)
        return csv::Encoding::Cp932;
    return std::nullopt;
}

int UsageError()
{
    PrintError(Usage());
    return kExitUsage;
}

void WritePicture(const QString &path, const QByteArray &bytes)
{
    if (const QString failure = WriteOutputFile(path, bytes); !failure.isEmpty())
        throw WriteFailure{failure};
}

// Imports the picture a --back or --mask option names into the set's picture.
bool ImportOption(const Arguments &arguments, const QString &option, TBitmap &target)
{
    if (!arguments.values.contains(option))
        return true;
    const QString path = arguments.Value(option);
    try {
        const TBitmap picture = ImportPictureFile(path);
        target.Assign(&picture);
        return true;
    } catch (const KarteloError &e) {
        PrintError(u"%1 %2: %3"_s.arg(option, ShownFileName(path), e.Message()));
        return false;
    }
}

} // namespace

bool BuildWantsCsv(const QStringList &args)
{
    const Arguments arguments = ParseArguments(args, {kFormat, kEncoding, kBack, kMask});
    if (arguments.values.contains(kFormat))
        return arguments.Value(kFormat) == u"csv"_s;
    return !arguments.positional.isEmpty() && arguments.positional[0].endsWith(u".csv"_s, Qt::CaseInsensitive);
}

int DumpCsv(const QStringList &args)
{
    const Arguments arguments = ParseArguments(args, {kFormat, kEncoding, kPictures, kOutput});
    const std::optional<csv::Encoding> encoding = EncodingNamed(arguments.Value(kEncoding));
    const bool withPictures = arguments.values.contains(kPictures), toFile = arguments.values.contains(kOutput);
    if (!arguments.valid || arguments.positional.size() != 1 || arguments.Value(kFormat) != u"csv"_s || !encoding
        || (withPictures && arguments.Value(kPictures).isEmpty()) || (toFile && arguments.Value(kOutput).isEmpty()))
        return UsageError();

    TCardManager set;
    if (const int status = LoadSet(arguments.positional[0], set); status != kExitOk)
        return status;

    csv::PictureToCell picture = [](const TBitmap &bitmap, const QString &) { return csv::DescribePicture(bitmap); };
    if (withPictures) {
        const QDir folder(AbsoluteFileName(arguments.Value(kPictures)));
        if (!MakeFolders(folder.path())) {
            PrintError(u"%1: the folder cannot be made"_s.arg(ShownFileName(folder.path())));
            return kExitFailed;
        }
        picture = [folder, output = arguments.Value(kOutput)](const TBitmap &bitmap, const QString &name) {
            return WritePictureFile(folder, name, bitmap, output);
        };
        // The set's own pictures go beside the cards', for build's --back and --mask.
        try {
            if (!set.BackBitmap.Empty())
                WritePicture(folder.filePath(u"back.bmp"_s), set.BackBitmap.ToBytes());
            if (!set.MaskBitmap.Empty())
                WritePicture(folder.filePath(u"mask.bmp"_s), set.MaskBitmap.ToBytes());
        } catch (const WriteFailure &failure) {
            PrintError(failure.message);
            return kExitFailed;
        }
    }
    QByteArray sheet;
    try {
        sheet = csv::Encode(csv::SetToCsv(set, picture), *encoding);
    } catch (const WriteFailure &failure) {
        PrintError(failure.message);
        return kExitFailed;
    } catch (const KarteloError &e) {
        PrintError(e.Message());
        return kExitFailed;
    }
    if (!toFile) {
        WriteOut(sheet);
    } else if (const QString failure = WriteOutputFile(arguments.Value(kOutput), sheet); !failure.isEmpty()) {
        PrintError(failure);
        return kExitFailed;
    }
    return kExitOk;
}

int BuildCsv(const QStringList &args)
{
    const Arguments arguments = ParseArguments(args, {kFormat, kEncoding, kBack, kMask});
    const std::optional<csv::Encoding> encoding = EncodingNamed(arguments.Value(kEncoding));
    if (!arguments.valid || arguments.positional.size() != 2 || !encoding
        || (arguments.values.contains(kFormat) && arguments.Value(kFormat) != u"csv"_s))
        return UsageError();
    const QString csvPath = arguments.positional[0];
    QFile file;
    if (!OpenRegularFile(file, csvPath)) {
        PrintError(EFOpenError(csvPath).Message());
        return kExitCannotOpen;
    }

    // Picture paths are taken relative to the sheet's folder and imported as the editor
    // imports a picture file. The sheet is read a piece at a time, never held whole.
    const QDir base(FolderOf(csvPath));
    TCardManager set;
    try {
        csv::CsvFileToSet(file, *encoding, set,
                          [&base](const QString &path) { return ImportPictureFile(base.filePath(path)); });
    } catch (const KarteloError &e) {
        PrintError(ShownFileName(csvPath) + u": "_s + e.Message());
        return kExitFailed;
    }
    file.close();
    if (!ImportOption(arguments, kBack, set.BackBitmap) || !ImportOption(arguments, kMask, set.MaskBitmap))
        return kExitFailed;
    return SaveSet(arguments.positional[1], set);
}

} // namespace kartelo::cli
