// Undo and redo in the main window: every change a user makes is one step, undone and redone
// through the Edit menu and its shortcuts from any control; typing merges into one step;
// showing a card is no step and changes nothing; undo shows what it changed;
// New and Open start afresh.
#include "checkbox.h"
#include "filedialogtest.h"
#include "image.h"
#include "listview.h"
#include "mainformfixture.h"
#include "managerpropform.h"
#include "memo.h"
#include "spinbutton.h"
#include "spinedit.h"
#include "testutil.h"
#include "widgettest.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <map>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

using namespace testutil;

class TestMainFormUndo : public MainFormFixture
{
    Q_OBJECT

private:
    QString picturePath;

    TSpinEdit *Spin(const char16_t *name) const { return Control<TSpinEdit>(QString::fromUtf16(name)); }
    QList<TSpinEdit *> SpinEdits() const
    {
        return {Spin(u"AddResSpinEdit"), Spin(u"SeriousSpinEdit"), Spin(u"ArashiSpinEdit"),
                Spin(u"DqnSpinEdit"),    Spin(u"AoriSpinEdit"),    Spin(u"MatariSpinEdit")};
    }
    QList<TCheckBox *> CheckBoxes() const
    {
        return {Control<TCheckBox>(u"SageCheckBox"_s), Control<TCheckBox>(u"TripCheckBox"_s),
                Control<TCheckBox>(u"KotehanCheckBox"_s)};
    }
    TMemo *Memo() const { return Control<TMemo>(u"CardMsgMemo"_s); }

    // A set of three kinds: "雑談" with three cards (the second with a picture), "空" with
    // none, "厨" with one; the set has a back and a mask picture. Opened from its file, whose
    // bytes are returned.
    QByteArray OpenUndoSet()
    {
        TCardManager set;
        AddKind(set, u"雑談", {{u"名無し", 1, A(u"こんにちは")}, {u"コテ", 2, A(u"一行目\r\n二行目")}, {u"荒らし", 3}});
        AddKind(set, u"空", {});
        AddKind(set, u"厨", {{u"厨房", 4}});
        const TBitmap picture = TBitmap::FromImage(Gradient(30, 40));
        set.Items(0)->Items(1)->Bitmap.Assign(&picture);
        const TBitmap back = TBitmap::FromImage(Gradient(8, 4)), mask = TBitmap::FromImage(Gradient(4, 8));
        set.BackBitmap.Assign(&back);
        set.MaskBitmap.Assign(&mask);
        const QString path = OpenSet(set, u"undo.kar"_s);
        return ReadFile(path);
    }

    // Ctrl+S, and the bytes of the file it wrote.
    QByteArray Saved()
    {
        Shortcut(Qt::CTRL | Qt::Key_S);
        return ReadFile(FileName());
    }

    // The current kind and card by their indexes; -1 for none.
    QPoint Shown() const
    {
        const int holder = Holder() ? int(Set().IndexOf(const_cast<TCardHolder *>(Holder()))) : -1;
        const int card = Card() ? int(Holder()->IndexOf(const_cast<TCard *>(Card()))) : -1;
        return {holder, card};
    }

    // Clicks the kind row and then the card row (when the kind has that many cards). A click
    // on the selected kind row would start renaming it: that row is left alone.
    void Select(int holder, int card)
    {
        if (HolderListView()->Selected() != HolderListView()->Item(holder))
            ClickRow(HolderListView(), holder);
        if (card >= 0 && card < CardListView()->Count())
            ClickRow(CardListView(), card);
    }
    // Moves the selection away: the last kind, with its first card.
    void SelectElsewhere() { ClickRow(HolderListView(), HolderListView()->Count() - 1); }

    bool UndoAvailable()
    {
        Idle();
        return Action(u"EditUndo"_s)->isEnabled();
    }
    bool RedoAvailable()
    {
        Idle();
        return Action(u"EditRedo"_s)->isEnabled();
    }
    void UndoFromMenu() { ChooseFromMenu(u"E1"_s, u"EditUndo"_s); }
    void RedoFromMenu() { ChooseFromMenu(u"E1"_s, u"EditRedo"_s); }

