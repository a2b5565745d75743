// The main window's action list as a whole (its table, menus and availability), the commands
// that add kinds and cards, and the edits of the current card, driven through the menus,
// shortcuts and the detail controls as a user works them.
#include "actionlist.h"
#include "beep.h"
#include "checkbox.h"
#include "fileexit.h"
#include "fileopen.h"
#include "filesaveas.h"
#include "image.h"
#include "listview.h"
#include "mainformfixture.h"
#include "memo.h"
#include "spinedit.h"
#include "testutil.h"
#include "widgettest.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

using namespace testutil;

namespace {

int beeps = 0;

// The object names of the actions, separators included.
QStringList Names(const QList<QAction *> &actions)
{
    QStringList names;
    for (const QAction *action : actions)
        names << action->objectName();
    return names;
}

} // namespace

class TestMainFormCards : public MainFormFixture
{
    Q_OBJECT

private:
    TMemo *CardMsgMemo() { return Control<TMemo>(u"CardMsgMemo"_s); }

private slots:
    void initTestCase()
    {
        MainFormFixture::initTestCase();
        SetBeepHandler([] { ++beeps; });
    }

    void init()
    {
        MainFormFixture::init();
        beeps = 0;
    }

    void actions_data();
    void actions();
    void menus();
    void availability_data();
    void availability();
    void commandsGreyedInBothMenus();
    void unavailableShortcutsSwallowed();
    void addKindTwiceThenCard();
    void addCardKeepsPanel();
    void negativeAddResRefused();
    void negativeAbilityStored();
    void spinEditTyping();
    void checkBoxClickReachesTheCard();
    void memoKeystrokes();
    void copyImage();
    void screenshots();
};

