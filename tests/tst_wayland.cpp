// The editor as a Wayland client of a real compositor (tests/wayland-session runs it under a
// headless weston with QT_QPA_PLATFORM=wayland): a set opened, edited and saved back byte for
// byte, the clipboard holding our type and text, a file dropped on the window, and the
// statistics window and the find box opened as windows of the main window.
#include "cardclipboard.h"
#include "mainformfixture.h"
#include "statsform.h"
#include "testutil.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QWindow>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

using namespace testutil;

class TestWayland : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir folder;
    QTemporaryDir state;
    std::unique_ptr<TMainForm> form;
    QString path;
    QByteArray opened;

    const TCardManager &Set() const { return *form->State().Manager; }
    TAction *Action(const QString &name) const { return Child<TAction>(form.get(), name); }
    // An action run as its menu item or key runs it: a compositor without a seat sends no keys.
    void Run(const QString &name)
    {
        TAction *action = Action(name);
        QVERIFY(action);
        action->Update();
        QVERIFY2(action->isEnabled(), qPrintable(name));
        action->trigger();
        Idle();
    }
    void ClickRow(const QString &list, int row)
    {
        auto *view = Child<TListView>(form.get(), list);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualItemRect(view->Item(row)).center());
        Idle();
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), u"wayland"_s);
        QVERIFY(folder.isValid() && state.isValid());
        qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
        QApplication::setQuitOnLastWindowClosed(false);
        InstallFontSubstitutes();
        TCardManager set;
        AddKind(set, u"雑談", {{u"名無し", 7, A(u"いつもの\r\n二行目"), 1}, {u"コテ", -3, A(u"一行目\n二行目"), 2}});
        AddKind(set, u"厨", {{u"厨房", 5000}});
        path = folder.filePath(u"set.kar"_s);
        QVERIFY(set.SaveToFile(path));
        opened = ReadFile(path);
    }

    void init()
    {
        form = std::make_unique<TMainForm>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->OpenAtStart(path);
        Idle();
        QCOMPARE(Set().Count(), 2);
    }

    void cleanup() { form.reset(); }

    // Opened, each card shown, saved: the file keeps every byte. An edit saved changes the
    // file; undone and saved, the file is as it was opened.
    void openEditSave()
    {
        for (int row : {0, 1, 0})
            ClickRow(u"CardListView"_s, row);
        Run(u"FileSave"_s);
        QCOMPARE(ReadFile(path), opened);

        ClickRow(u"CardListView"_s, 0);
        auto *sage = Child<QCheckBox>(form.get(), u"SageCheckBox"_s);
        QVERIFY(sage && sage->isChecked());
        QTest::mouseClick(sage, Qt::LeftButton, {}, QPoint(4, sage->height() / 2));
        Idle();
        Run(u"FileSave"_s);
        TCardManager saved;
        QVERIFY(saved.LoadFromFile(path));
        QCOMPARE(int(saved.Items(0)->Items(0)->Sage), 0);
        QCOMPARE(int(saved.Items(0)->Items(1)->Sage), 2);
        Run(u"EditUndo"_s);
        Run(u"FileSave"_s);
        QCOMPARE(ReadFile(path), opened);
    }

    // Copied cards are on the desktop's clipboard in our type and as text, and paste back.
    void clipboard()
    {
        // A compositor without a seat (weston's headless one) has no clipboard to set.
        if (qEnvironmentVariableIsSet("KARTELO_COMPOSITOR_WITHOUT_SEAT"))
            QSKIP("the compositor has no seat, so no clipboard");
        ClickRow(u"CardListView"_s, 1);
        Run(u"EditCopy"_s);
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data);
        QVERIFY(data->hasFormat(QString::fromLatin1(cardclipboard::kCardsType)));
        QVERIFY2(data->text().contains(u"コテ"_s), qPrintable(data->text()));
        ClickRow(u"HolderListView"_s, 1);
        Run(u"EditPaste"_s);
        QCOMPARE(Set().Items(1)->Count(), 2);
        QCOMPARE(Set().Items(1)->Items(1)->Name, A(u"コテ"));
    }

    // A file dropped on the window opens as Open opens it.
    void dropOpens()
    {
        const QString other = folder.filePath(u"other.kar"_s);
        TCardManager set;
        AddKind(set, u"甲", {});
        QVERIFY(set.SaveToFile(other));
        QVERIFY(DropOn(form.get(), FileDrag({other})).accepted);
        Idle();
        Idle();
        QCOMPARE(form->State().FileName, other);
        QCOMPARE(Set().Count(), 1);
    }

    // The modeless windows are the main window's: the compositor is told so and places them
    // by it, and they close with it.
    void modelessWindows()
    {
        Run(u"ShowStatistics"_s);
        Run(u"EditFind"_s);
        for (const QString &name : {u"StatsForm"_s, u"FindForm"_s}) {
            auto *window = Child<QWidget>(form.get(), name);
            QVERIFY2(window, qPrintable(name));
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QCOMPARE(window->windowHandle()->transientParent(), form->windowHandle());
        }
    }
};

} // namespace kartelo

QTEST_MAIN(kartelo::TestWayland)
#include "tst_wayland.moc"
