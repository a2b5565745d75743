// kartelo-cli: batch work on card set files without a display.

#include "console.h"
#include "copies.h"
#include "exitcode.h"
#include "filename.h"
#include "verbs.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <csignal>
#include <cstring>
#include <memory>

using namespace Qt::Literals::StringLiterals;

using namespace kartelo::cli;

namespace {

const QString kProgram = u"kartelo-cli"_s;

// The verbs: their arguments, usage and help. The manual page and the README's table are
// checked against this table by the tests.
QList<Command> MakeCommands()
{
    // clang-format off
    return {
        {.Name = u"check"_s,
         .Inputs = {u"SET"_s},
         .Usage = {u"check SET"_s},
         .Help = u"loads SET as the editor opens it and prints \"N kinds, M cards\"; then, when pictures are "
                 u"larger than the card, the largest with their sizes and cards. A file that does not begin as a "
                 u"card set file (a text, a picture, an archive) is refused"_s,
         .Run = Check},
        {.Name = u"dump"_s,
         .Inputs = {u"SET"_s},
         .Options = {kSetFormatOption, kEncodingOption, kPicturesOption, kOutputOption},
         .Usage = {u"dump SET [--pictures DIR] [--output FILE]"_s,
                   u"dump SET --format csv [--encoding utf-8|cp932] [--pictures DIR] [--output FILE]"_s,
                   u"dump SET --format xlsx --output FILE.xlsx [--pictures DIR]"_s},
         .Help = u"prints SET as JSON, or with --format csv as a sheet of one row per card (UTF-8 with a byte "
                 u"order mark, or Shift-JIS with --encoding cp932), or with --format xlsx as a workbook of that "
                 u"sheet whose names and messages are text cells, which spreadsheet programs neither convert nor "
                 u"run (the form to edit in one); --pictures writes every picture into DIR as the bytes the set "
                 u"stores and names the files, by their absolute paths, or relative to the folder of FILE with "
                 u"--output FILE; --output - is standard output, and a pipe or a terminal is written as it is"_s,
         .Check = CheckDump,
         .Run = Dump},
        {.Name = u"build"_s,
         .Inputs = {u"INPUT"_s, u"OUT"_s},
         .Options = {kSetFormatOption, kEncodingOption, kBackOption, kMaskOption},
         .Usage = {u"build JSON OUT"_s,
                   u"build SHEET.csv OUT [--format csv] [--encoding utf-8|cp932] [--back PICTURE] [--mask PICTURE]"_s,
                   u"build SHEET.xlsx OUT [--format xlsx] [--back PICTURE] [--mask PICTURE]"_s},
         .Help = u"writes the card set file OUT from a dump's JSON, sheet or workbook (a .csv or .xlsx input, or "
                 u"any with --format csv or xlsx; - reads standard input); picture paths are taken relative to "
                 u"the input's folder, so that it finds them again wherever the dump was written; --back and "
                 u"--mask give the set's pictures for a sheet"_s,
         .Check = CheckBuild,
         .Run = Build},
        {.Name = u"render"_s,
         .Inputs = {u"SET"_s, u"OUTDIR"_s},
         .Options = {kDpiOption, kBleedOption, kSizeOption, kCopiesOption},
         .Usage = {u"render SET OUTDIR [--dpi N [--bleed MM] [--size WxH]] [--copies N|SHEET]"_s},
         .Help = u"writes every card's preview as OUTDIR/K-C.png (kind and card counted from 1); with --dpi, "
                 u"every card at print size for a print service instead: 63x88 mm unless --size gives W x H in "
                 u"mm or inches (2.5x3.5in), with --bleed MM (or 0.125in) around it, at N dots per inch (72 to "
                 u"1200), the picture's pixels scaled by nearest neighbour and the values drawn as text, and the "
                 u"set's back once as OUTDIR/back.png at the same size; --copies writes the files of further "
                 u"copies of a card as K-C-copy2.png and on, as print's --copies counts them"_s,
         .Draws = true,
         .Check = CheckRender,
         .Run = Render},
        {.Name = u"sheet"_s,
         .Inputs = {u"SET"_s, u"OUTDIR"_s},
         .Options = {kColumnsOption, kRowsOption, kByKindOption, kCopiesOption},
         .Usage = {u"sheet SET OUTDIR [--columns N] [--rows M] [--by-kind] [--copies N|SHEET]"_s},
         .Help = u"lays the previews out in grid images OUTDIR/sheet-S.png of N x M cells (10 x 7 unless given), "
                 u"in set order or with --by-kind one kind after another (sheet-K-S.png), and writes the set's "
                 u"back picture as OUTDIR/back.png; --copies lays each card out as many times as print's does"_s,
         .Draws = true,
         .Check = CheckSheet,
         .Run = Sheet},
        {.Name = u"print"_s,
         .Inputs = {u"[SET]"_s, u"[OUT.pdf]"_s},
         .Options = {kSizeOption, kPaperOption, kBleedOption, kBacksOption, kDuplexOption, kBackOffsetOption,
                     kCalibrationOption, kCopiesOption},
         .Usage = {u"print SET OUT.pdf [--size WxH] [--paper a4|letter] [--bleed MM] [--backs] [--duplex long|short] "
                   u"[--back-offset X,Y] [--copies N|SHEET]"_s,
                   u"print --calibration OUT.pdf [--paper a4|letter]"_s},
         .Help = u"writes the cards at their size (63x88 mm unless --size gives W x H in mm, or in inches as "
                 u"2.5x3.5in) into a PDF file, drawn at print resolution on A4 or Letter pages (--paper; the "
                 u"locale's paper unless given), edge to edge with cut marks around them and nothing within 4 mm "
                 u"of the paper's edge; --bleed adds MM (up to 5, or 0.125in) of the cards' edges around the "
                 u"block; --backs adds a page of the set's back picture after each page, placed for printing on "
                 u"both sides turned over on the edge --duplex names (long unless given) and shifted by "
                 u"--back-offset X,Y mm (right and down on the back), which imply --backs; --calibration writes "
                 u"a two-page sheet to print on both sides and read that shift from; --copies N prints every "
                 u"card N times, --copies SHEET as many times as the Copies column of a sheet (.csv or .xlsx) "
                 u"gives for the card its Kind and Name columns name (a Card column of the card's number in its "
                 u"kind, from 1, tells two cards of one name apart); a card the sheet does not name prints once, "
                 u"and 0 copies leave a card out"_s,
         .Draws = true,
         .Check = CheckPrint,
         .Run = Print},
        {.Name = u"thumbnail"_s,
         .Inputs = {u"SET"_s, u"OUT.png"_s, u"[SIZE]"_s},
         .Usage = {u"thumbnail SET OUT.png [SIZE]"_s},
         .Help = u"writes the first card's preview (the set icon for a set without cards) as a PNG file of SIZE x "
                 u"SIZE pixels at most (128 unless given)"_s,
         .Draws = true,
         .Check = CheckThumbnail,
         .Run = Thumbnail},
        {.Name = u"diff"_s,
         .Inputs = {u"A"_s, u"B"_s},
         .Options = {kOutputOption},
         .Usage = {u"diff A B [--output FILE]"_s},
         .Help = u"lists what differs from set A to set B, kind by kind and card by card, on standard output or "
                 u"into FILE (- is standard output)"_s,
         .Check = CheckDiff,
         .Run = Diff},
        {.Name = u"stats"_s,
         .Inputs = {u"SET"_s},
         .Options = {kByKindOption, kStatsFormatOption, kCopiesOption},
         .Usage = {u"stats SET [--by-kind] [--format text|json|csv] [--copies N|SHEET]"_s},
         .Help = u"counts the kinds, cards, pictures and ticked attributes of SET and gives the minimum, maximum, "
                 u"mean, median and histogram of each ability, for the set and with --by-kind for each kind, as a "
                 u"table, JSON or a sheet; --copies adds the size of the deck, its cards counted as many times as "
                 u"print's --copies gives"_s,
         .Check = CheckStats,
         .Run = Stats},
        {.Name = u"merge"_s,
         .Inputs = {u"A"_s, u"B"_s, u"OUT"_s},
         .Usage = {u"merge A B OUT"_s},
         .Help = u"writes the card set file OUT: set A with the kinds of set B added after its own, pictures and "
                 u"texts copied as they are stored; the card back and mask are A's"_s,
         .Check = CheckMerge,
         .Run = Merge},
        {.Name = u"tabletop"_s,
         .Inputs = {u"SET"_s, u"OUTDIR"_s},
         .Options = {kCopiesOption},
         .Usage = {u"tabletop SET OUTDIR [--copies N|SHEET]"_s},
         .Help = u"writes the set as a custom deck for a virtual tabletop: face sheets OUTDIR/sheet-S.png of up "
                 u"to 10 x 7 cells, each card enlarged three times and the last cell the back, the back as "
                 u"OUTDIR/back.png, and the saved object OUTDIR/deck.json (Tabletop Simulator's form, naming the "
                 u"pictures by file:// addresses where they are written) with deck.png as its picture; --copies "
                 u"puts N copies of every card in the deck, or the counts of a sheet"_s,
         .Draws = true,
         .Check = CheckTabletop,
         .Run = Tabletop},
        {.Name = u"gallery"_s,
         .Inputs = {u"SET"_s, u"OUTDIR"_s},
         .Usage = {u"gallery SET OUTDIR"_s},
         .Help = u"writes a web page of the set into OUTDIR: index.html with its style and script files and "
                 u"every card's preview at twice its size, each card with its name, kind, abilities, attributes "
                 u"and message, a filter box that takes the words and conditions of the editor's find, and "
                 u"sorting by name or an ability; it opens from the folder in any browser and fetches nothing"_s,
         .Draws = true,
         .Check = CheckGallery,
         .Run = Gallery},
    };
    // clang-format on
}

const QString kExitStatus =
    u"exit status: 0 done (diff: the sets are the same); 1 loading, reading, importing or writing stopped "
    u"with an error; 2 an input could not be opened, or an output file or folder could not be created; 3 "
    u"diff found differences; 64 a wrong command line"_s;

// Every paragraph of the help is filled to lines of this many columns at most.
constexpr qsizetype kHelpWidth = 79;

// The paragraph's words filled into lines of at most kHelpWidth columns: the first line goes on
// from column `first`, the others start at column `indent`.
QString Filled(const QString &paragraph, qsizetype first, qsizetype indent)
{
    QString out;
    qsizetype column = first;
    bool lineStarted = false;
    for (const QString &word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
        if (lineStarted && column + 1 + word.size() > kHelpWidth) {
            out += u'\n' + QString(indent, u' ');
            column = indent;
            lineStarted = false;
        }
        if (lineStarted) {
            out += u' ';
            ++column;
        }
        out += word;
        column += word.size();
        lineStarted = true;
    }
    return out;
}

// Qt's own notes (QStandardPaths on a missing runtime folder, font warnings) are not the
// tool's messages and never reach the terminal; a fatal error still does.
void QuietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg || type == QtCriticalMsg)
        PrintError(message);
}

