// The editor's entry: kartelo [FILE], kartelo --recover, or --help, or --version. The window
// runs until it is closed, the session ends, or SIGTERM or SIGHUP asks the program to end;
// each way records the end with the set's recovery copy.

#include "appicon.h"
#include "commandline.h"
#include "endsignals.h"
#include "errorbox.h"
#include "filename.h"
#include "fontsubstitutes.h"
#include "mainform.h"
#include "translations.h"

#include <QApplication>
#include <QIcon>
#include <QSessionManager>
#include <QTimer>

#include <csignal>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

void Print(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = (text + u'\n').toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

int main(int argc, char *argv[])
{
    // A save that reaches the file size limit then fails with a write error, which is
    // reported, instead of ending the program by a signal with the set unsaved.
    std::signal(SIGXFSZ, SIG_IGN);

    // Read before the application object exists, so that help, the version and a wrong
    // command line need no display.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(kartelo::FileNameFromBytes(argv[i])); // a file name's bytes, kept whole
    const kartelo::TCommandLine line = kartelo::ParseCommandLine(arguments);
    switch (line.Action) {
    case kartelo::TCommandLine::ShowHelp:
        Print(stdout, kartelo::EditorUsage());
        return 0;
    case kartelo::TCommandLine::ShowVersion:
        Print(stdout, kartelo::EditorVersion());
        return 0;
    case kartelo::TCommandLine::WrongUsage:
        Print(stderr, u"kartelo: "_s + kartelo::ShownText(line.Error));
        Print(stderr, kartelo::EditorUsage());
        return kartelo::kExitUsage;
    case kartelo::TCommandLine::Run:
        break;
    }

    QApplication app(argc, argv);
    // The desktop entry's name, so that the desktop matches windows to it and its icon.
    QGuiApplication::setDesktopFileName(u"org.kartelo.Kartelo"_s);
    QApplication::setWindowIcon(kartelo::ApplicationIcon());
    kartelo::InstallFontSubstitutes();
    kartelo::InstallJapaneseTranslations(app);
    kartelo::TMainForm MainForm;
    // The end is recorded first: a modal box may refuse to close, and the event loops all
    // end anyway.
    kartelo::EndOnSignals(&MainForm, [&MainForm] {
        MainForm.RecordEnd();
        QApplication::closeAllWindows();
        QCoreApplication::exit(0);
    });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &MainForm,
                     [&MainForm](QSessionManager &) { MainForm.RecordEnd(); });
    MainForm.show();
    if (!line.FileName.isEmpty())
        MainForm.OpenAtStart(line.FileName);
    // Once the window shows (and the file named is open).
    QTimer::singleShot(0, &MainForm, [&MainForm, recover = line.Recover] {
        kartelo::RunGuarded([&] {
            if (recover)
                MainForm.ShowRecoveryList();
            else
                MainForm.OfferRecovery();
        });
    });
    return app.exec();
}
