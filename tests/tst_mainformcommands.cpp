#include "action.h"
#include "actionlist.h"
#include "beep.h"
#include "checkbox.h"
#include "filedialogtest.h"
#include "fileexit.h"
#include "fileopen.h"
#include "filesaveas.h"
#include "fontsubstitutes.h"
#include "image.h"
#include "listview.h"
#include "mainformfixture.h"
#include "managerpropform.h"
#include "memo.h"
#include "spinedit.h"
#include "stream.h"
#include "testutil.h"
#include "widgettest.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

using namespace testutil;

namespace {

int beeps = 0;

} // namespace

// The window's commands and edits, driven through its menus, shortcuts, buttons and dialogs.
class TestMainFormCommands : public MainFormFixture
{
    Q_OBJECT

private:
    QTemporaryDir dir;

    QString Path(const char16_t *name) { return dir.filePath(QString::fromUtf16(name)); }
    // The set as its file holds it.
    QByteArray SetBytes()
    {
        TMemoryStream stream;
        Set().SaveToStream(stream);
        return stream.Bytes();
    }

    // The sample set, and the idle pass after it that brings the commands' availability up
    // to date.
    void BuildSampleSet()
    {
        MainFormFixture::BuildSampleSet();
        Idle();
    }

    // Opens a drop-down of the menu bar as a click on its title does.
    void OpenMenu(QMenu *menu)
    {
        QMenuBar *bar = form->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
        QTRY_VERIFY(menu->isVisible());
    }

    // Opens the pop-up menu as a right click on the list does.
    void OpenPopup(TListView *list)
    {
        const QPoint at(40, 80); // below the rows
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &event);
        QTRY_VERIFY(form->CardEditPopupMenu->isVisible());
    }

    // Chooses an item of an open menu.
    void Choose(QMenu *menu, QAction *item)
    {
        QVERIFY(menu->isVisible());
        QVERIFY(item->isEnabled());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        Idle();
    }

    // The window active again after a dialog closed: desktops do that, the offscreen platform
    // does not.
    void Reactivate()
    {
        if (QApplication::activeWindow() != form.get()) {
            form->activateWindow();
            QTRY_COMPARE(QApplication::activeWindow(), form.get());
        }
    }

    // A key pressed in the window, wherever its focus is.
    void Shortcut(QKeyCombination key)
    {
        Reactivate();
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : form.get(), key.key(), key.keyboardModifiers());
        Idle();
    }

    // Answers the New box and returns what it showed.
    void AnswerNew(QMessageBox::StandardButton answer)
    {
        WhenModal<QMessageBox>([answer, this](QMessageBox *box) {
            QCOMPARE(box->parentWidget(), form.get());
            QCOMPARE(box->windowTitle(), u"確認"_s);
            QCOMPARE(box->text(), u"新規作成、ほんまにいいの？"_s);
            QCOMPARE(box->icon(), QMessageBox::Warning);
            QCOMPARE(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
            QCOMPARE(box->defaultButton(), box->button(QMessageBox::Yes));
            box->button(answer)->click();
        });
    }

    // Saves the set under the path through File > Save As.
    void SaveAs(const QString &path)
    {
        OpenMenu(form->File1);
        WhenModal<QFileDialog>([path](QFileDialog *modal) { EnterFileName(modal, path); });
        Choose(form->File1, form->FileSaveAs);
    }

    // Opens the path through Ctrl+O.
    void Open(const QString &path)
    {
        WhenModal<QFileDialog>([path](QFileDialog *modal) { EnterFileName(modal, path); });
        Shortcut(Qt::CTRL | Qt::Key_O);
    }

private slots:
    void initTestCase()
    {
        InstallFontSubstitutes();
        QApplication::setQuitOnLastWindowClosed(false);
        SetBeepHandler([] { ++beeps; });
        QVERIFY(dir.isValid());
    }

    void init()
    {
        ShowNewForm();
        Idle();
        beeps = 0;
    }

    void cleanup() { form.reset(); }

    void actions();
    void menus();
    void availability();
    void newAnsweredNoThenYes();
    void openCancelled();
    void openMissingNameThenSave();
    void openUnreadableKeepsEverything();
    void openStoppedByErrorBelongsToNoFile();
    void staleFileCommandKeepsLaterChoice_data();
    void staleFileCommandKeepsLaterChoice();
    void renameOpenWhenSetReplaced_data();
    void renameOpenWhenSetReplaced();
    void saveAsReplacesExistingFile();
    void unavailableShortcutsSwallowed();
    void addKindTwiceThenCard();
    void addCardKeepsPanel();
    void pictureButtons();
    void negativeAbility_data();
    void negativeAbility();
    void spinEditTyping();
    void typedValueSavedByEveryRoute_data();
    void typedValueSavedByEveryRoute();
    void memoKeystrokes();
    void roundTrip();
    void exitClosesWindow();
    void managerPropertyFromMenuBar();
    void screenshots();
};