    // Gives the control the focus as a click on it does.
    void ClickInto(QWidget *control)
    {
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(4, control->height() / 2));
        QTRY_VERIFY(control->hasFocus());
    }

    void Rename(TListView *list, const QString &name)
    {
        list->setFocus();
        QTest::keyClick(list, Qt::Key_F2);
        QLineEdit *editor = nullptr;
        for (QLineEdit *edit : list->findChildren<QLineEdit *>())
            if (edit->isVisible())
                editor = edit;
        QVERIFY(editor);
        editor->setText(name);
        QTest::keyClick(editor, Qt::Key_Return);
        Idle();
    }

    // The steps a user takes, by name; each works on the current kind and card.
    using TStep = std::function<void(TestMainFormUndo &)>;
    static const std::map<QString, TStep> &Steps()
    {
        static const std::map<QString, TStep> steps = {
            {u"ability typed"_s,
             [](TestMainFormUndo &t) {
                 TSpinEdit *edit = t.Spin(u"SeriousSpinEdit");
                 t.ClickInto(edit);
                 edit->selectAll();
                 QTest::keyClicks(edit, u"42"_s);
             }},
            {u"ability stepped"_s,
             [](TestMainFormUndo &t) {
                 TSpinEdit *edit = t.Spin(u"AddResSpinEdit");
                 t.ClickInto(edit);
                 QTest::keyClick(edit, Qt::Key_Up);
                 QTest::keyClick(edit, Qt::Key_Up);
             }},
            {u"attribute"_s,
             [](TestMainFormUndo &t) { QTest::mouseClick(t.CheckBoxes().at(1), Qt::LeftButton, {}, QPoint(6, 8)); }},
            {u"message typed"_s,
             [](TestMainFormUndo &t) {
                 t.ClickInto(t.Memo());
                 QTest::keyClick(t.Memo(), Qt::Key_End, Qt::ControlModifier);
                 QTest::keyClicks(t.Memo(), u"!?"_s);
                 QTest::keyClick(t.Memo(), Qt::Key_Return);
                 QTest::keyClicks(t.Memo(), u"ok"_s);
             }},
            {u"kind renamed"_s, [](TestMainFormUndo &t) { t.Rename(t.HolderListView(), u"改名"_s); }},
            {u"card renamed"_s, [](TestMainFormUndo &t) { t.Rename(t.CardListView(), u"ぬるぽ"_s); }},
            {u"kind added"_s, [](TestMainFormUndo &t) { t.ChooseFromMenu(u"C1"_s, u"AddCardHolder"_s); }},
            {u"card added"_s, [](TestMainFormUndo &t) { t.Shortcut(Qt::CTRL | Qt::Key_A); }},
            {u"card deleted"_s, [](TestMainFormUndo &t) { t.Shortcut(Qt::CTRL | Qt::Key_D); }},
            {u"kind deleted"_s,
             [](TestMainFormUndo &t) {
                 if (t.Holder()->Count() > 0)
                     WhenModal<QMessageBox>([](QMessageBox *box) { box->button(QMessageBox::Yes)->click(); });
                 t.ChooseFromMenu(u"C1"_s, u"DeleteCardHolder"_s);
                 t.Reactivate();
             }},
            {u"card moved"_s, [](TestMainFormUndo &t) { t.Shortcut(Qt::ALT | Qt::Key_Down); }},
            {u"kind moved"_s, [](TestMainFormUndo &t) { t.Shortcut(Qt::ALT | Qt::Key_PageDown); }},
            {u"card dragged onto kind 2"_s,
             [](TestMainFormUndo &t) {
                 const int row = int(t.Holder()->IndexOf(const_cast<TCard *>(t.Card())));
                 QVERIFY(t.DragRow(t.CardListView(), row, t.HolderListView(), 2));
             }},
            {u"card duplicated"_s, [](TestMainFormUndo &t) { t.ChooseFromMenu(u"C1"_s, u"DuplicateCard"_s); }},
            {u"picture loaded"_s,
             [](TestMainFormUndo &t) {
                 const QString path = t.picturePath;
                 WhenModal<QFileDialog>([path](QFileDialog *modal) { EnterFileName(modal, path); });
                 QTest::mouseClick(t.Control<QPushButton>(u"LoadImageButton"_s), Qt::LeftButton);
                 t.Reactivate();
             }},
            {u"picture cleared"_s,
             [](TestMainFormUndo &t) { QTest::mouseClick(t.Control<QPushButton>(u"Button1"_s), Qt::LeftButton); }},
            {u"set pictures"_s,
             [](TestMainFormUndo &t) {
                 // Both cleared in the dialog, then OK.
                 WhenModal<TManagerPropForm>([](TManagerPropForm *dialog) {
                     Child<QPushButton>(dialog, u"Button2"_s)->click();
                     Child<QPushButton>(dialog, u"Button6"_s)->click();
                     Child<QPushButton>(dialog, u"Button3"_s)->click();
                 });
                 t.ClickMenuBar(t.Action(u"ManagerProperty"_s));
                 t.Reactivate();
             }},
        };
        return steps;
    }

    // Runs a step of a sequence: a step's name, or "select K C".
    void Run(const QString &step)
    {
        if (step.startsWith(u"select "_s)) {
            const QStringList at = step.split(u' ');
            Select(at.at(1).toInt(), at.at(2).toInt());
            return;
        }
        const auto found = Steps().find(step);
        QVERIFY2(found != Steps().end(), qPrintable(step));
        found->second(*this);
        Idle();
    }

    // The window's invariants, and the details panel showing the current card as the set holds
    // it: every row names its object in the set's order under its name, the current kind and
    // card are those of the selected rows, the detail controls are enabled exactly when a card
    // is current and show its values as stored, and the preview is the card freshly rendered.
    void VerifyWindow()
    {
        VerifyLists();
        for (int i = 0; i < HolderListView()->Count(); ++i)
            QCOMPARE(TListView::Caption(HolderListView()->Item(i)), Set().Items(i)->Name);
        for (int i = 0; i < CardListView()->Count(); ++i)
            QCOMPARE(TListView::Caption(CardListView()->Item(i)), Holder()->Items(i)->Name);
        QList<QWidget *> details{Memo()};
        for (TSpinEdit *edit : SpinEdits())
            details << edit;
        for (TCheckBox *box : CheckBoxes())
            details << box;
        for (QWidget *control : details)
            QCOMPARE(control->isEnabled(), Card() != nullptr);

        const TImage *preview = Control<TImage>(u"CardPreviewImage"_s);
        const TImage *picture = Control<TImage>(u"CardBitmapImage"_s);
        if (!Card()) {
            QVERIFY(preview->Pixels().isNull());
            QCOMPARE(picture->Picture().Width(), 0);
            return;
        }
        const int32_t TCard::*const values[] = {&TCard::AddRes, &TCard::Serious, &TCard::Arashi,
                                                &TCard::Dqn,    &TCard::Aori,    &TCard::Matari};
        for (int i = 0; i < 6; ++i)
            QCOMPARE(SpinEdits().at(i)->text(), QString::number(Card()->*values[i]));
        const uint8_t TCard::*const attributes[] = {&TCard::Sage, &TCard::Trip, &TCard::Kotehan};
        for (int i = 0; i < 3; ++i)
            QCOMPARE(CheckBoxes().at(i)->Checked(), Card()->*attributes[i] != 0);
        QCOMPARE(Memo()->Text(), TMemo::NormalizeLineBreaks(FromAnsi(Card()->Msg)));
        const TBitmap *shown = picture->Picture().BitmapGraphic();
        QCOMPARE(shown ? shown->ToBytes() : QByteArray(), Card()->Bitmap.ToBytes());

        TCardManager copySet;
        auto *copy = new TCard(new TCardHolder(&copySet));
        copy->Assign(Card());
        QCOMPARE(preview->Pixels(), copy->RenderPreview().Image());
    }

    // The selected rows lie within their lists' views.
    void VerifyScrolledTo()
    {
        for (TListView *list : {HolderListView(), CardListView()})
            if (QTreeWidgetItem *row = list->Selected())
                QVERIFY(list->viewport()->rect().contains(list->visualItemRect(row)));
    }