// The actions, each as its menu items and buttons show it.
void TestMainFormCards::actions_data()
{
    QTest::addColumn<QString>("kind"); // the class of the action
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<QString>("hint");
    struct Row
    {
        const char *name;
        const char *kind;
        const char16_t *category, *caption;
        int shortcut; // the platform's code: Ctrl (16384) + the key's code; 0 for none
        const char16_t *hint;
        QKeySequence alt = {}; // the shortcuts of Alt with a key that is no letter
    };
    const Row rows[] = {
        {"FileExit", "kartelo::TFileExit", u"ファイル", u"終了(&X)", 0, u"終了|アプリケーションを終了する"},
        {"FileOpen", "kartelo::TFileOpen", u"ファイル", u"開く(&O)...", 16384 + 79, u"開く|既存のファイルを開く"},
        {"FileSaveAs", "kartelo::TFileSaveAs", u"ファイル", u"名前を付けて保存(&A)...", 0,
         u"別名で保存|現在のファイルに新しい名前をつけて保存"},
        {"FileSave", "kartelo::TAction", u"ファイル", u"上書き保存(&S)", 16384 + 83, u""},
        {"FileNew", "kartelo::TAction", u"ファイル", u"新規作成(&N)", 16384 + 78, u""},
        {"AddCard", "kartelo::TAction", u"カード編集", u"カード追加(&A)", 16384 + 65, u""},
        {"AddCardHolder", "kartelo::TAction", u"カード編集", u"種類追加(&H)", 0, u""},
        {"DeleteCard", "kartelo::TAction", u"カード編集", u"カード削除(&D)", 16384 + 68, u""},
        {"DeleteCardHolder", "kartelo::TAction", u"カード編集", u"種類削除(&O)", 0, u""},
        {"OpenCardBitmap", "kartelo::TAction", u"カード編集", u"画像読み込み(&B)", 0, u""},
        {"ManagerProperty", "kartelo::TAction", u"", u"まねじゃー(&M)", 0, u""},
        {"DeleteCardBitmap", "kartelo::TAction", u"カード編集", u"消すぜごるあ", 0, u""},
        {"OpenCardBitmapFitted", "kartelo::TAction", u"カード編集", u"カードに合わせて読み込み(&F)...", 0, u""},
        {"SaveCardBitmap", "kartelo::TAction", u"カード編集", u"画像を保存(&E)...", 0, u""},
        {"DuplicateCard", "kartelo::TAction", u"カード編集", u"カード複製(&P)", 0, u""},
        {"MoveCardUp", "kartelo::TAction", u"カード編集", u"カードを上へ(&U)", 0, u"", Qt::ALT | Qt::Key_Up},
        {"MoveCardDown", "kartelo::TAction", u"カード編集", u"カードを下へ(&N)", 0, u"", Qt::ALT | Qt::Key_Down},
        {"MoveCardHolderUp", "kartelo::TAction", u"カード編集", u"種類を上へ(&K)", 0, u"", Qt::ALT | Qt::Key_PageUp},
        {"MoveCardHolderDown", "kartelo::TAction", u"カード編集", u"種類を下へ(&J)", 0, u"",
         Qt::ALT | Qt::Key_PageDown},
        {"EditUndo", "kartelo::TAction", u"編集", u"元に戻す(&U)", 16384 + 90, u"元に戻す|最後の変更を元に戻す"},
        {"EditRedo", "kartelo::TAction", u"編集", u"やり直し(&R)", 16384 + 89, u"やり直し|元に戻した変更をやり直す"},
        {"EditCut", "kartelo::TAction", u"編集", u"切り取り(&T)", 16384 + 88,
         u"切り取り|選んだカード（種類の一覧では種類）をクリップボードへ移す"},
        {"EditCopy", "kartelo::TAction", u"編集", u"コピー(&C)", 16384 + 67,
         u"コピー|選んだカード（種類の一覧では種類）をクリップボードへ写す"},
        {"EditCopyImage", "kartelo::TAction", u"編集", u"画像としてコピー(&I)", 0,
         u"画像としてコピー|カードの絵を2倍の大きさで画像としてクリップボードにコピー"},
        {"EditPaste", "kartelo::TAction", u"編集", u"貼り付け(&V)", 16384 + 86,
         u"貼り付け|クリップボードのカードや種類を貼り付ける"},
        {"EditSelectAll", "kartelo::TAction", u"編集", u"すべて選択(&L)", 0, u"すべて選択|一覧のカードをすべて選ぶ",
         Qt::CTRL | Qt::SHIFT | Qt::Key_A},
        {"FileImport", "kartelo::TFileOpen", u"ファイル", u"ほかのセットから取り込む(&I)...", 0,
         u"取り込み|ほかのセットの種類をこのセットの最後に足す"},
        {"FileRecover", "kartelo::TAction", u"ファイル", u"復元(&R)...", 0, u"復元|保存してへん変更を戻す"},
    };
    // Qt's key codes for A to Z are the platform's.
    for (const Row &row : rows)
        QTest::newRow(row.name) << QString::fromLatin1(row.kind) << QString::fromUtf16(row.category)
                                << QString::fromUtf16(row.caption)
                                << (row.shortcut ? QKeySequence(Qt::CTRL | Qt::Key(row.shortcut - 16384)) : row.alt)
                                << QString::fromUtf16(row.hint);
}