// The twelve actions in their order, as the menus and buttons show them.
void TestMainFormCommands::actions()
{
    struct Row
    {
        const char16_t *name, *category, *caption;
        int shortcut; // the platform's code: Ctrl (16384) + the key's code; 0 for none
        const char16_t *hint;
    };
    const Row rows[] = {
        {u"FileExit", u"ファイル", u"終了(&X)", 0, u"終了|アプリケーションを終了する"},
        {u"FileOpen", u"ファイル", u"開く(&O)...", 16384 + 79, u"開く|既存のファイルを開く"},
        {u"FileSaveAs", u"ファイル", u"名前を付けて保存(&A)...", 0, u"別名で保存|現在のファイルに新しい名前をつけて保存"},
        {u"FileSave", u"ファイル", u"上書き保存(&S)", 16384 + 83, u""},
        {u"FileNew", u"ファイル", u"新規作成(&N)", 16384 + 78, u""},
        {u"AddCard", u"カード編集", u"カード追加(&A)", 16384 + 65, u""},
        {u"AddCardHolder", u"カード編集", u"種類追加(&H)", 0, u""},
        {u"DeleteCard", u"カード編集", u"カード削除(&D)", 16384 + 68, u""},
        {u"DeleteCardHolder", u"カード編集", u"種類削除(&O)", 0, u""},
        {u"OpenCardBitmap", u"カード編集", u"画像読み込み(&B)", 0, u""},
        {u"ManagerProperty", u"", u"まねじゃー(&M)", 0, u""},
        {u"DeleteCardBitmap", u"カード編集", u"消すぜごるあ", 0, u""},
    };
    // Qt's key codes for A to Z are the platform's.

    TActionList *list = form->ActionList;
    QCOMPARE(list->Count(), 12);
    for (int i = 0; i < 12; ++i) {
        TAction *action = list->Items(i);
        const Row &row = rows[i];
        QCOMPARE(action->objectName(), QString::fromUtf16(row.name));
        QCOMPARE(action->Category, QString::fromUtf16(row.category));
        QCOMPARE(action->text(), QString::fromUtf16(row.caption));
        QCOMPARE(action->shortcut(), row.shortcut ? QKeySequence(Qt::CTRL | Qt::Key(row.shortcut - 16384)) : QKeySequence());
        QCOMPARE(action->Hint(), QString::fromUtf16(row.hint));
    }
    QCOMPARE(form->FileOpen->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    QVERIFY(qobject_cast<TFileExit *>(list->Items(0)));
    QVERIFY(qobject_cast<TFileOpen *>(list->Items(1)));
    QVERIFY(qobject_cast<TFileSaveAs *>(list->Items(2)));
    // Hints show nowhere: no status bar, no tool tips in the menus.
    QVERIFY(!form->findChild<QStatusBar *>());
    QVERIFY(!form->File1->toolTipsVisible());
}

void TestMainFormCommands::menus()
{
    QMenuBar *bar = form->menuBar();
    QCOMPARE(bar->actions(), (QList<QAction *>{form->File1->menuAction(), form->C1->menuAction(), form->ManagerProperty}));
    QCOMPARE(form->File1->title(), u"ファイル(&F)"_s);
    QCOMPARE(form->C1->title(), u"カード(&C)"_s);
    QCOMPARE(form->File1->actions(), (QList<QAction *>{form->FileNew, form->FileOpen, form->FileSave, form->FileSaveAs,
                                                       form->N1, form->FileExit}));
    QVERIFY(form->N1->isSeparator());
    const QList<QAction *> editItems = {form->AddCard, form->DeleteCard, form->AddCardHolder, form->DeleteCardHolder};
    QCOMPARE(form->C1->actions(), editItems);
    QCOMPARE(form->CardEditPopupMenu->actions(), editItems);
    QCOMPARE(form->LoadImageButton->text(), u"画像読み込み(&B)"_s);
    QCOMPARE(form->Button1->text(), u"消すぜごるあ"_s);
    QVERIFY(!form->ManagerProperty->menu());

    // The pop-up menu opens on both lists and acts on the window.
    for (TListView *list : {form->HolderListView, form->CardListView}) {
        OpenPopup(list);
        Choose(form->CardEditPopupMenu, form->AddCardHolder);
        QVERIFY(!form->CardEditPopupMenu->isVisible());
    }
    QCOMPARE(Set().Count(), 2);
}

// Availability follows the window's state at idle and whenever a menu opens; the two
// delete commands are never available.
void TestMainFormCommands::availability()
{
    auto enabled = [this] {
        QList<bool> state;
        for (int i = 0; i < form->ActionList->Count(); ++i)
            state << form->ActionList->Items(i)->isEnabled();
        return state;
    };
    //                           Exit  Open  SvAs  Save  New   AddC  AddH  DelC   DelH   OpenB  Mngr   DelB
    const QList<bool> noKind = {true, true, true, false, true, false, true, false, false, false, true, false};
    QCOMPARE(enabled(), noKind);
    QVERIFY(!form->LoadImageButton->isEnabled());
    QVERIFY(!form->Button1->isEnabled());

    BuildSampleSet();
    QList<bool> kind = noKind;
    kind[5] = true;
    QCOMPARE(enabled(), kind);
    QVERIFY(!form->LoadImageButton->isEnabled());

    ClickRow(form->CardListView, 0);
    QList<bool> card = kind;
    card[9] = card[11] = true;
    QCOMPARE(enabled(), card);
    QVERIFY(form->LoadImageButton->isEnabled());
    QVERIFY(form->Button1->isEnabled());

    // The two delete commands greyed in both menus.
    OpenMenu(form->C1);
    QVERIFY(form->AddCard->isEnabled());
    QVERIFY(!form->DeleteCard->isEnabled());
    QVERIFY(!form->DeleteCardHolder->isEnabled());
    form->C1->hide();
    OpenPopup(form->CardListView);
    QVERIFY(!form->DeleteCard->isEnabled());
    QVERIFY(!form->DeleteCardHolder->isEnabled());
    form->CardEditPopupMenu->hide();

    // The kind selection removed: the drop-down takes it up before it shows, without an
    // idle pass in between.
    QTest::mouseClick(form->HolderListView->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      RowCenter(form->HolderListView, 0));
    QVERIFY(form->AddCard->isEnabled());
    OpenMenu(form->C1);
    QVERIFY(!form->AddCard->isEnabled());
    form->C1->hide();
    Idle();
    QCOMPARE(enabled(), noKind);
    QVERIFY(!form->Button1->isEnabled());
}

void TestMainFormCommands::newAnsweredNoThenYes()
{
    BuildSampleSet();
    const TBitmap back = TBitmap::FromImage(QImage(8, 4, QImage::Format_RGB32));
    Set().BackBitmap.Assign(&back);
    form->FileName = Path(u"named.kar");
    ClickRow(form->HolderListView, 2);
    TCard *shown = Card();

    OpenMenu(form->File1);
    AnswerNew(QMessageBox::No);
    Choose(form->File1, form->FileNew);
    QCOMPARE(Set().Count(), 3);
    QCOMPARE(Card(), shown);
    QCOMPARE(form->FileName, Path(u"named.kar"));
    QVERIFY(form->FileSave->isEnabled());
    VerifyLists();

    AnswerNew(QMessageBox::Yes);
    Shortcut(Qt::CTRL | Qt::Key_N);
    QCOMPARE(Set().Count(), 0);
    QCOMPARE(form->HolderListView->Count(), 0);
    QCOMPARE(form->CardListView->Count(), 0);
    QCOMPARE(Holder(), nullptr);
    QCOMPARE(Card(), nullptr);
    QVERIFY(form->AddResSpinEdit->text().isEmpty());
    QVERIFY(!form->AddResSpinEdit->isEnabled());
    QVERIFY(form->CardPreviewImage->Pixels().isNull());
    QVERIFY(form->FileName.isEmpty());
    QVERIFY(!form->FileSave->isEnabled());
    QVERIFY(!form->AddCard->isEnabled());

    // The set's back picture stayed, and the next Save As writes it.
    QCOMPARE(Set().BackBitmap.Data(), back.Data());
    SaveAs(Path(u"back.kar"));
    QCOMPARE(ReadFile(Path(u"back.kar")), QByteArray(1, '\x02') + back.ToBytes() + QByteArray(1, '\0'));
}

void TestMainFormCommands::openCancelled()
{
    BuildSampleSet();
    form->FileName = Path(u"named.kar");
    ClickRow(form->CardListView, 1);
    TCard *shown = Card();
    WhenModal<QFileDialog>([](QFileDialog *modal) { modal->reject(); });
    Shortcut(Qt::CTRL | Qt::Key_O);
    QCOMPARE(Set().Count(), 3);
    QCOMPARE(Card(), shown);
    QCOMPARE(form->FileName, Path(u"named.kar"));
    VerifyLists();
}

// The loader's box has no owner: the window is usable while it shows, its lists already
// empty and Save unavailable. Afterwards the set is empty under the new name, and Save
// creates that file.
void TestMainFormCommands::openMissingNameThenSave()
{
    BuildSampleSet();
    form->FileName = Path(u"previous.kar");
    const QString missing = Path(u"missing.kar");
    bool checked = false;
    WhenOwnerlessBox([&](QMessageBox *box) {
        QCOMPARE(box->windowTitle(), u"ファイルの読み込み"_s);
        QCOMPARE(box->text(), u"ファイルがオープンできませんでした。"_s);
        QCOMPARE(box->icon(), QMessageBox::Critical);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        Idle();
        VerifyLists();
        QCOMPARE(form->HolderListView->Count(), 0);
        QVERIFY(!form->FileSave->isEnabled());
        // The window takes input meanwhile.
        OpenMenu(form->C1);
        Choose(form->C1, form->AddCardHolder);
        QCOMPARE(Set().Count(), 1);
        checked = true;
        box->button(QMessageBox::Ok)->click();
    });
    Open(missing);
    QVERIFY(checked);
    QCOMPARE(form->FileName, missing);
    QVERIFY(form->FileSave->isEnabled());
    VerifyLists();

    // The kind added while the box showed is the set's; a fresh start for the Save below.
    AnswerNew(QMessageBox::Yes);
    Shortcut(Qt::CTRL | Qt::Key_N);
    form->FileName = missing;
    Idle();
    Shortcut(Qt::CTRL | Qt::Key_S);
    QCOMPARE(ReadFile(missing), QByteArray(1, '\0'));
}

// Mended: a file that is there but cannot be opened changes nothing after the box, so Save
// still writes the set to its own file.
void TestMainFormCommands::openUnreadableKeepsEverything()
{
    BuildSampleSet();
    ClickRow(form->HolderListView, 2);
    TCard *shown = Card();
    const QString own = Path(u"own.kar");
    form->FileName = own;
    const QString fifo = Path(u"pipe.kar");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    bool reported = false;
    WhenOwnerlessBox([&](QMessageBox *box) {
        QCOMPARE(box->windowTitle(), u"ファイルの読み込み"_s);
        QCOMPARE(Set().Count(), 3);
        reported = true;
        box->button(QMessageBox::Ok)->click();
    });
    Open(fifo);
    QVERIFY(reported);
    QCOMPARE(Set().Count(), 3);
    QCOMPARE(Captions(form->HolderListView), (QStringList{u"雑談"_s, u"空"_s, u"厨"_s}));
    QCOMPARE(Card(), shown);
    QCOMPARE(form->FileName, own);
    VerifyLists();
    Shortcut(Qt::CTRL | Qt::Key_S);
    QCOMPARE(ReadFile(own), SetBytes());
}

// Mended: loading stopped by an error shows what was read, belonging to no file, so that
// Save cannot put it over the previous file.
void TestMainFormCommands::openStoppedByErrorBelongsToNoFile()
{
    form->FileName = Path(u"previous.kar");
    const QByteArray kind = A(u"読めた").c_str(), card = A(u"カード").c_str();
    const QByteArray broken = QByteArray("\x01\x01") + Le32(quint32(kind.size())) + kind  // a kind, named
        + QByteArray("\x02\x01") + Le32(quint32(card.size())) + card + QByteArray("\0\0", 2) // one card
        + QByteArray("\x02") + QByteArray(64, 'X');                                          // a bad back picture
    const QString path = Path(u"broken.kar");
    WriteFile(path, broken);

    QString error;
    WhenModal<QFileDialog>([&](QFileDialog *modal) {
        WhenModal<QMessageBox>([&](QMessageBox *box) {
            error = box->text();
            // Already listed while the message shows.
            QCOMPARE(Captions(form->HolderListView), QStringList{u"読めた"_s});
            box->accept();
        });
        EnterFileName(modal, path);
    });
    Shortcut(Qt::CTRL | Qt::Key_O);
    QCOMPARE(error, u"ビットマップイメージが不正です."_s);
    QCOMPARE(Captions(form->HolderListView), QStringList{u"読めた"_s});
    QCOMPARE(Captions(form->CardListView), QStringList{u"カード"_s});
    QVERIFY(form->FileName.isEmpty());
    QVERIFY(!form->FileSave->isEnabled());
    VerifyLists();
}

void TestMainFormCommands::renameOpenWhenSetReplaced_data()
{
    QTest::addColumn<bool>("kind");
    QTest::addColumn<bool>("open");
    QTest::newRow("card, New") << false << false;
    QTest::newRow("card, Open") << false << true;
    QTest::newRow("kind, New") << true << false;
    QTest::newRow("kind, Open") << true << true;
}

// A rename still open when New or Open empties the set is dropped with the old kinds and
// cards: the typed name reaches nothing. The rename is typed while another window has the
// activation (a pop-up left over a dialog could keep it), so the box or dialog taking the
// activation does not end the rename: it is still open when the set is discarded.
void TestMainFormCommands::renameOpenWhenSetReplaced()
{
    QFETCH(bool, kind);
    QFETCH(bool, open);
    OpenMenu(form->C1);
    Choose(form->C1, form->AddCardHolder);
    Shortcut(Qt::CTRL | Qt::Key_A);
    ClickRow(form->CardListView, 0);
    TListView *list = kind ? form->HolderListView : form->CardListView;
    list->setFocus();
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&elsewhere));

    QTest::keyClick(list, Qt::Key_F2);
    QPointer<QLineEdit> editor = list->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor && editor->isVisible());
    QTest::keyClicks(editor, u"xyz"_s);
    int edited = 0;
    connect(list, &TListView::OnEdited, this, [&] { ++edited; });

    const QString path = DataPath(u"one-kind-one-card.kar"_s);
    if (open)
        WhenModal<QFileDialog>([&](QFileDialog *modal) { EnterFileName(modal, path); });
    else
        AnswerNew(QMessageBox::Yes);
    QTest::keyClick(editor, open ? Qt::Key_O : Qt::Key_N, Qt::ControlModifier);
    if (open) {
        QCOMPARE(form->FileName, path);
        QCOMPARE(Captions(form->HolderListView), QStringList{u"新規種類"_s});
        QCOMPARE(Set().Items(0)->Name, A(u"新規種類"));
        QCOMPARE(Set().Items(0)->Items(0)->Name, A(u"新規カード"));
    } else {
        QCOMPARE(Set().Count(), 0);
    }
    QCOMPARE(edited, 0);
    QVERIFY(!editor || !editor->isVisible());
    VerifyLists();
}

