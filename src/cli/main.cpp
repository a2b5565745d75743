// kartelo-cli: batch work on card set files without a display.

#include "console.h"
#include "exitcode.h"
#include "verbs.h"

#include <QCoreApplication>
#include <QGuiApplication>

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
};

constexpr Verb kVerbs[] = {
    {"check", Check, false},
    {"dump", Dump, false},
    {"build", Build, false},
    {"render", Render, true},
};

} // namespace

QString kartelo::cli::Usage()
{
    return QStringLiteral(u"usage: kartelo-cli check SET\n"
                          u"       kartelo-cli dump SET [--pictures DIR]\n"
                          u"       kartelo-cli build JSON OUT\n"
                          u"       kartelo-cli render SET OUTDIR");
}

int main(int argc, char **argv)
{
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
            PrintLine(Usage());
            return kExitOk;
        }
        if (argc == 2 && (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "-v") == 0)) {
            PrintLine(QStringLiteral(u"kartelo-cli " KARTELO_VERSION));
            return kExitOk;
        }
        PrintError(Usage());
        return kExitUsage;
    }

    std::unique_ptr<QCoreApplication> app;
    if (verb->draws)
        app = std::make_unique<QGuiApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral(u"kartelo-cli"));
    QStringList args = QCoreApplication::arguments();
    args.remove(0, 2); // the program and the verb
    return verb->run(args);
}