void TestMainFormCards::actions()
{
    QFETCH(QString, kind);
    QFETCH(QString, category);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, shortcut);
    QFETCH(QString, hint);
    TAction *action = Action(QString::fromLatin1(QTest::currentDataTag()));
    QCOMPARE(QString::fromLatin1(action->metaObject()->className()), kind);
    QCOMPARE(action->Category, category);
    QCOMPARE(action->text(), caption);
    QCOMPARE(action->shortcut(), shortcut);
    QCOMPARE(action->Hint(), hint);

    // The list holds them in this order.
    auto *list = Control<TActionList>(u"ActionList"_s);
    QStringList order;
    for (int i = 0; i < list->Count(); ++i)
        order << list->Items(i)->objectName();
    QCOMPARE(order,
             (QStringList{u"FileExit"_s, u"FileOpen"_s, u"FileSaveAs"_s, u"FileSave"_s, u"FileNew"_s, u"AddCard"_s,
                          u"AddCardHolder"_s, u"DeleteCard"_s, u"DeleteCardHolder"_s, u"OpenCardBitmap"_s,
                          u"ManagerProperty"_s, u"DeleteCardBitmap"_s, u"OpenCardBitmapFitted"_s, u"SaveCardBitmap"_s,
                          u"DuplicateCard"_s, u"MoveCardUp"_s, u"MoveCardDown"_s, u"MoveCardHolderUp"_s,
                          u"MoveCardHolderDown"_s, u"EditUndo"_s, u"EditRedo"_s, u"EditCut"_s, u"EditCopy"_s,
                          u"EditCopyImage"_s, u"EditPaste"_s, u"EditSelectAll"_s, u"FileImport"_s, u"FileRecover"_s,
                          // finding, sorting and the statistics
                          u"EditFind"_s, u"EditFindNext"_s, u"EditFindPrevious"_s, u"SortCardsByName"_s,
                          u"SortCardsByNameDescending"_s, u"SortCardsByAddRes"_s, u"SortCardsByAddResDescending"_s,
                          u"SortCardsBySerious"_s, u"SortCardsBySeriousDescending"_s, u"SortCardsByArashi"_s,
                          u"SortCardsByArashiDescending"_s, u"SortCardsByDqn"_s, u"SortCardsByDqnDescending"_s,
                          u"SortCardsByAori"_s, u"SortCardsByAoriDescending"_s, u"SortCardsByMatari"_s,
                          u"SortCardsByMatariDescending"_s, u"ShowStatistics"_s}));
    // Hints show nowhere: no status bar, no tool tips in the menus.
    QVERIFY(!form->findChild<QStatusBar *>());
    QVERIFY(!Menu(u"File1"_s)->toolTipsVisible());
}