void TestMainFormCommands::staleFileCommandKeepsLaterChoice_data()
{
    QTest::addColumn<bool>("staleOpen");
    QTest::addColumn<QString>("later");
    QTest::newRow("Open, then Open") << true << u"open"_s;
    QTest::newRow("Open, then New") << true << u"new"_s;
    QTest::newRow("Open, then Save As") << true << u"saveas"_s;
    QTest::newRow("Save As, then Open") << false << u"open"_s;
}

// An Open or Save As whose file could not be opened finishes only when its box is closed. A
// New, Open or Save As run in the window meanwhile stays in force: the file name, the lists
// and the current card are left as that command and the user left them.
void TestMainFormCommands::staleFileCommandKeepsLaterChoice()
{
    QFETCH(bool, staleOpen);
    QFETCH(QString, later);
    BuildSampleSet();
    const QString real = Path(u"real.kar");
    QFile::remove(real);
    QVERIFY(QFile::copy(DataPath(u"one-kind-one-card.kar"_s), real));
    QVERIFY(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner));
    const QString stale = staleOpen ? Path(u"never-there.kar") : Path(u"no-folder/set.kar");
    const QString chosen = later == u"open" ? real : later == u"saveas" ? Path(u"saved-as.kar") : QString();

    TCard *current = nullptr;
    WhenOwnerlessBox([&](QMessageBox *box) {
        if (later == u"open") {
            Open(real);
        } else if (later == u"new") {
            AnswerNew(QMessageBox::Yes);
            Shortcut(Qt::CTRL | Qt::Key_N);
        } else {
            AddKind(u"足した", {{u"札"}});
            form->RefreshHolderList();
            SaveAs(chosen);
        }
        if (Set().Count() > 0) {
            ClickRow(form->CardListView, 0);
            form->SeriousSpinEdit->setFocus();
            QTest::keyClick(form->SeriousSpinEdit, Qt::Key_7);
        }
        current = Card();
        box->button(QMessageBox::Ok)->click();
    });
    if (staleOpen)
        Open(stale);
    else
        SaveAs(stale);

    QCOMPARE(form->FileName, chosen);
    QCOMPARE(Card(), current);
    VerifyLists();
    Idle();
    QCOMPARE(form->FileSave->isEnabled(), !chosen.isEmpty());
    if (!chosen.isEmpty()) {
        QVERIFY(Card());
        Shortcut(Qt::CTRL | Qt::Key_S);
        QCOMPARE(ReadFile(chosen), SetBytes());
    }
    QVERIFY(!QFile::exists(stale));
}

