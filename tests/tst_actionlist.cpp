#include "action.h"
#include "actionlist.h"
#include "filedialogtest.h"
#include "fileexit.h"
#include "fileopen.h"
#include "filesaveas.h"
#include "ownerlessbox.h"
#include "testutil.h"
#include "widgettest.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

using namespace kartelo;
using namespace testutil;

namespace {

// A window with a text field, a memo and a button, and an action list with a few commands.
struct Window
{
    QMainWindow window;
    QLineEdit *field;
    QPlainTextEdit *memo;
    QPushButton *button;
    TActionList *list;
    TAction *add;    // Ctrl+A, available while `available`
    TAction *remove; // Ctrl+D, no handlers
    TAction *plain;  // OnExecute only
    QMenu *menu;
    bool available = true;
    int added = 0;
    int plainRuns = 0;

    Window()
    {
        auto *client = new QWidget;
        auto *layout = new QVBoxLayout(client);
        field = new QLineEdit(u"some text"_s);
        memo = new QPlainTextEdit(u"memo text"_s);
        button = new QPushButton;
        layout->addWidget(field);
        layout->addWidget(memo);
        layout->addWidget(button);
        window.setCentralWidget(client);

        list = new TActionList(&window);
        add = new TAction(list, u"Add"_s, u"追加(&A)"_s);
        add->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
        add->OnExecute = [this](QObject *sender) {
            QCOMPARE(sender, static_cast<QObject *>(add));
            ++added;
        };
        add->OnUpdate = [this](QObject *sender) { static_cast<TAction *>(sender)->setEnabled(available); };
        remove = new TAction(list, u"Remove"_s, u"削除(&D)"_s);
        remove->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
        plain = new TAction(list, u"Plain"_s, u"Plain"_s);
        plain->OnExecute = [this](QObject *) { ++plainRuns; };

        menu = window.menuBar()->addMenu(u"編集(&E)"_s);
        menu->addActions({add, remove, plain});
        list->BindMenu(menu);
        BindButton(button, add);

        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
};

} // namespace

class TestActionList : public QObject
{
    Q_OBJECT

private slots:
    void enabledRules()
    {
        Window w;
        QCOMPARE(w.list->Count(), 3);
        QCOMPARE(w.list->Items(1), w.remove);
        TFileExit exit(w.list, u"Exit"_s, u"終了(&X)"_s, &w.window);
        w.available = false;
        w.list->UpdateActions();
        QVERIFY(!w.add->isEnabled());
        QVERIFY(!w.remove->isEnabled());
        QVERIFY(w.plain->isEnabled());
        QVERIFY(exit.isEnabled());
        w.available = true;
        for (int i = 0; i < 3; ++i)
            w.list->UpdateActions();
        QVERIFY(w.add->isEnabled());
        QVERIFY(!w.remove->isEnabled()); // neither handler: off for good
    }

    // The state is taken up at idle, when a menu opens and right before a run.
    void updateMoments()
    {
        Window w;
        Idle();
        QVERIFY(w.add->isEnabled());
        QVERIFY(w.button->isEnabled());
        QCOMPARE(w.button->text(), u"追加(&A)"_s);

        w.available = false;
        Idle();
        QVERIFY(!w.add->isEnabled());
        QVERIFY(!w.button->isEnabled());

        // No idle pass in between: the menu updates its items before it shows.
        w.available = true;
        QVERIFY(!w.add->isEnabled());
        w.menu->popup(w.window.mapToGlobal(QPoint(10, 10)));
        QVERIFY(w.add->isEnabled());
        QTest::mouseClick(w.menu, Qt::LeftButton, {}, w.menu->actionGeometry(w.add).center());
        QCOMPARE(w.added, 1);
        QVERIFY(!w.menu->isVisible());

        // Enabled when last shown, unavailable when run: the run does nothing.
        w.available = false;
        QVERIFY(w.button->isEnabled());
        QVERIFY(!w.add->Execute());
        w.add->trigger();
        QCOMPARE(w.added, 1);
        QVERIFY(!w.button->isEnabled());

        // While a modal box is open nothing is updated.
        w.available = true;
        bool seen = true;
        WhenModal([&](QWidget *modal) {
            Idle();
            seen = w.add->isEnabled();
            static_cast<QMessageBox *>(modal)->accept();
        });
        QMessageBox::information(&w.window, u"t"_s, u"m"_s);
        QVERIFY(!seen);
        Idle();
        QVERIFY(w.add->isEnabled());
    }

