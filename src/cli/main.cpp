// kartelo-cli: batch work on card set files without a display.

#include "console.h"
#include "exitcode.h"
#include "verbs.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <csignal>
#include <cstring>
#include <memory>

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
};

} // namespace

QString kartelo::cli::Usage()
{
    return QStringLiteral(u"usage: kartelo-cli check SET\n"
                          u"       kartelo-cli dump SET [--pictures DIR] [--output FILE]\n"
                          u"       kartelo-cli build JSON OUT\n"
                          u"       kartelo-cli render SET OUTDIR");
}

namespace {

// What the help adds to the usage.
QString Help()
{
    return QStringLiteral(u"dump --pictures DIR writes every picture into DIR as the exact bytes the set\n"
                          u"stores and names it in the JSON: relative to the folder of FILE with\n"
                          u"--output FILE, by its absolute path on standard output. build takes\n"
                          u"picture paths relative to the JSON file's folder, so that it finds\n"
                          u"them again wherever the JSON was written.");
}

} // namespace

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
        if (help) {
            PrintLine(Usage() + QStringLiteral(u"\n\n") + Help());
            return FinishOutput() ? kExitOk : kExitFailed;
        }
        if (argc == 2 && (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "-v") == 0)) {
            PrintLine(QStringLiteral(u"kartelo-cli " KARTELO_VERSION));
            return kExitOk;
        }
        PrintError(Usage());
        return kExitUsage;
    }

    if (verb->argumentsFit) {
        QStringList given;
        for (int i = 2; i < argc; ++i)
            given << QString::fromLocal8Bit(argv[i]); // as QCoreApplication::arguments() decodes them
        if (!verb->argumentsFit(given)) {
            PrintError(Usage());
            return kExitUsage;
        }
    }

    std::unique_ptr<QCoreApplication> app;
    if (verb->draws)
        app = std::make_unique<QGuiApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral(u"kartelo-cli"));
    QStringList args = QCoreApplication::arguments();
    args.remove(0, 2); // the program and the verb
    const int status = verb->run(args);
    // Whatever went to standard output must have got there (a full disk, a closed pipe).
    return FinishOutput() || status != kExitOk ? status : kExitFailed;
}