void TestMainFormCommands::saveAsReplacesExistingFile()
{
    BuildSampleSet();
    const QString path = Path(u"existing.kar");
    WriteFile(path, "an older file");
    int boxes = 0;
    connect(qApp, &QApplication::focusChanged, this, [&](QWidget *, QWidget *now) {
        if (now && qobject_cast<QMessageBox *>(now->window()))
            ++boxes;
    });
    SaveAs(path);
    QCOMPARE(boxes, 0);
    QCOMPARE(form->FileName, path);
    QCOMPARE(ReadFile(path), SetBytes());
    QVERIFY(form->FileSave->isEnabled());
}

// Ctrl+D, and Ctrl+A without a current kind, reach no control; Ctrl+A with one adds a card
// also from inside the memo.
void TestMainFormCommands::unavailableShortcutsSwallowed()
{
    BuildSampleSet();
    ClickRow(form->CardListView, 0);
    int seen = 0;
    struct Spy : QObject
    {
        int *seen;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
                const auto *key = static_cast<QKeyEvent *>(event);
                if (key->key() != Qt::Key_Control && (key->modifiers() & Qt::ControlModifier))
                    ++*seen;
            }
            return false;
        }
    } spy;
    spy.seen = &seen;
    for (QWidget *control : QList<QWidget *>{form->CardMsgMemo, form->AddResSpinEdit, form->HolderListView})
        control->installEventFilter(&spy);

    form->CardMsgMemo->SetText(u"ぬるぽ"_s);
    const AnsiString message = Card()->Msg;
    form->CardMsgMemo->setFocus();
    form->CardMsgMemo->moveCursor(QTextCursor::Start);
    Shortcut(Qt::CTRL | Qt::Key_D);
    QCOMPARE(form->CardMsgMemo->Text(), u"ぬるぽ"_s);
    QCOMPARE(Card()->Msg, message);
    Shortcut(Qt::CTRL | Qt::Key_A);
    QVERIFY(!form->CardMsgMemo->textCursor().hasSelection());
    QCOMPARE(Holder()->Count(), 4);

    form->AddResSpinEdit->setFocus();
    form->AddResSpinEdit->deselect();
    Shortcut(Qt::CTRL | Qt::Key_D);
    Shortcut(Qt::CTRL | Qt::Key_A);
    QVERIFY(!form->AddResSpinEdit->hasSelectedText());
    QCOMPARE(Holder()->Count(), 5);

    // No current kind: Ctrl+A does nothing at all.
    form->HolderListView->setFocus();
    ClickRow(form->HolderListView, 0, Qt::ControlModifier);
    QCOMPARE(Holder(), nullptr);
    Shortcut(Qt::CTRL | Qt::Key_A);
    QCOMPARE(Set().Items(0)->Count(), 5);
    QCOMPARE(Holder(), nullptr);
    QCOMPARE(seen, 0);
}