void TestMainFormCards::menus()
{
    QMenuBar *bar = form->menuBar();
    QMenu *file = Menu(u"File1"_s), *edit = Menu(u"E1"_s), *card = Menu(u"C1"_s), *popup = Menu(u"CardEditPopupMenu"_s);
    QMenu *picture = Menu(u"G1"_s), *picturePopup = Menu(u"CardBitmapPopupMenu"_s);
    QCOMPARE(bar->actions(),
             (QList<QAction *>{file->menuAction(), edit->menuAction(), card->menuAction(), picture->menuAction(),
                               Menu(u"V1"_s)->menuAction(), Action(u"ManagerProperty"_s)}));
    QCOMPARE(picture->title(), u"画像(&G)"_s);
    const QStringList pictureItems = {u"OpenCardBitmap"_s, u"OpenCardBitmapFitted"_s, u"DeleteCardBitmap"_s, u"N9"_s,
                                      u"SaveCardBitmap"_s};
    QCOMPARE(Names(picture->actions()), pictureItems);
    QCOMPARE(Names(picturePopup->actions()), pictureItems);
    QVERIFY(picture->actions().at(3)->isSeparator());
    QCOMPARE(file->title(), u"ファイル(&F)"_s);
    QCOMPARE(edit->title(), u"編集(&E)"_s);
    QCOMPARE(Names(edit->actions()),
             (QStringList{u"EditUndo"_s, u"EditRedo"_s, u"N12"_s, u"EditCut"_s, u"EditCopy"_s, u"EditCopyImage"_s,
                          u"EditPaste"_s, u"EditSelectAll"_s, u"N6"_s, u"EditFind"_s, u"EditFindNext"_s,
                          u"EditFindPrevious"_s}));
    QCOMPARE(card->title(), u"カード(&C)"_s);
    QCOMPARE(Names(file->actions()),
             (QStringList{u"FileNew"_s, u"FileOpen"_s, u"FileSave"_s, u"FileSaveAs"_s, u"N11"_s, u"FileImport"_s,
                          u"N10"_s, u"FileRecover"_s, u"N1"_s, u"FileExit"_s}));
    QVERIFY(file->actions().at(4)->isSeparator());
    QVERIFY(file->actions().at(6)->isSeparator());
    QVERIFY(file->actions().at(8)->isSeparator());
    const auto editItems = [](const QString &first, const QString &second) {
        return QStringList{
            u"AddCard"_s,           u"DeleteCard"_s, u"AddCardHolder"_s, u"DeleteCardHolder"_s, first,
            u"DuplicateCard"_s,     second,          u"MoveCardUp"_s,    u"MoveCardDown"_s,     u"MoveCardHolderUp"_s,
            u"MoveCardHolderDown"_s};
    };
    QCOMPARE(Names(card->actions()), (editItems(u"N2"_s, u"N3"_s) + QStringList{u"N7"_s, u"SortMenuItem"_s}));
    QCOMPARE(Names(popup->actions()),
             (editItems(u"N4"_s, u"N5"_s)
              + QStringList{u"N13"_s, u"EditCut"_s, u"EditCopy"_s, u"EditCopyImage"_s, u"EditPaste"_s,
                            u"EditSelectAll"_s, u"N8"_s, u"SortMenuItem"_s}));
    for (int i = 0; i < card->actions().size(); ++i) {
        QCOMPARE(card->actions().at(i)->isSeparator(), i == 4 || i == 6 || i == 11);
        if (i >= 11)
            break; // the pop-up's clipboard items come before its sort menu
        if (!card->actions().at(i)->isSeparator())
            QCOMPARE(card->actions().at(i), popup->actions().at(i));
    }
    // Within a menu, each item's underlined letter chooses it alone.
    for (QMenu *menu : {file, edit, card, picture, Menu(u"V1"_s), popup, picturePopup}) {
        QStringList letters;
        for (QAction *action : menu->actions()) {
            const qsizetype amp = action->text().indexOf(u'&');
            if (!action->isSeparator() && amp >= 0)
                letters << action->text().mid(amp + 1, 1);
        }
        QCOMPARE(QSet<QString>(letters.begin(), letters.end()).size(), letters.size());
    }
    QCOMPARE(Control<QPushButton>(u"LoadImageButton"_s)->text(), u"画像読み込み(&B)"_s);
    QCOMPARE(Control<QPushButton>(u"Button1"_s)->text(), u"消すぜごるあ"_s);
    QVERIFY(!Action(u"ManagerProperty"_s)->menu());

    // The pop-up menu opens on both lists and acts on the window.
    for (TListView *list : {HolderListView(), CardListView()}) {
        OpenPopup(list);
        Choose(popup, Action(u"AddCardHolder"_s));
        QVERIFY(!popup->isVisible());
    }
    QCOMPARE(Set().Count(), 2);
}

// Whether each action is available with no kind, with a kind and no card, and with a card
// shown (the set belonging to no file), brought up to date at idle; the two picture buttons
// follow their actions.
// The card's preview goes onto the clipboard at twice its size, every preview pixel a sharp
// 2 x 2 square, from the menu and from the card list's pop-up; the set does not change.
void TestMainFormCards::copyImage()
{
    OpenSampleSet();
    ClickRow(CardListView(), 1);
    QVERIFY(Card());
    const QImage preview = Control<TImage>(u"CardPreviewImage"_s)->Pixels().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(preview.size(), QSize(120, 170));
    for (int way = 0; way < 2; ++way) {
        QGuiApplication::clipboard()->clear();
        if (way == 0) {
            ChooseFromMenu(u"E1"_s, u"EditCopyImage"_s);
        } else {
            OpenPopup(CardListView());
            Choose(Menu(u"CardEditPopupMenu"_s), Action(u"EditCopyImage"_s));
        }
        const QImage copied = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(copied.size(), QSize(240, 340));
        for (int y = 0; y < copied.height(); ++y)
            for (int x = 0; x < copied.width(); ++x)
                if (copied.pixel(x, y) != preview.pixel(x / 2, y / 2))
                    QFAIL(qPrintable(u"pixel %1,%2 is not the preview's"_s.arg(x).arg(y)));
    }
    // No step was made.
    Control<TActionList>(u"ActionList"_s)->UpdateActions();
    QVERIFY(!Action(u"EditUndo"_s)->isEnabled());
}

