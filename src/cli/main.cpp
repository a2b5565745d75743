// kartelo-cli: batch work on card set files without a display.

#include "console.h"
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

struct Verb
{
    const char *name;
    int (*run)(const QStringList &args);
    bool draws; // needs the Gui application (fonts, painting); the others start with Core only
                // (picture import reads and checks files without drawing them)
    // For a verb that draws: whether the arguments can be right, checked before the Gui
    // application starts, so that a usage error prints the usage alone, without what the
    // Gui side of Qt may print on its start.
    bool (*argumentsFit)(const QStringList &args) = nullptr;
};

constexpr Verb kVerbs[] = {
    {"check", Check, false},
    {"dump", Dump, false},
    {"build", Build, false},
    {"render", Render, true, RenderArgumentsFit},
    {"sheet", Sheet, true, SheetArgumentsFit},
    {"print", Print, true, PrintArgumentsFit},
    {"thumbnail", Thumbnail, true, ThumbnailArgumentsFit},
    {"diff", Diff, false},
    {"stats", Stats, false},
};

} // namespace

QString kartelo::cli::Usage()
{
    return u"usage: kartelo-cli check SET\n"
           u"       kartelo-cli dump SET [--pictures DIR] [--output FILE]\n"
           u"       kartelo-cli dump SET --format csv [--encoding utf-8|cp932] [--pictures DIR] [--output FILE]\n"
           u"       kartelo-cli build JSON OUT\n"
           u"       kartelo-cli build SHEET.csv OUT [--encoding utf-8|cp932] [--back PICTURE] "
           u"[--mask PICTURE]\n"
           u"       kartelo-cli render SET OUTDIR\n"
           u"       kartelo-cli sheet SET OUTDIR [--columns N] [--rows M] [--by-kind]\n"
           u"       kartelo-cli print SET OUT.pdf [--size WxH] [--paper a4|letter] [--bleed MM] [--backs]\n"
           u"       kartelo-cli thumbnail SET OUT.png [SIZE]\n"
           u"       kartelo-cli diff A B\n"
           u"       kartelo-cli stats SET [--by-kind] [--format text|json|csv]"_s;
}

QString kartelo::cli::Help()
{
    return Usage()
        + u"\n\n"
          u"  check    loads SET as the editor opens it and prints \"N kinds, M cards\"; then, when\n"
          u"           pictures are larger than the card, the largest with their sizes and cards\n"
          u"  dump     prints SET as JSON, or with --format csv as a sheet of one row per card (UTF-8\n"
          u"           with a byte order mark, or Shift-JIS with --encoding cp932); --pictures writes\n"
          u"           every picture into DIR as the bytes the set stores and names the files, by\n"
          u"           their absolute paths, or relative to the folder of FILE with --output FILE\n"
          u"  build    writes the card set file OUT from a dump's JSON or sheet (a .csv input); picture\n"
          u"           paths are taken relative to the input's folder, so that it finds them again\n"
          u"           wherever the dump was written; --back and --mask give the set's pictures for\n"
          u"           a sheet\n"
          u"  render   writes every card's preview as OUTDIR/K-C.png (kind and card counted from 1)\n"
          u"  sheet    lays the previews out in grid images OUTDIR/sheet-S.png of N x M cells\n"
          u"           (10 x 7 unless given), in set order or with --by-kind one kind after another\n"
          u"           (sheet-K-S.png), and writes the set's back picture as OUTDIR/back.png\n"
          u"  print    writes the cards at their size (63x88 mm unless --size gives W x H mm) into a\n"
          u"           PDF file, drawn at print resolution on A4 or Letter pages (--paper; the\n"
          u"           locale's paper unless given) with cut marks; --bleed adds MM of the card's\n"
          u"           edge around each card, --backs a page of the set's back picture after each\n"
          u"           page, placed for printing on both sides (turned over on the long edge)\n"
          u"  thumbnail writes the first card's preview (the set icon for a set without cards)\n"
          u"           as a PNG file of SIZE x SIZE pixels at most (128 unless given)\n"
          u"  diff     lists what differs from set A to set B, kind by kind and card by card\n"
          u"  stats    counts the kinds, cards, pictures and ticked attributes of SET and gives the\n"
          u"           minimum, maximum, mean, median and histogram of each ability, for the set and\n"
          u"           with --by-kind for each kind, as a table, JSON or a sheet\n"
          u"\n"
          u"exit status: 0 done (diff: the sets are the same); 1 loading, reading, importing or\n"
          u"writing stopped with an error; 2 a card set or input file could not be opened or\n"
          u"created; 3 diff found differences; 64 a wrong command line"_s;
}

int main(int argc, char **argv)
{
    // A write past the file size limit fails with an error that is reported, instead of
    // ending the program by a signal without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    // Never needs a display: drawing happens offscreen unless the caller chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    const Verb *verb = nullptr;
    for (const Verb &v : kVerbs)
        if (argc > 1 && std::strcmp(argv[1], v.name) == 0)
            verb = &v;
    if (!verb) {
        const bool help = argc == 2
            && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0
                || std::strcmp(argv[1], "help") == 0);
        const bool version = argc == 2 && (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "-v") == 0);
        if (help || version) {
            PrintLine(help ? Help() : u"kartelo-cli "_s + QString::fromUtf8(KARTELO_VERSION));
            return FinishOutput() ? kExitOk : kExitFailed;
        }
        PrintError(Usage());
        return kExitUsage;
    }

    // Taken as the bytes they are: a file name need not be UTF-8 (see filename.h), and
    // QCoreApplication::arguments() would turn any other byte into U+FFFD, naming another file.
    QStringList args;
    for (int i = 2; i < argc; ++i)
        args << kartelo::FileNameFromBytes(argv[i]);
    if (verb->argumentsFit) {
        if (!verb->argumentsFit(args)) {
            PrintError(Usage());
            return kExitUsage;
        }
    }

    std::unique_ptr<QCoreApplication> app;
    if (verb->draws)
        app = std::make_unique<QGuiApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(u"kartelo-cli"_s);
    const int status = verb->run(args);
    // Whatever went to standard output must have got there (a full disk, a closed pipe); diff's
    // report of differences too.
    const bool outputDone = FinishOutput();
    return outputDone || (status != kExitOk && status != kExitDiffer) ? status : kExitFailed;
}
