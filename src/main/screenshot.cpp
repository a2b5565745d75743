// kartelo-screenshot SET OUT.png: the editor's main window with a set open and its first card
// shown, drawn offscreen into a PNG file: the picture of the window in the README, made again
// by scripts/make-screenshot whenever the window changes.

#include "appicon.h"
#include "fontsubstitutes.h"
#include "mainform.h"
#include "translations.h"

#include <QApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTimer>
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
    // A while for the window to settle, as a user's eye would give it.
    const auto settle = [] {
        QEventLoop loop;
        QTimer::singleShot(300, &loop, &QEventLoop::quit);
        loop.exec();
    };
    settle();
    // The first card of the first kind, clicked as a user opening the set clicks it.
    auto *cards = MainForm.findChild<QTreeWidget *>(u"CardListView"_s);
    if (cards && cards->topLevelItemCount() > 0) {
        const QPointF at = cards->visualItemRect(cards->topLevelItem(0)).center();
        const QPointF global = cards->viewport()->mapToGlobal(at);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent click(type, at, global, Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(cards->viewport(), &click);
        }
        settle();
    }
    if (!MainForm.grab().save(arguments[2], "PNG")) {
        std::fprintf(stderr, "kartelo-screenshot: %s cannot be written\n", qPrintable(arguments[2]));
        return 1;
    }
    return 0;
}