void TestMainFormCards::availability_data()
{
    QTest::addColumn<QList<bool>>("enabled"); // no kind, kind without card, card shown
    const std::pair<const char *, QList<bool>> rows[] = {
        {"FileExit", {true, true, true}},
        {"FileOpen", {true, true, true}},
        {"FileSaveAs", {true, true, true}},
        {"FileSave", {false, false, false}},
        {"FileNew", {true, true, true}},
        {"AddCard", {false, true, true}},
        {"AddCardHolder", {true, true, true}},
        {"DeleteCard", {false, false, true}},
        {"DeleteCardHolder", {false, true, true}},
        {"OpenCardBitmap", {false, false, true}},
        {"ManagerProperty", {true, true, true}},
        {"DeleteCardBitmap", {false, false, true}},
        {"DuplicateCard", {false, false, true}},
        {"EditCopyImage", {false, false, true}},
        // The only kind, and its only card, have no neighbour to move past.
        {"MoveCardUp", {false, false, false}},
        {"MoveCardDown", {false, false, false}},
        {"MoveCardHolderUp", {false, false, false}},
        {"MoveCardHolderDown", {false, false, false}},
    };
    for (const auto &[name, enabled] : rows)
        QTest::newRow(name) << enabled;
}

void TestMainFormCards::availability()
{
    QFETCH(QList<bool>, enabled);
    TAction *action = Action(QString::fromLatin1(QTest::currentDataTag()));
    auto *load = Control<QPushButton>(u"LoadImageButton"_s);
    auto *clear = Control<QPushButton>(u"Button1"_s);
    QList<bool> seen;
    auto look = [&] {
        seen << action->isEnabled();
        QCOMPARE(load->isEnabled(), Action(u"OpenCardBitmap"_s)->isEnabled());
        QCOMPARE(clear->isEnabled(), Action(u"DeleteCardBitmap"_s)->isEnabled());
    };
    look();
    ChooseFromMenu(u"C1"_s, u"AddCardHolder"_s);
    Shortcut(Qt::CTRL | Qt::Key_A);
    QCOMPARE(Card(), nullptr);
    look();
    ClickRow(CardListView(), 0);
    QVERIFY(Card());
    look();
    QCOMPARE(seen, enabled);

    // The kind selection removed: back to no kind at the next idle time.
    ClickRow(HolderListView(), 0, Qt::ControlModifier);
    QCOMPARE(Holder(), nullptr);
    QCOMPARE(action->isEnabled(), enabled.at(0));
}