void TestMainFormCommands::addKindTwiceThenCard()
{
    for (int i = 0; i < 2; ++i) {
        OpenMenu(form->C1);
        Choose(form->C1, form->AddCardHolder);
    }
    QCOMPARE(Set().Count(), 2);
    QCOMPARE(Captions(form->HolderListView), (QStringList{u"新規種類"_s, u"新規種類"_s}));
    QCOMPARE(Set().Items(1)->Name, A(u"新規種類"));
    QCOMPARE(Holder(), Set().Items(1));
    QCOMPARE(form->HolderListView->Selected(), form->HolderListView->Item(1));
    QCOMPARE(form->CardListView->Count(), 0);

    OpenPopup(form->CardListView);
    Choose(form->CardEditPopupMenu, form->AddCard);
    QCOMPARE(Set().Items(0)->Count(), 0);
    QCOMPARE(Set().Items(1)->Count(), 1);
    QCOMPARE(Captions(form->CardListView), QStringList{u"新規カード"_s});
    QCOMPARE(Card(), nullptr);
    VerifyLists();
}

// The new card is the last row, unselected, with the defaults; the panel still shows the
// card it showed.
void TestMainFormCommands::addCardKeepsPanel()
{
    BuildSampleSet();
    ClickRow(form->CardListView, 1);
    TCard *shown = Card();
    OpenMenu(form->C1);
    Choose(form->C1, form->AddCard);
    QCOMPARE(Captions(form->CardListView), (QStringList{u"名無し"_s, u"コテ"_s, u"荒らし"_s, u"新規カード"_s}));
    QCOMPARE(form->CardListView->Selected(), form->CardListView->Item(1));
    QCOMPARE(Card(), shown);
    QCOMPARE(form->AddResSpinEdit->text(), u"0"_s);
    QVERIFY(form->AddResSpinEdit->isEnabled());
    TCard *added = Holder()->Items(3);
    QCOMPARE(added->Name, A(u"新規カード"));
    QCOMPARE(added->AddRes + added->Serious + added->Arashi + added->Dqn + added->Aori + added->Matari, 0);
    QCOMPARE(added->Sage + added->Trip + added->Kotehan, 0);
    QVERIFY(added->Bitmap.Empty());
    QVERIFY(added->Msg.empty());
    VerifyLists();
}

