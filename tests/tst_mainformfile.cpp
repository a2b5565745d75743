// The main window's file commands: New, Open, Save, Save As and Exit, driven through the menus,
// the shortcuts and the boxes and dialogs they show.
#include "fileopen.h"
#include "image.h"
#include "listview.h"
#include "mainformfixture.h"
#include "spinedit.h"
#include "testutil.h"
#include "widgettest.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

using namespace testutil;

class TestMainFormFile : public MainFormFixture
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        MainFormFixture::initTestCase();
        QApplication::setQuitOnLastWindowClosed(false);
    }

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
    void titleTellsFileAndChanges();
    void saveOverFileThatWasNoSet_data();
    void saveOverFileThatWasNoSet();
    void typedValueSavedByEveryRoute_data();
    void typedValueSavedByEveryRoute();
    void roundTrip();
    void exitClosesWindow();
};

void TestMainFormFile::newAnsweredNoThenYes()
{
    TCardManager set;
    AddKind(set, u"雑談", {{u"名無し"}});
    AddKind(set, u"厨", {{u"厨房"}});
    const TBitmap back = TBitmap::FromImage(QImage(8, 4, QImage::Format_RGB32));
    set.BackBitmap.Assign(&back);
    const QString named = OpenSet(set, u"named.kar"_s);
    ClickRow(HolderListView(), 1);
    const TCard *shown = Card();

    OpenMenu(Menu(u"File1"_s));
    AnswerNew(QMessageBox::No);
    Choose(Menu(u"File1"_s), Action(u"FileNew"_s));
    QCOMPARE(Set().Count(), 2);
    QCOMPARE(Card(), shown);
    QCOMPARE(FileName(), named);
    QVERIFY(Action(u"FileSave"_s)->isEnabled());
    VerifyLists();

    AnswerNew(QMessageBox::Yes);
    Shortcut(Qt::CTRL | Qt::Key_N);
    QCOMPARE(Set().Count(), 0);
    QCOMPARE(HolderListView()->Count(), 0);
    QCOMPARE(CardListView()->Count(), 0);
    QCOMPARE(Holder(), nullptr);
    QCOMPARE(Card(), nullptr);
    auto *addRes = Control<TSpinEdit>(u"AddResSpinEdit"_s);
    QVERIFY(addRes->text().isEmpty());
    QVERIFY(!addRes->isEnabled());
    QVERIFY(Control<TImage>(u"CardPreviewImage"_s)->Pixels().isNull());
    QVERIFY(FileName().isEmpty());
    QVERIFY(!Action(u"FileSave"_s)->isEnabled());
    QVERIFY(!Action(u"AddCard"_s)->isEnabled());

    // The set's back picture stayed, and the next Save As writes it.
    QCOMPARE(Set().BackBitmap.ToBytes(), back.ToBytes());
    SaveAs(Path(u"back.kar"));
    QCOMPARE(ReadFile(Path(u"back.kar")), QByteArray(1, '\x02') + back.ToBytes() + QByteArray(1, '\0'));
}

void TestMainFormFile::openCancelled()
{
    OpenSampleSet();
    const QString named = FileName();
    ClickRow(CardListView(), 1);
    const TCard *shown = Card();
    WhenModal<QFileDialog>([](QFileDialog *modal) { modal->reject(); });
    Shortcut(Qt::CTRL | Qt::Key_O);
    QCOMPARE(Set().Count(), 3);
    QCOMPARE(Card(), shown);
    QCOMPARE(FileName(), named);
    VerifyLists();
}