private slots:
    void initTestCase()
    {
        MainFormFixture::initTestCase();
        picturePath = Path(u"picture.bmp");
        QVERIFY(Gradient(50, 60).save(picturePath, "BMP"));
    }

    void eachStep_data();
    void eachStep();
    void sequenceUndoneToTheFileAsOpened_data();
    void sequenceUndoneToTheFileAsOpened();
    void typingMerges();
    void ctrlZFromEveryControl();
    void showingACardIsNoStep();
    void undoScrollsToWhatItChanged();
    void newAndOpenStartAfresh();
    void reloadedPictureHeldOnce();
    void undoWhileRenaming_data();
    void undoWhileRenaming();
    void typedOutOfRangeUndoneInTheField_data();
    void typedOutOfRangeUndoneInTheField();
};

// Each kind of step, on the card "コテ" (kind 0, card 1): done, undone from the Edit menu and
// redone with Ctrl+Y, each time from another kind; the file saved after each is byte for
// byte the one saved before the step, or after it. Undo and redo select what the step
// touched (the set's pictures touch no row: the selection stays).
void TestMainFormUndo::eachStep_data()
{
    QTest::addColumn<QPoint>("undone"); // the kind and card shown after the undo
    QTest::addColumn<QPoint>("redone"); // ... and after the redo
    QTest::addColumn<QString>("name");  // the step's name in the Edit menu
    const QPoint here(0, 1), elsewhere(2, 0);
    QTest::newRow("ability typed") << here << here << u"まじれす度の変更"_s;
    QTest::newRow("ability stepped") << here << here << u"追加レス数の変更"_s;
    QTest::newRow("attribute") << here << here << u"トリップの変更"_s;
    QTest::newRow("message typed") << here << here << u"ぼやきの変更"_s;
    QTest::newRow("kind renamed") << QPoint(0, 0) << QPoint(0, 0) << u"種類の名前の変更"_s;
    QTest::newRow("card renamed") << here << here << u"カードの名前の変更"_s;
    QTest::newRow("picture loaded") << here << here << u"画像読み込み"_s;
    QTest::newRow("picture cleared") << here << here << u"画像消去"_s;
    QTest::newRow("set pictures") << elsewhere << elsewhere << u"カード裏画像とマスクの変更"_s;
    QTest::newRow("kind added") << elsewhere << QPoint(3, -1) << u"種類追加"_s;
    QTest::newRow("card added") << QPoint(0, 2) << QPoint(0, 3) << u"カード追加"_s;
    QTest::newRow("card deleted") << here << here << u"カード削除"_s;
    QTest::newRow("kind deleted") << QPoint(0, 0) << QPoint(0, -1) << u"種類削除"_s;
    QTest::newRow("card moved") << here << QPoint(0, 2) << u"カードの移動"_s;
    QTest::newRow("kind moved") << QPoint(0, 0) << QPoint(1, 0) << u"種類の移動"_s;
    QTest::newRow("card duplicated") << here << QPoint(0, 2) << u"カード複製"_s;
}