// The two buttons run their commands: load through the window's picture dialog, clear
// without a question. A picture that cannot be loaded changes nothing.
void TestMainFormCommands::pictureButtons()
{
    BuildSampleSet();
    QVERIFY(!form->LoadImageButton->isEnabled());
    QVERIFY(!form->Button1->isEnabled());
    ClickRow(form->CardListView, 0);
    TCard *card = Card();
    QImage source(150, 200, QImage::Format_RGB32);
    source.fill(QColor(0x20, 0x80, 0x40));
    const QString picture = Path(u"picture.bmp");
    QVERIFY(source.save(picture, "BMP"));

    WhenModal<QFileDialog>([&](QFileDialog *modal) {
        QCOMPARE(modal->parentWidget(), form.get());
        EnterFileName(modal, picture);
    });
    QTest::mouseClick(form->LoadImageButton, Qt::LeftButton);
    QCOMPARE(card->Bitmap.Width(), 150);
    QCOMPARE(std::as_const(*form->CardBitmapImage).Picture().BitmapGraphic()->Data(), card->Bitmap.Data());
    QCOMPARE(card->Preview.Image().pixel(5, 5), qRgb(0x20, 0x80, 0x40));
    QCOMPARE(form->CardPreviewImage->Pixels(), card->Preview.Image());

    // A damaged picture: its error is shown, the card keeps its picture.
    QString error;
    WhenModal<QFileDialog>([&](QFileDialog *modal) {
        WhenModal<QMessageBox>([&](QMessageBox *box) {
            error = box->text();
            box->accept();
        });
        EnterFileName(modal, DataPath(u"picture/planes.bmp"_s));
    });
    QTest::mouseClick(form->LoadImageButton, Qt::LeftButton);
    QVERIFY(!error.isEmpty());
    QCOMPARE(card->Bitmap.Width(), 150);
    QCOMPARE(std::as_const(*form->CardBitmapImage).Picture().Width(), 150);

    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QVERIFY(card->Bitmap.Empty());
    QCOMPARE(std::as_const(*form->CardBitmapImage).Picture().Width(), 0);
    QCOMPARE(card->Preview.Image().pixel(5, 5), qRgb(255, 255, 255));
    QCOMPARE(form->CardPreviewImage->Pixels(), card->Preview.Image());

    // The dialog offers the name chosen last.
    QString offered;
    WhenModal<QFileDialog>([&](QFileDialog *modal) {
        offered = modal->findChild<QLineEdit *>(u"fileNameEdit"_s)->text();
        modal->reject();
    });
    QTest::mouseClick(form->LoadImageButton, Qt::LeftButton);
    QCOMPARE(offered, u"planes.bmp"_s);
    QVERIFY(card->Bitmap.Empty());
}