// The loader's box has no owner: the window is usable while it shows, its lists already
// empty and Save unavailable. Afterwards the set is empty under the new name, and Save
// creates that file.
void TestMainFormFile::openMissingNameThenSave()
{
    OpenSampleSet();
    const QString missing = Path(u"missing.kar");
    bool checked = false;
    WhenOwnerlessBox([&](QMessageBox *box) {
        QCOMPARE(box->windowTitle(), u"ファイルの読み込み"_s);
        QCOMPARE(box->text(), u"ファイルがオープンできませんでした。"_s);
        QCOMPARE(box->icon(), QMessageBox::Critical);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        Idle();
        VerifyLists();
        QCOMPARE(HolderListView()->Count(), 0);
        QVERIFY(!Action(u"FileSave"_s)->isEnabled());
        // The window takes input meanwhile.
        ChooseFromMenu(u"C1"_s, u"AddCardHolder"_s);
        QCOMPARE(Set().Count(), 1);
        checked = true;
        box->button(QMessageBox::Ok)->click();
    });
    Open(missing);
    QVERIFY(checked);
    QCOMPARE(FileName(), missing);
    QVERIFY(Action(u"FileSave"_s)->isEnabled());
    VerifyLists();

    // The kind added while the box showed is the set's; a fresh start for the Save below.
    AnswerNew(QMessageBox::Yes);
    Shortcut(Qt::CTRL | Qt::Key_N);
    WhenOwnerlessBox([](QMessageBox *box) { box->button(QMessageBox::Ok)->click(); });
    Open(missing);
    QCOMPARE(FileName(), missing);
    QCOMPARE(Set().Count(), 0);
    Shortcut(Qt::CTRL | Qt::Key_S);
    QCOMPARE(ReadFile(missing), QByteArray(1, '\0'));
}

// Mended: a file that is there but cannot be opened changes nothing after the box, so Save
// still writes the set to its own file.
void TestMainFormFile::openUnreadableKeepsEverything()
{
    OpenSampleSet();
    const QString own = FileName();
    ClickRow(HolderListView(), 2);
    const TCard *shown = Card();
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
    QCOMPARE(Captions(HolderListView()), (QStringList{u"雑談"_s, u"空"_s, u"厨"_s}));
    QCOMPARE(Card(), shown);
    QCOMPARE(FileName(), own);
    VerifyLists();
    QFile::remove(own);
    Shortcut(Qt::CTRL | Qt::Key_S);
    QCOMPARE(ReadFile(own), SetBytes());
}

// Mended: loading stopped by an error shows what was read, belonging to no file, so that
// Save cannot put it over the previous file.
void TestMainFormFile::openStoppedByErrorBelongsToNoFile()
{
    OpenSampleSet();
    QVERIFY(!FileName().isEmpty());
    const QByteArray kind = A(u"読めた").c_str(), card = A(u"カード").c_str();
    const QByteArray broken = QByteArray("\x01\x01") + Le32(quint32(kind.size())) + kind     // a kind, named
        + QByteArray("\x02\x01") + Le32(quint32(card.size())) + card + QByteArray("\0\0", 2) // one card
        + QByteArray("\x02") + QByteArray(64, 'X');                                          // a bad back picture
    const QString path = Path(u"broken.kar");
    WriteFile(path, broken);

    QString error;
    WhenModal<QFileDialog>([&](QFileDialog *modal) {
        WhenModal<QMessageBox>([&](QMessageBox *box) {
            error = box->text();
            // Already listed while the message shows.
            QCOMPARE(Captions(HolderListView()), QStringList{u"読めた"_s});
            box->accept();
        });
        EnterFileName(modal, path);
    });
    Shortcut(Qt::CTRL | Qt::Key_O);
    QCOMPARE(error, u"ビットマップイメージが不正です."_s);
    QCOMPARE(Captions(HolderListView()), QStringList{u"読めた"_s});
    QCOMPARE(Captions(CardListView()), QStringList{u"カード"_s});
    QVERIFY(FileName().isEmpty());
    QVERIFY(!Action(u"FileSave"_s)->isEnabled());
    VerifyLists();
}

