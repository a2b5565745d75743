// kartelo-screenshot SET OUT.png: the editor's main window with a set open and its first card
// shown, drawn offscreen into a PNG file: the picture of the window in the README, made again
// by scripts/make-screenshot whenever the window changes.

#include "appicon.h"
#include "fontsubstitutes.h"
#include "mainform.h"
#include "translations.h"

#include <QApplication>
#include <QTreeWidget>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 3) {
        std::fputs("usage: kartelo-screenshot SET OUT.png\n", stderr);
        return 64;
    }
    QApplication::setWindowIcon(kartelo::ApplicationIcon());
    kartelo::InstallFontSubstitutes();
    kartelo::InstallJapaneseTranslations(app);
    kartelo::TMainForm MainForm;
    MainForm.show();
    MainForm.OpenAtStart(arguments[1]);
    // The first card of the first kind, as a user opening the set and clicking it sees it.
    auto *cards = MainForm.findChild<QTreeWidget *>(u"CardListView"_s);
    if (cards && cards->topLevelItemCount() > 0)
        cards->setCurrentItem(cards->topLevelItem(0));
    QApplication::processEvents();
    if (!MainForm.grab().save(arguments[2], "PNG")) {
        std::fprintf(stderr, "kartelo-screenshot: %s cannot be written\n", qPrintable(arguments[2]));
        return 1;
    }
    return 0;
}