// The verbs that draw start Qt's graphical side on its offscreen platform whatever the
// environment names: they never show a window, and a desktop session's platform (wayland,
// xcb, named by KDE and others for every program they start) fails without its display, as in
// a file manager's sandbox, and ends the program. Its platform theme is not loaded either
// (a desktop's theme plug-in starts its own toolkit), nor a connection to an X server that
// the offscreen platform opens for OpenGL when DISPLAY is set.
void DrawOffscreen()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("QT_QPA_PLATFORMTHEME");
    qputenv("QT_QPA_OFFSCREEN_NO_GLX", "1");
}

} // namespace

const QList<Command> &kartelo::cli::Commands()
{
    static const QList<Command> commands = MakeCommands();
    return commands;
}

QString kartelo::cli::Usage(const Command &command)
{
    QString out;
    for (const QString &form : command.Usage)
        out += (out.isEmpty() ? u"usage: "_s : u"\n       "_s) + kProgram + u' ' + form;
    return out;
}

QString kartelo::cli::Usage()
{
    QString out;
    for (const Command &command : Commands())
        for (const QString &form : command.Usage)
            out += (out.isEmpty() ? u"usage: "_s : u"\n       "_s) + kProgram + u' ' + form;
    return out + u"\n       "_s + kProgram + u" VERB --help"_s;
}