void TestMainFormFile::staleFileCommandKeepsLaterChoice_data()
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
void TestMainFormFile::staleFileCommandKeepsLaterChoice()
{
    QFETCH(bool, staleOpen);
    QFETCH(QString, later);
    OpenSampleSet();
    const QString real = Path(u"real.kar");
    QFile::remove(real);
    QVERIFY(QFile::copy(DataPath(u"one-kind-one-card.kar"_s), real));
    QVERIFY(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner));
    const QString stale = staleOpen ? Path(u"never-there.kar") : Path(u"no-folder/set.kar");
    const QString chosen = later == u"open" ? real : later == u"saveas" ? Path(u"saved-as.kar") : QString();

    const TCard *current = nullptr;
    WhenOwnerlessBox([&](QMessageBox *box) {
        if (later == u"open") {
            Open(real);
        } else if (later == u"new") {
            AnswerNew(QMessageBox::Yes);
            Shortcut(Qt::CTRL | Qt::Key_N);
        } else {
            ChooseFromMenu(u"C1"_s, u"AddCardHolder"_s);
            Shortcut(Qt::CTRL | Qt::Key_A);
            SaveAs(chosen);
        }
        if (Set().Count() > 0) {
            ClickRow(CardListView(), 0);
            auto *serious = Control<TSpinEdit>(u"SeriousSpinEdit"_s);
            serious->setFocus();
            QTest::keyClick(serious, Qt::Key_7);
        }
        current = Card();
        box->button(QMessageBox::Ok)->click();
    });
    if (staleOpen)
        Open(stale);
    else
        SaveAs(stale);

    QCOMPARE(FileName(), chosen);
    QCOMPARE(Card(), current);
    VerifyLists();
    Idle();
    QCOMPARE(Action(u"FileSave"_s)->isEnabled(), !chosen.isEmpty());
    if (!chosen.isEmpty()) {
        QVERIFY(Card());
        Shortcut(Qt::CTRL | Qt::Key_S);
        QCOMPARE(ReadFile(chosen), SetBytes());
    }
    QVERIFY(!QFile::exists(stale));
}

void TestMainFormFile::renameOpenWhenSetReplaced_data()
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
void TestMainFormFile::renameOpenWhenSetReplaced()
{
    QFETCH(bool, kind);
    QFETCH(bool, open);
    ChooseFromMenu(u"C1"_s, u"AddCardHolder"_s);
    Shortcut(Qt::CTRL | Qt::Key_A);
    ClickRow(CardListView(), 0);
    TListView *list = kind ? HolderListView() : CardListView();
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
        QCOMPARE(FileName(), path);
        QCOMPARE(Captions(HolderListView()), QStringList{u"新規種類"_s});
        QCOMPARE(Set().Items(0)->Name, A(u"新規種類"));
        QCOMPARE(Set().Items(0)->Items(0)->Name, A(u"新規カード"));
    } else {
        QCOMPARE(Set().Count(), 0);
    }
    QCOMPARE(edited, 0);
    QVERIFY(!editor || !editor->isVisible());
    VerifyLists();
}

void TestMainFormFile::saveAsReplacesExistingFile()
{
    OpenSampleSet();
    const QString path = Path(u"existing.kar");
    WriteFile(path, "an older file");
    int boxes = 0;
    // Watched only while this test runs: the counter lives on its stack.
    const QMetaObject::Connection watch =
        connect(qApp, &QApplication::focusChanged, this, [&](QWidget *, QWidget *now) {
            if (now && qobject_cast<QMessageBox *>(now->window()))
                ++boxes;
        });
    const auto unwatch = qScopeGuard([&] { disconnect(watch); });
    SaveAs(path);
    QCOMPARE(boxes, 0);
    QCOMPARE(FileName(), path);
    QCOMPARE(ReadFile(path), SetBytes());
    QVERIFY(Action(u"FileSave"_s)->isEnabled());
}