// The moves are greyed at the ends in both menus, and a drop-down takes up a change of state
// before it shows, without an idle time in between.
void TestMainFormCards::commandsGreyedInBothMenus()
{
    OpenSampleSet();
    ClickRow(CardListView(), 0);
    QMenu *card = Menu(u"C1"_s), *popup = Menu(u"CardEditPopupMenu"_s);
    // The first kind and its first card, then the last kind and its only card.
    const std::pair<int, QList<bool>> cases[] = {{0, {false, true, false, true}}, {2, {false, false, true, false}}};
    for (const auto &[kind, enabled] : cases) {
        ClickRow(HolderListView(), kind);
        QVERIFY(Card());
        for (QMenu *menu : {card, popup}) {
            if (menu == card)
                OpenMenu(card);
            else
                OpenPopup(CardListView());
            QList<bool> seen;
            for (const char16_t *name : {u"MoveCardUp", u"MoveCardDown", u"MoveCardHolderUp", u"MoveCardHolderDown"})
                seen << Action(QString::fromUtf16(name))->isEnabled();
            QCOMPARE(seen, enabled);
            QVERIFY(Action(u"DeleteCard"_s)->isEnabled());
            QVERIFY(Action(u"DeleteCardHolder"_s)->isEnabled());
            menu->hide();
        }
    }

    QTest::mouseClick(HolderListView()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      RowCenter(HolderListView(), 2));
    QVERIFY(Action(u"AddCard"_s)->isEnabled());
    OpenMenu(card);
    QVERIFY(!Action(u"AddCard"_s)->isEnabled());
    QVERIFY(!Action(u"DeleteCardHolder"_s)->isEnabled());
    card->hide();
}

// Ctrl+D and Ctrl+A without a current kind reach no control; Ctrl+A with one adds a card
// also from inside the memo.
void TestMainFormCards::unavailableShortcutsSwallowed()
{
    OpenSampleSet();
    ClickRow(CardListView(), 0);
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
    TMemo *memo = CardMsgMemo();
    auto *addRes = Control<TSpinEdit>(u"AddResSpinEdit"_s);
    for (QWidget *control : QList<QWidget *>{memo, addRes, HolderListView()})
        control->installEventFilter(&spy);

    memo->setFocus();
    QTest::keyClicks(memo, u"nurupo"_s);
    const AnsiString message = Card()->Msg;
    QCOMPARE(message, AnsiString("nurupo"));
    QTest::keyClick(memo, Qt::Key_Home);
    Shortcut(Qt::CTRL | Qt::Key_A);
    QVERIFY(!memo->textCursor().hasSelection());
    QCOMPARE(Holder()->Count(), 4);

    addRes->setFocus();
    addRes->deselect();
    Shortcut(Qt::CTRL | Qt::Key_A);
    QVERIFY(!addRes->hasSelectedText());
    QCOMPARE(Holder()->Count(), 5);

    // No current kind: Ctrl+A does nothing at all.
    HolderListView()->setFocus();
    ClickRow(HolderListView(), 0, Qt::ControlModifier);
    QCOMPARE(Holder(), nullptr);
    Shortcut(Qt::CTRL | Qt::Key_A);
    Shortcut(Qt::CTRL | Qt::Key_D);
    QCOMPARE(Set().Items(0)->Count(), 5);
    QCOMPARE(Holder(), nullptr);
    QCOMPARE(seen, 0);
}

void TestMainFormCards::addKindTwiceThenCard()
{
    for (int i = 0; i < 2; ++i)
        ChooseFromMenu(u"C1"_s, u"AddCardHolder"_s);
    QCOMPARE(Set().Count(), 2);
    QCOMPARE(Captions(HolderListView()), (QStringList{u"新規種類"_s, u"新規種類"_s}));
    QCOMPARE(Set().Items(1)->Name, A(u"新規種類"));
    QCOMPARE(Holder(), Set().Items(1));
    QCOMPARE(HolderListView()->Selected(), HolderListView()->Item(1));
    QCOMPARE(CardListView()->Count(), 0);

    OpenPopup(CardListView());
    Choose(Menu(u"CardEditPopupMenu"_s), Action(u"AddCard"_s));
    QCOMPARE(Set().Items(0)->Count(), 0);
    QCOMPARE(Set().Items(1)->Count(), 1);
    QCOMPARE(Captions(CardListView()), QStringList{u"新規カード"_s});
    QCOMPARE(Card(), nullptr);
    VerifyLists();
}