void TestMainFormUndo::eachStep()
{
    QFETCH(QPoint, undone);
    QFETCH(QPoint, redone);
    QFETCH(QString, name);
    const QString undo = u"元に戻す(&U)"_s, redo = u"やり直し(&R)"_s;
    const bool setPictures = QTest::currentDataTag() == "set pictures"_ba;
    OpenUndoSet();
    Select(0, 1);
    const QByteArray before = Saved();
    QVERIFY(!UndoAvailable());
    QCOMPARE(Action(u"EditUndo"_s)->text(), undo);
    QCOMPARE(Action(u"EditRedo"_s)->text(), redo);

    Run(QString::fromLatin1(QTest::currentDataTag()));
    VerifyWindow();
    const QByteArray after = Saved();
    QVERIFY(after != before);
    QVERIFY(UndoAvailable());
    QVERIFY(!RedoAvailable());
    QCOMPARE(Action(u"EditUndo"_s)->text(), undo + u' ' + name);
    QCOMPARE(Action(u"EditRedo"_s)->text(), redo);

    SelectElsewhere();
    UndoFromMenu();
    QCOMPARE(Saved(), before);
    QCOMPARE(Shown(), undone);
    VerifyWindow();
    QVERIFY(!UndoAvailable());
    QVERIFY(RedoAvailable());
    QCOMPARE(Action(u"EditUndo"_s)->text(), undo);
    QCOMPARE(Action(u"EditRedo"_s)->text(), redo + u' ' + name);
    // The set's pictures are not on screen: a note says what was undone.
    auto *note = form->findChild<QLabel *>(u"PicturesNote"_s);
    QCOMPARE(note && note->isVisible(), setPictures);
    if (setPictures)
        QVERIFY(note->text().contains(u"元に戻した"_s));

    SelectElsewhere();
    Shortcut(Qt::CTRL | Qt::Key_Y);
    QCOMPARE(Saved(), after);
    QCOMPARE(Shown(), redone);
    VerifyWindow();
    QVERIFY(UndoAvailable());
    QVERIFY(!RedoAvailable());
    QCOMPARE(Action(u"EditUndo"_s)->text(), undo + u' ' + name);
    if (setPictures)
        QVERIFY(note->isVisible() && note->text().contains(u"やり直した"_s));
}

