// The editor's entry: no arguments, no settings. The window runs until it is closed.

#include "fontsubstitutes.h"
#include "mainform.h"
#include "translations.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    kartelo::InstallFontSubstitutes();
    kartelo::InstallJapaneseTranslations(app);
    kartelo::TMainForm MainForm;
    MainForm.show();
    return app.exec();
}
