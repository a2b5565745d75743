#pragma once

#include <QString>
#include <QStringList>

namespace kartelo {

// What the editor's command line asks for: kartelo [FILE], kartelo --recover, kartelo --help,
// kartelo --version.
struct TCommandLine
{
    enum TAction {
        Run,         // start the editor, opening FileName when it is not empty
        ShowHelp,    // print the usage on standard output, status 0
        ShowVersion, // print the version on standard output, status 0
        WrongUsage,  // print Error and the usage on standard error, status 64
    };
    TAction Action = Run;
    // Run: the card set file to open at start, made absolute against the working folder;
    // empty for none.
    QString FileName;
    // Run: start with the list of the recovery copies kept (--recover); no FileName then.
    bool Recover = false;
    // WrongUsage: what is wrong, in one line.
    QString Error;
};

// Reads the arguments that follow the program's name, without a display or an application
// object. Options end at "--" and at the first of --help (-h) and --version (-v) met, or at
// the first wrong one. Qt's own options ("-style fusion", "-platform=offscreen", ...) are let
// through, with their values, for the application object to take. At most one file; an
// empty name is wrong.
TCommandLine ParseCommandLine(const QStringList &arguments);

// Exit status of a wrong command line.
constexpr int kExitUsage = 64;

QString EditorUsage();
// "kartelo" and the version number of the build.
QString EditorVersion();

} // namespace kartelo