// Mixed sequences of steps: each undone in turn gives the file as it was saved before it,
// down to the file as opened with Undo greyed; each redone in turn gives the file as it was
// after it. The window keeps its invariants after every step, undo and redo.
void TestMainFormUndo::sequenceUndoneToTheFileAsOpened_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("a card's fields, then it goes")
        << QStringList{u"select 0 1"_s,   u"message typed"_s,   u"ability typed"_s,   u"attribute"_s,
                       u"card renamed"_s, u"picture cleared"_s, u"ability stepped"_s, u"card duplicated"_s,
                       u"select 0 0"_s,   u"card deleted"_s,    u"kind renamed"_s};
    QTest::newRow("a new kind filled, moved and deleted") << QStringList{
        u"kind added"_s, u"card added"_s, u"card added"_s, u"select 3 0"_s,   u"message typed"_s, u"picture loaded"_s,
        u"card moved"_s, u"select 0 0"_s, u"kind moved"_s, u"set pictures"_s, u"select 3 0"_s,    u"kind deleted"_s};
    QTest::newRow("kinds with their cards deleted and edited around")
        << QStringList{u"select 0 0"_s,   u"card dragged onto kind 2"_s,
                       u"select 2 0"_s,   u"ability typed"_s,
                       u"kind deleted"_s, u"select 0 0"_s,
                       u"card moved"_s,   u"select 0 1"_s,
                       u"kind deleted"_s, u"kind deleted"_s,
                       u"kind added"_s,   u"kind renamed"_s};
}

void TestMainFormUndo::sequenceUndoneToTheFileAsOpened()
{
    QFETCH(QStringList, steps);
    const QByteArray opened = OpenUndoSet();
    QList<QByteArray> files{Saved()};
    QCOMPARE(files.first(), opened);
    for (const QString &step : steps) {
        Run(step);
        VerifyWindow();
        if (!step.startsWith(u"select"_s)) {
            files << Saved();
            QVERIFY2(files.last() != files.at(files.size() - 2), qPrintable(step));
        }
    }

    for (qsizetype i = files.size() - 2; i >= 0; --i) {
        QVERIFY(UndoAvailable());
        Shortcut(Qt::CTRL | Qt::Key_Z);
        VerifyWindow();
        VerifyScrolledTo();
        QCOMPARE(Saved(), files.at(i));
    }
    QVERIFY(!UndoAvailable());
    QCOMPARE(Saved(), opened);

    for (qsizetype i = 1; i < files.size(); ++i) {
        QVERIFY(RedoAvailable());
        RedoFromMenu();
        VerifyWindow();
        QCOMPARE(Saved(), files.at(i));
    }
    QVERIFY(!RedoAvailable());
}