// The new card is the last row, unselected, with the defaults; the panel still shows the
// card it showed.
void TestMainFormCards::addCardKeepsPanel()
{
    OpenSampleSet();
    ClickRow(CardListView(), 1);
    const TCard *shown = Card();
    ChooseFromMenu(u"C1"_s, u"AddCard"_s);
    QCOMPARE(Captions(CardListView()), (QStringList{u"名無し"_s, u"コテ"_s, u"荒らし"_s, u"新規カード"_s}));
    QCOMPARE(CardListView()->Selected(), CardListView()->Item(1));
    QCOMPARE(Card(), shown);
    auto *addRes = Control<TSpinEdit>(u"AddResSpinEdit"_s);
    QCOMPARE(addRes->text(), u"0"_s);
    QVERIFY(addRes->isEnabled());
    const TCard *added = Holder()->Items(3);
    QCOMPARE(added->Name, A(u"新規カード"));
    QCOMPARE(added->AddRes + added->Serious + added->Arashi + added->Dqn + added->Aori + added->Matari, 0);
    QCOMPARE(added->Sage + added->Trip + added->Kotehan, 0);
    QVERIFY(added->Bitmap.Empty());
    QVERIFY(added->Msg.empty());
    VerifyLists();
}

// "-" then "5" typed into the emptied add-res field: the card keeps 0, the assertion of
// SetAddRes is shown at -5; when the focus leaves, the field shows 0.
void TestMainFormCards::negativeAddResRefused()
{
    TCardManager set;
    AddKind(set, u"k", {{u"c", 7}});
    OpenSet(set);
    ClickRow(CardListView(), 0);
    auto *edit = Control<TSpinEdit>(u"AddResSpinEdit"_s);
    QCOMPARE(Card()->AddRes, 7);
    EmptyField(edit);
    QCOMPARE(Card()->AddRes, 0);
    QTest::keyClick(edit, Qt::Key_Minus);
    QCOMPARE(Card()->AddRes, 0);

    QString error;
    WhenModal<QMessageBox>([&](QMessageBox *box) {
        error = box->text();
        box->accept();
    });
    QTest::keyClick(edit, Qt::Key_5);
    QVERIFY2(error.startsWith(u"TCard::SetAddRes ... ０以上でなければいけません (card.cpp, "_s), qPrintable(error));
    QCOMPARE(Card()->AddRes, 0);
    // Back in the window, the field still has the focus and the typed text.
    Reactivate();
    QCOMPARE(QApplication::focusWidget(), edit);
    QCOMPARE(edit->text(), u"-5"_s);

    QTest::keyClick(edit, Qt::Key_Tab);
    QCOMPARE(edit->text(), u"0"_s);
    QCOMPARE(Card()->AddRes, 0);
}

// "-" then "5" typed into another emptied ability field: the card holds -5, which its
// preview shows, while the field has the focus; when the focus leaves, both become 0.
void TestMainFormCards::negativeAbilityStored()
{
    TCardManager set;
    AddKind(set, u"k", {{u"c"}})->Items(0)->Serious = 7;
    OpenSet(set);
    ClickRow(CardListView(), 0);
    auto *edit = Control<TSpinEdit>(u"SeriousSpinEdit"_s);
    QCOMPARE(Card()->Serious, 7);
    EmptyField(edit);
    QCOMPARE(Card()->Serious, 0);
    QTest::keyClick(edit, Qt::Key_Minus);
    QCOMPARE(Card()->Serious, 0);
    QTest::keyClick(edit, Qt::Key_5);
    QCOMPARE(Card()->Serious, -5);
    QCOMPARE(Control<TImage>(u"CardPreviewImage"_s)->Pixels(), Card()->Preview.Image());
    QCOMPARE(QApplication::focusWidget(), edit);
    QCOMPARE(edit->text(), u"-5"_s);

    QTest::keyClick(edit, Qt::Key_Tab);
    QCOMPARE(edit->text(), u"0"_s);
    QCOMPARE(Card()->Serious, 0);
}