// The caption names the file (無題 for none) and the program, with a mark while the set differs
// from its file; the file's path is the window's file path. Through New, an edit, its undo,
// Save As, an edit and Save, and Open.
void TestMainFormFile::titleTellsFileAndChanges()
{
    // As the title bar shows it: "[*]" is the mark, "[*][*]" a "[*]" of the text.
    const auto shown = [this] {
        QStringList parts = form->windowTitle().split(u"[*][*]"_s);
        for (QString &part : parts)
            part.replace(u"[*]"_s, form->isWindowModified() ? u"*"_s : QString());
        return parts.join(u"[*]"_s);
    };
    QCOMPARE(shown(), u"無題 — Kartelo"_s);
    QVERIFY(form->windowFilePath().isEmpty());
    ChooseFromMenu(u"C1"_s, u"AddCardHolder"_s);
    QCOMPARE(shown(), u"*無題 — Kartelo"_s);
    Shortcut(Qt::CTRL | Qt::Key_Z);
    QCOMPARE(shown(), u"無題 — Kartelo"_s);
    Shortcut(Qt::CTRL | Qt::Key_Y);
    const QString path = Path(u"名前 [*].kar");
    SaveAs(path);
    QCOMPARE(shown(), u"名前 [*].kar — Kartelo"_s);
    QCOMPARE(form->windowFilePath(), QFileInfo(path).absoluteFilePath());
    Shortcut(Qt::CTRL | Qt::Key_A);
    QCOMPARE(shown(), u"*名前 [*].kar — Kartelo"_s);
    Shortcut(Qt::CTRL | Qt::Key_S);
    QCOMPARE(shown(), u"名前 [*].kar — Kartelo"_s);
    OpenSampleSet();
    QCOMPARE(shown(), u"sample.kar — Kartelo"_s);
}

// A file that did not begin as a card set file opens as an empty set without a word; the
// first Save over it asks (No the default), and replaces it only on Yes, after which Save
// asks no more. Save As to another name, and Save of a set's own file, ask nothing.
void TestMainFormFile::saveOverFileThatWasNoSet_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("answer"); // Yes, No, Escape, or "" for no box
    const QByteArray png = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452");
    const QByteArray zeros(4096, '\0');
    QTest::newRow("PNG, Yes") << png << u"Yes"_s;
    QTest::newRow("PNG, No") << png << u"No"_s;
    QTest::newRow("zeros, Escape") << zeros << u"Escape"_s;
    QTest::newRow("zeros, Yes") << zeros << u"Yes"_s;
    TCardManager kinds;
    AddKind(kinds, u"雑談", {{u"名無し"}});
    QTest::newRow("a set") << BytesOf(kinds) << QString();
}

void TestMainFormFile::saveOverFileThatWasNoSet()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, answer);
    const QString path = Path(u"other.file");
    WriteFile(path, contents);
    Open(path);
    QCOMPARE(FileName(), path);
    ChooseFromMenu(u"C1"_s, u"AddCardHolder"_s);
    const QByteArray set = SetBytes();

    QStringList asked;
    if (!answer.isEmpty()) {
        WhenModal<QMessageBox>([&](QMessageBox *box) {
            asked << box->windowTitle() << box->text();
            QCOMPARE(box->parentWidget(), form.get());
            QCOMPARE(box->icon(), QMessageBox::Warning);
            QCOMPARE(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
            QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
            if (answer == u"Escape")
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->button(answer == u"Yes" ? QMessageBox::Yes : QMessageBox::No)->click();
        });
    }
    Shortcut(Qt::CTRL | Qt::Key_S);
    Reactivate();
    const QStringList expected = answer.isEmpty()
        ? QStringList{}
        : QStringList{u"確認"_s, u"「other.file」はカードのファイルとちゃうみたいやけど、上書きしてほんまにいいの？"_s};
    QCOMPARE(asked, expected);
    const bool replaced = answer.isEmpty() || answer == u"Yes";
    QCOMPARE(ReadFile(path), replaced ? set : contents);
    QCOMPARE(FileName(), path);

    // Once replaced, it is a card set file: Save asks no more. Until then it asks again, and
    // Save As to another name replaces that file without a question.
    int boxes = 0;
    QTimer answerNo;
    connect(&answerNo, &QTimer::timeout, this, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); box && box->isVisible()) {
            ++boxes;
            box->button(QMessageBox::No)->click();
        }
    });
    answerNo.start(2);
    Shortcut(Qt::CTRL | Qt::Key_S);
    Reactivate();
    QCOMPARE(boxes, replaced ? 0 : 1);
    QCOMPARE(ReadFile(path), replaced ? set : contents);
    const QString other = Path(u"another.file");
    WriteFile(other, contents);
    SaveAs(other);
    QCOMPARE(ReadFile(other), set);
    QCOMPARE(ReadFile(path), replaced ? set : contents);
    Shortcut(Qt::CTRL | Qt::Key_S);
    QCOMPARE(boxes, replaced ? 0 : 1);
}