    void buttonRunsTheAction()
    {
        Window w;
        QTest::mouseClick(w.button, Qt::LeftButton);
        QCOMPARE(w.added, 1);
        w.add->setText(u"別名"_s);
        QCOMPARE(w.button->text(), u"別名"_s);
    }

    // The window's shortcuts win over the focused control's own keys; an unavailable one is
    // swallowed. Other keys, and keys of other windows, pass.
    void shortcuts_data()
    {
        QTest::addColumn<bool>("inMemo");
        QTest::newRow("text field") << false;
        QTest::newRow("memo") << true;
    }
    void shortcuts()
    {
        QFETCH(bool, inMemo);
        Window w;
        QWidget *target = inMemo ? static_cast<QWidget *>(w.memo) : w.field;
        auto selected = [&] { return inMemo ? w.memo->textCursor().selectedText() : w.field->selectedText(); };
        auto text = [&] { return inMemo ? w.memo->toPlainText() : w.field->text(); };
        target->setFocus();
        QTRY_VERIFY(target->hasFocus());

        QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(w.added, 1);
        QVERIFY(selected().isEmpty());

        w.available = false;
        QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(w.added, 1);
        QVERIFY(selected().isEmpty());

        const QString before = text();
        QTest::keyClick(target, Qt::Key_Home);
        QTest::keyClick(target, Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(text(), before);

        QTest::keyClick(target, Qt::Key_X);
        QCOMPARE(text(), u"x"_s + before);

        // A further shortcut is taken as the first one is: the control's own undo stays out.
        w.plain->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::Key_Z)});
        QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w.plainRuns, 1);
        QCOMPARE(text(), u"x"_s + before);

        // Another window's field keeps its keys.
        QLineEdit other(u"other"_s);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        w.available = true;
        QTest::keyClick(&other, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(w.added, 1);
        QCOMPARE(other.selectedText(), u"other"_s);
    }

    // An error ends the run in the default error handler's box; the program goes on.
    void errorInHandler()
    {
        Window w;
        w.plain->OnExecute = [](QObject *) { throw std::runtime_error("broken"); };
        QString shown;
        WhenModal([&](QWidget *modal) {
            shown = static_cast<QMessageBox *>(modal)->text();
            static_cast<QMessageBox *>(modal)->accept();
        });
        QVERIFY(w.plain->Execute());
        QCOMPARE(shown, u"broken."_s);
    }

    // Qt's own dialogs at their defaults; Save As takes an existing name without asking; the
    // name chosen last comes back.
    void fileDialogs()
    {
        Window w;
        QTemporaryDir dir;
        const QString existing = dir.filePath(u"set.kar"_s);
        WriteFile(existing, "old");
        TFileOpen open(w.list, u"Open"_s, u"開く(&O)..."_s, &w.window);
        TFileSaveAs saveAs(w.list, u"SaveAs"_s, u"保存"_s, &w.window);
        for (TFileDialogAction *action :
             {static_cast<TFileDialogAction *>(&open), static_cast<TFileDialogAction *>(&saveAs)}) {
            QFileDialog *dialog = action->Dialog();
            QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
            QCOMPARE(dialog->nameFilters(), QStringList{QFileDialog::tr("All Files (*)")});
            QVERIFY(dialog->defaultSuffix().isEmpty());
            QCOMPARE(dialog->fileMode(), QFileDialog::AnyFile);
            QCOMPARE(dialog->parentWidget(), &w.window);
        }
        QCOMPARE(open.Dialog()->acceptMode(), QFileDialog::AcceptOpen);
        QCOMPARE(saveAs.Dialog()->acceptMode(), QFileDialog::AcceptSave);

        QStringList accepted;
        saveAs.OnAccept = [&](QObject *sender) { accepted << static_cast<TFileDialogAction *>(sender)->FileName(); };
        // Cancelled: nothing.
        WhenModal([](QWidget *modal) { static_cast<QDialog *>(modal)->reject(); });
        QVERIFY(saveAs.Execute());
        QVERIFY(accepted.isEmpty());
        // An existing name typed and confirmed: taken at once, no question.
        WhenModal<QFileDialog>([&](QFileDialog *modal) { EnterFileName(modal, existing); });
        QVERIFY(saveAs.Execute());
        QCOMPARE(accepted, QStringList{existing});
        QVERIFY(!saveAs.Dialog()->isVisible());
        // The next run starts with that name.
        QString offered;
        WhenModal([&](QWidget *modal) {
            offered = modal->findChild<QLineEdit *>(u"fileNameEdit"_s)->text();
            static_cast<QDialog *>(modal)->reject();
        });
        saveAs.Execute();
        QCOMPARE(offered, u"set.kar"_s);
        QCOMPARE(saveAs.Dialog()->directory().absolutePath(), QFileInfo(existing).absolutePath());
    }

    // A name typed key by key makes the completer ask for the folder's names; they arrive
    // from another thread, after Enter has closed the dialog. Nothing of the dialog shows
    // then. The next run offers the name and completes names again, and its list goes when
    // the dialog is cancelled.
    void nameCompleterGoesWithDialog()
    {
        Window w;
        QTemporaryDir dir;
        const QString existing = dir.filePath(u"set.kar"_s);
        WriteFile(existing, "set");
        TFileOpen open(w.list, u"Open"_s, u"開く(&O)..."_s, &w.window);
        QStringList accepted;
        open.OnAccept = [&](QObject *) { accepted << open.FileName(); };
        auto *model = open.Dialog()->findChild<QFileSystemModel *>();
        QVERIFY(model);
        QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
        WhenModal<QFileDialog>([&](QFileDialog *modal) {
            auto *edit = modal->findChild<QLineEdit *>(u"fileNameEdit"_s);
            modal->activateWindow();
            edit->setFocus();
            QTRY_VERIFY(edit->hasFocus());
            edit->clear();
            QTest::keyClicks(edit, existing);
            QTest::keyClick(edit, Qt::Key_Return);
        });
        QVERIFY(open.Execute());
        QCOMPARE(accepted, QStringList{existing});
        QTRY_VERIFY(loaded.contains(QVariantList{dir.path()}));
        Idle();
        auto onlyWindowShown = [&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                QVERIFY2(!top->isVisible() || top == &w.window, top->metaObject()->className());
        };
        onlyWindowShown();

        // Cancelled while the list shows: it goes as well.
        QString offered;
        bool listed = false;
        WhenModal<QFileDialog>([&](QFileDialog *modal) {
            auto *edit = modal->findChild<QLineEdit *>(u"fileNameEdit"_s);
            offered = edit->text();
            modal->activateWindow();
            edit->setFocus();
            QTRY_VERIFY(edit->hasFocus());
            edit->clear();
            QTest::keyClicks(edit, dir.filePath(u"se"_s));
            QTRY_VERIFY(edit->completer() && edit->completer()->popup()->isVisible());
            listed = true;
            modal->reject();
        });
        QVERIFY(open.Execute());
        QCOMPARE(offered, u"set.kar"_s);
        QVERIFY(listed);
        QCOMPARE(accepted.size(), 1);
        Idle();
        onlyWindowShown();
    }

    // The ownerless box blocks no window and returns once closed.
    void ownerlessBox()
    {
        Window w;
        bool windowFree = false;
        QString caption;
        QTimer::singleShot(0, [&] {
            QMessageBox *box = nullptr;
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *b = qobject_cast<QMessageBox *>(top); b && b->isVisible())
                    box = b;
            QVERIFY(box);
            caption = box->windowTitle();
            QCOMPARE(box->icon(), QMessageBox::Critical);
            QCOMPARE(box->parentWidget(), nullptr);
            windowFree = QApplication::activeModalWidget() == nullptr;
            // The window takes input meanwhile.
            QTest::mouseClick(w.button, Qt::LeftButton);
            box->button(QMessageBox::Ok)->click();
        });
        ShowOwnerlessBox(u"ファイルの読み込み"_s, u"ファイルがオープンできませんでした。"_s);
        QVERIFY(windowFree);
        QCOMPARE(caption, u"ファイルの読み込み"_s);
        QCOMPARE(w.added, 1);
    }
};

QTEST_MAIN(TestActionList)
#include "tst_actionlist.moc"