// Digit by digit into an emptied field, a refused letter, and the step at the top.
void TestMainFormCards::spinEditTyping()
{
    OpenSampleSet();
    ClickRow(CardListView(), 0);
    const TCard *card = Card();
    auto *dqn = Control<TSpinEdit>(u"DqnSpinEdit"_s);
    EmptyField(dqn);
    QList<int32_t> stored;
    connect(dqn, &TSpinEdit::OnChange, this, [&] { stored << card->Dqn; });
    QTest::keyClicks(dqn, u"1500"_s);
    QCOMPARE(stored, (QList<int32_t>{1, 15, 150, 1500}));
    QTest::keyClick(dqn, Qt::Key_Q);
    QCOMPARE(beeps, 1);
    QCOMPARE(dqn->text(), u"1500"_s);
    QCOMPARE(stored.size(), 4);
    QTest::keyClick(dqn, Qt::Key_Tab);
    QCOMPARE(dqn->text(), u"999"_s);
    QCOMPARE(card->Dqn, 999);
    QCOMPARE(stored.size(), 5);
    dqn->setFocus();
    QTest::keyClick(dqn, Qt::Key_Up);
    QCOMPARE(stored.size(), 5);
    QCOMPARE(card->Dqn, 999);
}

void TestMainFormCards::checkBoxClickReachesTheCard()
{
    OpenSampleSet();
    ClickRow(CardListView(), 0);
    auto *trip = Control<TCheckBox>(u"TripCheckBox"_s);
    QTest::mouseClick(trip, Qt::LeftButton, {}, QPoint(6, 8));
    QCOMPARE(Card()->Trip, uint8_t(1));
    QCOMPARE(Control<TImage>(u"CardPreviewImage"_s)->Pixels(), Card()->Preview.Image());
    QTest::mouseClick(trip, Qt::LeftButton, {}, QPoint(6, 8));
    QCOMPARE(Card()->Trip, uint8_t(0));
}

// Every keystroke in the memo gives the card the memo's whole text.
void TestMainFormCards::memoKeystrokes()
{
    OpenSampleSet();
    ClickRow(CardListView(), 0);
    const TCard *card = Card();
    TMemo *memo = CardMsgMemo();
    memo->setFocus();
    QList<AnsiString> stored;
    connect(memo, &TMemo::OnChange, this, [&] { stored << card->Msg; });
    QTest::keyClicks(memo, u"ab"_s);
    QTest::keyClick(memo, Qt::Key_Return);
    QInputMethodEvent commit;
    commit.setCommitString(u"ガ"_s);
    QApplication::sendEvent(memo, &commit);
    QTest::keyClick(memo, Qt::Key_Backspace);
    QCOMPARE(stored, (QList<AnsiString>{"a", "ab", "ab\r\n", "ab\r\n" + A(u"ガ"), "ab\r\n"}));
}

// The window with each of its menus open, for a look.
void TestMainFormCards::screenshots()
{
    OpenSampleSet();
    ClickRow(CardListView(), 1);
    const QString folder = qEnvironmentVariable("KARTELO_SCREENSHOT_DIR", setFolder.path());
    auto shoot = [&](QMenu *menu, const QString &name) {
        QImage shot = form->grab().toImage();
        QPainter painter(&shot);
        painter.drawImage(form->mapFromGlobal(menu->pos()), menu->grab().toImage());
        painter.end();
        QVERIFY(shot.save(folder + u'/' + name));
        menu->hide();
    };
    OpenMenu(Menu(u"File1"_s));
    shoot(Menu(u"File1"_s), u"mainform-file.png"_s);
    OpenMenu(Menu(u"C1"_s));
    shoot(Menu(u"C1"_s), u"mainform-card.png"_s);
    OpenPopup(CardListView());
    shoot(Menu(u"CardEditPopupMenu"_s), u"mainform-popup.png"_s);
}

} // namespace kartelo

QTEST_MAIN(kartelo::TestMainFormCards)
#include "tst_mainformcards.moc"