void TestMainFormCommands::negativeAbility_data()
{
    QTest::addColumn<QString>("field");
    QTest::newRow("add-res refuses it") << u"AddResSpinEdit"_s;
    QTest::newRow("another field stores it") << u"SeriousSpinEdit"_s;
}

// "-" then "5" typed into an emptied field; then the focus leaves it.
void TestMainFormCommands::negativeAbility()
{
    QFETCH(QString, field);
    const bool addRes = field == u"AddResSpinEdit";
    BuildSampleSet();
    ClickRow(form->CardListView, 0);
    TCard *card = Card();
    card->SetAddRes(7);
    card->SetSerious(7);
    int32_t &stored = addRes ? card->AddRes : card->Serious;
    auto *edit = form->findChild<TSpinEdit *>(field);
    EmptyField(edit);
    QCOMPARE(stored, 0);
    QTest::keyClick(edit, Qt::Key_Minus);
    QCOMPARE(stored, 0);

    QString error;
    if (addRes) {
        WhenModal<QMessageBox>([&](QMessageBox *box) {
            error = box->text();
            box->accept();
        });
    }
    QTest::keyClick(edit, Qt::Key_5);
    if (addRes) {
        QVERIFY2(error.startsWith(u"TCard::SetAddRes ... ０以上でなければいけません (card.cpp, "_s), qPrintable(error));
        QCOMPARE(stored, 0);
    } else {
        QCOMPARE(stored, -5);
        QCOMPARE(form->CardPreviewImage->Pixels(), card->Preview.Image());
    }
    // Back in the window, the field still has the focus and the typed text.
    Reactivate();
    QCOMPARE(QApplication::focusWidget(), edit);
    QCOMPARE(edit->text(), u"-5"_s);

    QTest::keyClick(edit, Qt::Key_Tab);
    QCOMPARE(edit->text(), u"0"_s);
    QCOMPARE(stored, 0);
}

// Digit by digit into an emptied field, a refused letter, and the step at the top.
void TestMainFormCommands::spinEditTyping()
{
    BuildSampleSet();
    ClickRow(form->CardListView, 0);
    TCard *card = Card();
    EmptyField(form->DqnSpinEdit);
    QList<int32_t> stored;
    connect(form->DqnSpinEdit, &TSpinEdit::OnChange, this, [&] { stored << card->Dqn; });
    QTest::keyClicks(form->DqnSpinEdit, u"1500"_s);
    QCOMPARE(stored, (QList<int32_t>{1, 15, 150, 1500}));
    QTest::keyClick(form->DqnSpinEdit, Qt::Key_Q);
    QCOMPARE(beeps, 1);
    QCOMPARE(form->DqnSpinEdit->text(), u"1500"_s);
    QCOMPARE(stored.size(), 4);
    QTest::keyClick(form->DqnSpinEdit, Qt::Key_Tab);
    QCOMPARE(form->DqnSpinEdit->text(), u"999"_s);
    QCOMPARE(card->Dqn, 999);
    QCOMPARE(stored.size(), 5);
    form->DqnSpinEdit->setFocus();
    QTest::keyClick(form->DqnSpinEdit, Qt::Key_Up);
    QCOMPARE(stored.size(), 5);
    QCOMPARE(card->Dqn, 999);
}

void TestMainFormCommands::typedValueSavedByEveryRoute_data()
{
    QTest::addColumn<bool>("menu");
    QTest::newRow("Ctrl+S") << false;
    QTest::newRow("Alt+F, S") << true;
}

// A value typed out of range is saved as typed, whether Save is reached by its shortcut or
// through the menu bar from the keyboard: the menu taking the keys is no move to another
// control, so the field keeps its text until one follows.
void TestMainFormCommands::typedValueSavedByEveryRoute()
{
    QFETCH(bool, menu);
    BuildSampleSet();
    ClickRow(form->CardListView, 0);
    const QString path = Path(u"typed.kar");
    form->FileName = path;
    Idle();
    EmptyField(form->AddResSpinEdit);
    QTest::keyClicks(form->AddResSpinEdit, u"1500"_s);
    if (menu) {
        Shortcut(Qt::ALT | Qt::Key_F);
        QTRY_VERIFY(form->File1->isVisible());
        QTest::keyClick(form->File1, Qt::Key_S);
        Idle();
    } else {
        Shortcut(Qt::CTRL | Qt::Key_S);
    }
    QCOMPARE(Card()->AddRes, 1500);
    QCOMPARE(ReadFile(path), SetBytes());
    QTRY_COMPARE(QApplication::focusWidget(), form->AddResSpinEdit);
    QCOMPARE(form->AddResSpinEdit->text(), u"1500"_s);
    QTest::keyClick(form->AddResSpinEdit, Qt::Key_Tab);
    QCOMPARE(Card()->AddRes, 999);
}