void TestMainFormFile::typedValueSavedByEveryRoute_data()
{
    QTest::addColumn<bool>("menu");
    QTest::newRow("Ctrl+S") << false;
    QTest::newRow("Alt+F, S") << true;
}

// A value typed out of range is saved as typed, whether Save is reached by its shortcut or
// through the menu bar from the keyboard: the menu taking the keys is no move to another
// control, so the field keeps its text until one follows.
void TestMainFormFile::typedValueSavedByEveryRoute()
{
    QFETCH(bool, menu);
    OpenSampleSet();
    const QString path = FileName();
    ClickRow(CardListView(), 0);
    auto *addRes = Control<TSpinEdit>(u"AddResSpinEdit"_s);
    EmptyField(addRes);
    QTest::keyClicks(addRes, u"1500"_s);
    if (menu) {
        Shortcut(Qt::ALT | Qt::Key_F);
        QTRY_VERIFY(Menu(u"File1"_s)->isVisible());
        QTest::keyClick(Menu(u"File1"_s), Qt::Key_S);
        Idle();
    } else {
        Shortcut(Qt::CTRL | Qt::Key_S);
    }
    QCOMPARE(Card()->AddRes, 1500);
    QCOMPARE(ReadFile(path), SetBytes());
    QTRY_COMPARE(QApplication::focusWidget(), addRes);
    QCOMPARE(addRes->text(), u"1500"_s);
    QTest::keyClick(addRes, Qt::Key_Tab);
    QCOMPARE(Card()->AddRes, 999);
}

// A set built through the window is saved, opened again and saved again, byte for byte.
void TestMainFormFile::roundTrip()
{
    ChooseFromMenu(u"C1"_s, u"AddCardHolder"_s);
    Shortcut(Qt::CTRL | Qt::Key_A);
    ClickRow(CardListView(), 0);
    QVERIFY(Card());
    const QString path = Path(u"built-in-window.kar");
    SaveAs(path);
    const QByteArray expected = ReadFile(DataPath(u"one-kind-one-card.kar"_s));
    QCOMPARE(expected.size(), 74);
    QCOMPARE(ReadFile(path), expected);

    AnswerNew(QMessageBox::Yes);
    Shortcut(Qt::CTRL | Qt::Key_N);
    Open(path);
    QCOMPARE(FileName(), path);
    QCOMPARE(Captions(HolderListView()), QStringList{u"新規種類"_s});
    QCOMPARE(Captions(CardListView()), QStringList{u"新規カード"_s});
    QCOMPARE(Card(), nullptr);
    VerifyLists();
    QFile::remove(path);
    Shortcut(Qt::CTRL | Qt::Key_S);
    QCOMPARE(ReadFile(path), expected);
}

void TestMainFormFile::exitClosesWindow()
{
    OpenSampleSet();
    ChooseFromMenu(u"File1"_s, u"FileExit"_s);
    QVERIFY(!form->isVisible());
}

} // namespace kartelo

QTEST_MAIN(kartelo::TestMainFormFile)
#include "tst_mainformfile.moc"