QString kartelo::cli::Help(const Command &command)
{
    return Usage(command) + u"\n\n  "_s + Filled(command.Help, 2, 2) + u"\n\n"_s + Filled(kExitStatus, 0, 0);
}

QString kartelo::cli::Help()
{
    QString out = Usage() + u"\n\n"_s;
    for (const Command &command : Commands())
        out += u"  %1 %2\n"_s.arg(command.Name, -9).arg(Filled(command.Help, 12, 12));
    return out + u'\n' + Filled(kExitStatus, 0, 0);
}

int main(int argc, char **argv)
{
    // A write past the file size limit fails with an error that is reported, instead of
    // ending the program by a signal without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    qInstallMessageHandler(QuietMessages);

    const Command *command = nullptr;
    for (const Command &c : Commands())
        if (argc > 1 && QString::fromUtf8(argv[1]) == c.Name)
            command = &c;
    if (!command) {
        const bool help = argc == 2
            && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0
                || std::strcmp(argv[1], "help") == 0);
        const bool version = argc == 2 && (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "-v") == 0);
        if (help || version) {
            PrintLine(help ? Help() : kProgram + u' ' + QString::fromUtf8(KARTELO_VERSION));
            return FinishOutput() ? kExitOk : kExitFailed;
        }
        const QString problem = argc < 2
            ? u"no verb given"_s
            : u"unknown verb %1"_s.arg(kartelo::ShownText(kartelo::FileNameFromBytes(argv[1])));
        PrintError(kProgram + u": "_s + problem + u'\n' + Usage());
        return kExitUsage;
    }

    // Taken as the bytes they are: a file name need not be UTF-8 (see filename.h), and
    // QCoreApplication::arguments() would turn any other byte into U+FFFD, naming another file.
    QStringList args;
    for (int i = 2; i < argc; ++i)
        args << kartelo::FileNameFromBytes(argv[i]);
    if (WantsHelp(args)) {
        PrintLine(Help(*command));
        return FinishOutput() ? kExitOk : kExitFailed;
    }
    // The whole command line is checked before Qt starts (the Gui side may print on its
    // start) and before any file is touched.
    const auto refuse = [command](const UsageError &error) {
        PrintError(
            u"%1 %2: %3\n%4\n(%1 %2 --help tells more)"_s.arg(kProgram, command->Name, error.Message, Usage(*command)));
        return kExitUsage;
    };
    Arguments arguments;
    try {
        arguments = ParseArguments(*command, args);
        if (command->Check)
            command->Check(arguments);
    } catch (const UsageError &error) {
        return refuse(error);
    }

    // Qt is given the program's name alone: the arguments are taken above, and none of them is
    // an option of Qt's own (-platform, -display...).
    static int qtArgc = 1;
    std::unique_ptr<QCoreApplication> app;
    if (command->Draws) {
        DrawOffscreen();
        app = std::make_unique<QGuiApplication>(qtArgc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(qtArgc, argv);
    }
    QCoreApplication::setApplicationName(kProgram);
    int status = kExitOk;
    try {
        status = command->Run(arguments);
    } catch (const UsageError &error) { // a value only the work could find wrong
        return refuse(error);
    } catch (const CopiesError &error) { // the copies sheet, read once the set is
        PrintError(QString::fromStdString(error.what()));
        status = error.Status();
    }
    // Whatever went to standard output must have got there (a full disk, a closed pipe); diff's
    // report of differences too.
    const bool outputDone = FinishOutput();
    return outputDone || (status != kExitOk && status != kExitDiffer) ? status : kExitFailed;
}