// Every keystroke in the memo gives the card the memo's whole text.
void TestMainFormCommands::memoKeystrokes()
{
    BuildSampleSet();
    ClickRow(form->CardListView, 0);
    TCard *card = Card();
    form->CardMsgMemo->setFocus();
    QList<AnsiString> stored;
    connect(form->CardMsgMemo, &TMemo::OnChange, this, [&] { stored << card->Msg; });
    QTest::keyClicks(form->CardMsgMemo, u"ab"_s);
    QTest::keyClick(form->CardMsgMemo, Qt::Key_Return);
    QInputMethodEvent commit;
    commit.setCommitString(u"ガ"_s);
    QApplication::sendEvent(form->CardMsgMemo, &commit);
    QTest::keyClick(form->CardMsgMemo, Qt::Key_Backspace);
    QCOMPARE(stored, (QList<AnsiString>{"a", "ab", "ab\r\n", "ab\r\n" + A(u"ガ"), "ab\r\n"}));
}

// A set built through the window is saved, opened again and saved again, byte for byte.
void TestMainFormCommands::roundTrip()
{
    OpenMenu(form->C1);
    Choose(form->C1, form->AddCardHolder);
    Shortcut(Qt::CTRL | Qt::Key_A);
    ClickRow(form->CardListView, 0);
    QVERIFY(Card());
    const QString path = Path(u"built.kar");
    SaveAs(path);
    const QByteArray expected = ReadFile(DataPath(u"one-kind-one-card.kar"_s));
    QCOMPARE(expected.size(), 74);
    QCOMPARE(ReadFile(path), expected);

    AnswerNew(QMessageBox::Yes);
    Shortcut(Qt::CTRL | Qt::Key_N);
    Open(path);
    QCOMPARE(form->FileName, path);
    QCOMPARE(Captions(form->HolderListView), QStringList{u"新規種類"_s});
    QCOMPARE(Captions(form->CardListView), QStringList{u"新規カード"_s});
    QCOMPARE(Card(), nullptr);
    VerifyLists();
    QFile::remove(path);
    Shortcut(Qt::CTRL | Qt::Key_S);
    QCOMPARE(ReadFile(path), expected);
}

void TestMainFormCommands::exitClosesWindow()
{
    BuildSampleSet();
    OpenMenu(form->File1);
    Choose(form->File1, form->FileExit);
    QVERIFY(!form->isVisible());
}

// The menu bar's third item runs the set properties dialog at once, on the set's pictures.
void TestMainFormCommands::managerPropertyFromMenuBar()
{
    const TBitmap back = TBitmap::FromImage(QImage(8, 4, QImage::Format_RGB32));
    Set().BackBitmap.Assign(&back);
    QMenuBar *bar = form->menuBar();
    const TBitmap *shown = nullptr;
    WhenModal<TManagerPropForm>([&](TManagerPropForm *dialog) {
        QCOMPARE(dialog->parentWidget(), form.get());
        shown = std::as_const(*dialog->CardBackImage).Picture().BitmapGraphic();
        QVERIFY(shown);
        QCOMPARE(shown->Data(), back.Data());
        dialog->Button2Click(); // cleared in the dialog, then cancelled
        dialog->reject();
    });
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(form->ManagerProperty).center());
    QVERIFY(shown);
    QCOMPARE(Set().BackBitmap.Data(), back.Data());
}

// The window with each of its menus open, for a look.
void TestMainFormCommands::screenshots()
{
    BuildSampleSet();
    ClickRow(form->CardListView, 1);
    const QString folder = qEnvironmentVariable("KARTELO_SCREENSHOT_DIR", dir.path());
    auto shoot = [&](QMenu *menu, const QString &name) {
        QImage shot = form->grab().toImage();
        QPainter painter(&shot);
        painter.drawImage(form->mapFromGlobal(menu->pos()), menu->grab().toImage());
        painter.end();
        QVERIFY(shot.save(folder + u'/' + name));
        menu->hide();
    };
    OpenMenu(form->File1);
    shoot(form->File1, u"mainform-file.png"_s);
    OpenMenu(form->C1);
    shoot(form->C1, u"mainform-card.png"_s);
    OpenPopup(form->CardListView);
    shoot(form->CardEditPopupMenu, u"mainform-popup.png"_s);
}

} // namespace kartelo

QTEST_MAIN(kartelo::TestMainFormCommands)
#include "tst_mainformcommands.moc"