// A paragraph typed in the memo is one step, and so is a number typed and stepped in a spin
// edit, the field's clamping on leaving included; typing again in a field the focus left and
// came back to is a step of its own.
void TestMainFormUndo::typingMerges()
{
    OpenUndoSet();
    Select(0, 1);
    const QByteArray start = Saved();
    const AnsiString message = Card()->Msg;

    ClickInto(Memo());
    QTest::keyClick(Memo(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(Memo(), u"Lorem ipsum dolor"_s);
    QTest::keyClick(Memo(), Qt::Key_Return);
    QTest::keyClicks(Memo(), u"sit amet"_s);
    QTest::keyClick(Memo(), Qt::Key_Backspace);
    const QByteArray typed = Saved();

    TSpinEdit *addRes = Spin(u"AddResSpinEdit");
    ClickInto(addRes);
    addRes->selectAll();
    QTest::keyClicks(addRes, u"1500"_s);
    TSpinEdit *serious = Spin(u"SeriousSpinEdit");
    ClickInto(serious); // AddRes is clamped to 999 as the focus leaves
    QCOMPARE(Card()->AddRes, 999);
    const QByteArray clamped = Saved();
    QTest::keyClick(serious, Qt::Key_Up);
    QTest::keyClicks(serious, u"5"_s);
    QTest::keyClick(serious, Qt::Key_Up);
    QTest::mouseClick(serious->Button(), Qt::LeftButton, {}, serious->Button()->UpRect().center());
    QCOMPARE(Card()->Serious, 17);
    const QByteArray stepped = Saved();

    ClickInto(Memo());
    QTest::keyClicks(Memo(), u"x"_s);
    ClickInto(serious);
    ClickInto(Memo());
    QTest::keyClicks(Memo(), u"y"_s);
    QVERIFY(Card()->Msg.ends_with("xy"));

    const QByteArray expected[] = {stepped, clamped, typed, start};
    for (const QByteArray &file : expected) {
        if (&file == &expected[0]) {
            // "y", then "x": the memo's two steps.
            Shortcut(Qt::CTRL | Qt::Key_Z);
            QVERIFY(Card()->Msg.ends_with("x"));
        }
        Shortcut(Qt::CTRL | Qt::Key_Z);
        QCOMPARE(Saved(), file);
    }
    QCOMPARE(Card()->Msg, message);
    QVERIFY(!UndoAvailable());
    // Typing goes on at the end of the message as undone.
    QTest::keyClicks(Memo(), u"z"_s);
    QCOMPARE(Card()->Msg, message + "z");
}

// Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z reach the window's commands from the memo and from a spin
// edit, whichever field the step was in, and the controls' pop-up menus offer the same
// commands.
void TestMainFormUndo::ctrlZFromEveryControl()
{
    OpenUndoSet();
    Select(0, 1);
    const QByteArray start = Saved();
    QTest::mouseClick(CheckBoxes().at(0), Qt::LeftButton, {}, QPoint(6, 8));
    ClickInto(Memo());
    QTest::keyClicks(Memo(), u"abc"_s);
    const QByteArray done = Saved();

    // The memo's own typing, then the attribute, from a spin edit.
    ClickInto(Spin(u"DqnSpinEdit"));
    Shortcut(Qt::CTRL | Qt::Key_Z);
    Shortcut(Qt::CTRL | Qt::Key_Z);
    QCOMPARE(Saved(), start);
    QCOMPARE(Spin(u"DqnSpinEdit")->text(), QString::number(Card()->Dqn));
    ClickInto(Memo());
    Shortcut(Qt::CTRL | Qt::Key_Y);
    Shortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    QCOMPARE(Saved(), done);
    QCOMPARE(Memo()->Text(), TMemo::NormalizeLineBreaks(FromAnsi(Card()->Msg)));

    for (QWidget *receiver :
         {static_cast<QWidget *>(Memo()->viewport()), static_cast<QWidget *>(Spin(u"AoriSpinEdit"))}) {
        QMenu *menu = OpenContextMenu(receiver);
        QVERIFY(menu);
        QCOMPARE(UndoItems(menu, {Action(u"EditUndo"_s), Action(u"EditRedo"_s)}),
                 (QList<QAction *>{Action(u"EditUndo"_s), Action(u"EditRedo"_s)}));
        QVERIFY(Action(u"EditUndo"_s)->isEnabled());
        QVERIFY(!Action(u"EditRedo"_s)->isEnabled());
        menu->close();
    }
}

// Showing a card writes nothing into it (an ability above 999, an attribute byte 5, a message
// with a bare LF stay as stored) and is no step: Undo stays greyed. An edit of another field
// is one step that changes that field alone; undone, the file is as opened, byte for byte, and
// the card shown by the undo is shown as stored.
void TestMainFormUndo::showingACardIsNoStep()
{
    TCardManager set;
    AddKind(set, u"k", {{u"over", 1500, "one\ntwo", 5}, {u"plain"}});
    const QString path = OpenSet(set);
    const QByteArray opened = ReadFile(path);

    ClickRow(CardListView(), 0);
    QCOMPARE(Card()->AddRes, 1500);
    QCOMPARE(Card()->Sage, 5);
    QCOMPARE(Card()->Msg, AnsiString("one\ntwo"));
    QVERIFY(!UndoAvailable());
    QCOMPARE(Saved(), opened);

    QTest::mouseClick(CheckBoxes().at(2), Qt::LeftButton, {}, QPoint(6, 8));
    QVERIFY(UndoAvailable());
    QCOMPARE(Card()->Kotehan, 1);
    QCOMPARE(Card()->AddRes, 1500);
    const QByteArray after = Saved();

    ClickRow(CardListView(), 1);
    UndoFromMenu();
    QCOMPARE(Shown(), QPoint(0, 0));
    QCOMPARE(Spin(u"AddResSpinEdit")->text(), u"1500"_s);
    QVERIFY(!UndoAvailable());
    QCOMPARE(Saved(), opened);

    RedoFromMenu();
    QCOMPARE(Saved(), after);
    VerifyWindow();
}

// Undo selects the card it touched in a long kind and scrolls both lists to it.
void TestMainFormUndo::undoScrollsToWhatItChanged()
{
    TCardManager set;
    for (int k = 0; k < 40; ++k) {
        auto *holder = AddKind(set, u"種類", {});
        for (int c = 0; c < (k == 35 ? 80 : 1); ++c)
            new TCard(holder);
    }
    OpenSet(set);
    HolderListView()->scrollToBottom();
    ClickRow(HolderListView(), 35);
    CardListView()->scrollToBottom();
    ClickRow(CardListView(), 75);
    QTest::mouseClick(CheckBoxes().at(0), Qt::LeftButton, {}, QPoint(6, 8));

    HolderListView()->scrollToTop();
    ClickRow(HolderListView(), 0);
    Shortcut(Qt::CTRL | Qt::Key_Z);
    QCOMPARE(Shown(), QPoint(35, 75));
    QCOMPARE(Card()->Sage, 0);
    VerifyScrolledTo();
    VerifyWindow();
}

// New and Open forget every step: Undo and Redo are greyed, in the menu too, and Ctrl+Z does
// nothing. Save keeps the steps.
void TestMainFormUndo::newAndOpenStartAfresh()
{
    OpenUndoSet();
    Select(0, 0);
    QTest::mouseClick(CheckBoxes().at(0), Qt::LeftButton, {}, QPoint(6, 8));
    Saved();
    QVERIFY(UndoAvailable());

    AnswerNew(QMessageBox::Yes);
    Shortcut(Qt::CTRL | Qt::Key_N);
    Reactivate();
    QCOMPARE(Set().Count(), 0);
    OpenMenu(Menu(u"E1"_s));
    QVERIFY(!Action(u"EditUndo"_s)->isEnabled());
    QVERIFY(!Action(u"EditRedo"_s)->isEnabled());
    Menu(u"E1"_s)->hide();
    Shortcut(Qt::CTRL | Qt::Key_Z);
    QCOMPARE(Set().Count(), 0);

    ChooseFromMenu(u"C1"_s, u"AddCardHolder"_s);
    ChooseFromMenu(u"C1"_s, u"AddCardHolder"_s);
    Shortcut(Qt::CTRL | Qt::Key_Z);
    QVERIFY(UndoAvailable());
    QVERIFY(RedoAvailable());
    Open(Path(u"undo.kar"));
    QVERIFY(!UndoAvailable());
    QVERIFY(!RedoAvailable());
    Shortcut(Qt::CTRL | Qt::Key_Z);
    QCOMPARE(Saved(), ReadFile(Path(u"undo.kar")));
    VerifyWindow();
}

// A picture loaded again after it was cleared is a new decoding of the file; the card takes
// the picture the history already holds, so that loads and clears do not pile up copies.
void TestMainFormUndo::reloadedPictureHeldOnce()
{
    OpenUndoSet();
    Select(0, 0);
    const TBmpImage *first = nullptr;
    for (int i = 0; i < 3; ++i) {
        Run(u"picture loaded"_s);
        QCOMPARE(Card()->Bitmap.Width(), 50);
        if (!first)
            first = Card()->Bitmap.Data();
        QCOMPARE(Card()->Bitmap.Data(), first);
        Run(u"picture cleared"_s);
    }
    for (int i = 0; i < 6; ++i)
        Shortcut(Qt::CTRL | Qt::Key_Z);
    QVERIFY(Card()->Bitmap.Empty());
    QVERIFY(!UndoAvailable());
}

// Ctrl+Z in a rename editor only cancels the rename, as in any text field; the next one
// undoes the set's last step, here the deletion of the card whose row the renamed card took.
// Ctrl+Y in a rename does the same.
void TestMainFormUndo::undoWhileRenaming_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Ctrl+Z") << int(Qt::Key_Z);
    QTest::newRow("Ctrl+Y") << int(Qt::Key_Y);
}

void TestMainFormUndo::undoWhileRenaming()
{
    QFETCH(int, key);
    const QByteArray opened = OpenUndoSet();
    Select(0, 1);
    Run(u"card deleted"_s);
    if (key == Qt::Key_Y) { // something to redo
        Run(u"card added"_s);
        Shortcut(Qt::CTRL | Qt::Key_Z);
    }
    const QByteArray deleted = Saved();
    const QPoint shown = Shown();
    CardListView()->setFocus();
    QTest::keyClick(CardListView(), Qt::Key_F2);
    QPointer<QLineEdit> editor = CardListView()->findChild<QLineEdit *>();
    QVERIFY(editor && editor->isVisible());
    editor->setText(u"改名"_s);
    Shortcut(Qt::CTRL | Qt::Key(key));
    QTRY_VERIFY(!editor || !editor->isVisible());
    QCOMPARE(Saved(), deleted);
    QCOMPARE(Shown(), shown);
    VerifyWindow();

    Shortcut(Qt::CTRL | Qt::Key_Z);
    if (key == Qt::Key_Z) {
        QCOMPARE(Saved(), opened);
        QCOMPARE(Shown(), QPoint(0, 1));
    } else {
        QVERIFY(Saved() != deleted);
    }
    VerifyWindow();
}

// A number typed outside 0..999 and undone and redone while its field keeps the focus: once
// the focus leaves, the field shows what the set holds (the number pulled into range), and
// undoing everything gives the file as opened.
void TestMainFormUndo::typedOutOfRangeUndoneInTheField_data()
{
    QTest::addColumn<bool>("redone");
    QTest::newRow("undone") << false;
    QTest::newRow("undone and redone") << true;
}

void TestMainFormUndo::typedOutOfRangeUndoneInTheField()
{
    QFETCH(bool, redone);
    const QByteArray opened = OpenUndoSet();
    Select(0, 1);
    TSpinEdit *edit = Spin(u"SeriousSpinEdit");
    ClickInto(edit);
    edit->selectAll();
    QTest::keyClicks(edit, u"8123"_s);
    QCOMPARE(Card()->Serious, 8123);
    Shortcut(Qt::CTRL | Qt::Key_Z);
    QCOMPARE(Card()->Serious, 0);
    if (redone)
        Shortcut(Qt::CTRL | Qt::Key_Y);
    QVERIFY(edit->hasFocus());
    ClickInto(Spin(u"ArashiSpinEdit"));
    const int expected = redone ? 999 : 0;
    QCOMPARE(edit->text(), QString::number(expected));
    QCOMPARE(Card()->Serious, expected);
    VerifyWindow();
    Saved();
    while (UndoAvailable())
        Shortcut(Qt::CTRL | Qt::Key_Z);
    QCOMPARE(Saved(), opened);
}

} // namespace kartelo

QTEST_MAIN(kartelo::TestMainFormUndo)
#include "tst_mainformundo.moc"
