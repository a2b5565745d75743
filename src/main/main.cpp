// The editor's entry: no arguments, no settings. The window runs until it is closed.

#include "fontsubstitutes.h"
#include "mainform.h"
#include "translations.h"

#include <QApplication>

#include <csignal>

int main(int argc, char *argv[])
{
    // A save that reaches the file size limit then fails with a write error, which is
    // reported, instead of ending the program by a signal with the set unsaved.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    kartelo::InstallFontSubstitutes();
    kartelo::InstallJapaneseTranslations(app);
    kartelo::TMainForm MainForm;
    MainForm.show();
    return app.exec();
}
