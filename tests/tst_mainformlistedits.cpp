// Deleting, moving and duplicating kinds and cards in the main window, through the menus, the
// pop-up, the shortcuts and drags, as a user does; after each, the saved file holds the set as
// the model alone makes it.
#include "mainformfixture.h"
#include "memo.h"
#include "spinedit.h"
#include "testutil.h"
#include "widgettest.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

using namespace testutil;

namespace {

// A set written as "kind:card,card|kind:|...": each kind's name, a colon and its cards' names.
void BuildSet(TCardManager &set, const QString &text)
{
    for (const QString &kind : text.split(u'|')) {
        const qsizetype colon = kind.indexOf(u':');
        auto *holder = new TCardHolder(&set);
        holder->SetName(ToAnsi(kind.left(colon)));
        for (const QString &name : kind.mid(colon + 1).split(u',', Qt::SkipEmptyParts)) {
            auto *card = new TCard(holder);
            card->SetName(ToAnsi(name));
        }
    }
}

// Answers every message box the window shows with the button, and keeps what each said.
class BoxWatch
{
public:
    explicit BoxWatch(QMessageBox::StandardButton answer)
    {
        QObject::connect(&timer_, &QTimer::timeout, [this, answer] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || box->property("answered").toBool())
                return;
            box->setProperty("answered", true);
            seen << Describe(box);
            box->button(answer)->click();
        });
        timer_.start(2);
    }

    static QString Describe(const QMessageBox *box)
    {
        return QStringList{box->windowTitle(), box->text(), box->icon() == QMessageBox::Warning ? u"warning"_s : u"?"_s,
                           box->standardButtons() == (QMessageBox::Yes | QMessageBox::No) ? u"yes/no"_s : u"?"_s,
                           box->defaultButton() == box->button(QMessageBox::No) ? u"no"_s : u"?"_s}
            .join(u'|');
    }

    QStringList seen;

private:
    QTimer timer_;
};

} // namespace

class TestMainFormListEdits : public MainFormFixture
{
    Q_OBJECT

private:
    // The sample set: "雑談" with three cards, "空" with none, "厨" with one.
    static QString Sample() { return u"雑談:名無し,コテ,荒らし|空:|厨:厨房"_s; }
    QString OpenText(const QString &text)
    {
        TCardManager set;
        BuildSet(set, text);
        return OpenSet(set);
    }
    // Runs the action as the route says: "menu", "popup", "key" (the focus where it is),
    // "memo" or "spin" (its shortcut typed into the detail control).
    void Run(const QString &route, const QString &name)
    {
        if (route == u"menu") {
            ChooseFromMenu(u"C1"_s, name);
        } else if (route == u"popup") {
            OpenPopup(CardListView());
            Choose(Menu(u"CardEditPopupMenu"_s), Action(name));
        } else {
            if (route == u"memo") {
                auto *memo = Control<TMemo>(u"CardMsgMemo"_s);
                memo->setFocus();
                QTest::keyClick(memo, Qt::Key_End);
            } else if (route == u"spin") {
                Control<TSpinEdit>(u"AddResSpinEdit"_s)->setFocus();
            }
            QVERIFY(!Action(name)->shortcut().isEmpty());
            Shortcut(Action(name)->shortcut()[0]);
        }
    }
    // The file saved, compared with the set the text makes, then opened again.
    void VerifySaved(const QString &path, const QString &expected)
    {
        TCardManager set;
        BuildSet(set, expected);
        Shortcut(Qt::CTRL | Qt::Key_S);
        QCOMPARE(testutil::ReadFile(path), BytesOf(set));
        Open(path);
        QCOMPARE(SetBytes(), BytesOf(set));
        VerifyLists();
    }

private slots:
    void commands_data();
    void commands();
    void duplicateKeepsEveryFieldAndThePicture();
    void currentRowKeptInView();
    void kindNameWithPlaceholdersInTheBox_data();
    void kindNameWithPlaceholdersInTheBox();
    void renameEndedThenRowGoes_data();
    void renameEndedThenRowGoes();
    void clickOnTheSelectedRowThenElsewhere_data();
    void clickOnTheSelectedRowThenElsewhere();
};

void TestMainFormListEdits::commands_data()
{
    QTest::addColumn<QString>("route");    // menu, popup, key, memo, spin, or drag
    QTest::addColumn<int>("kind");         // the kind row clicked first
    QTest::addColumn<int>("card");         // the card row clicked then, -1 none
    QTest::addColumn<QString>("rename");   // "kind" or "card": a rename typed into that row and left open
    QTest::addColumn<QString>("command");  // an action; for a drag "cards N", "kinds N" (dropped over
                                           // row N of that list, -1 below the last) or "onto N" (kind row N)
    QTest::addColumn<QString>("answer");   // the button that answers a box; empty: no box may show
    QTest::addColumn<QString>("expected"); // the set afterwards
    QTest::addColumn<int>("nowKind");      // the current kind and card afterwards, -1 for none
    QTest::addColumn<int>("nowCard");

    const QString chat = u"雑談:名無し,コテ,荒らし"_s, empty = u"空:"_s, kid = u"厨:厨房"_s;
    auto set = [](std::initializer_list<QString> kinds) { return QStringList(kinds).join(u'|'); };
    const QString sample = set({chat, empty, kid});
    const QString deleteCard = u"DeleteCard"_s, deleteKind = u"DeleteCardHolder"_s;
    // clang-format off
    QTest::newRow("delete the first card")
        << "menu" << 0 << 0 << "" << deleteCard << "" << set({u"雑談:コテ,荒らし"_s, empty, kid}) << 0 << 0;
    QTest::newRow("delete a middle card")
        << "popup" << 0 << 1 << "" << deleteCard << "" << set({u"雑談:名無し,荒らし"_s, empty, kid}) << 0 << 1;
    QTest::newRow("delete the last card")
        << "key" << 0 << 2 << "" << deleteCard << "" << set({u"雑談:名無し,コテ"_s, empty, kid}) << 0 << 1;
    QTest::newRow("delete the only card")
        << "memo" << 2 << 0 << "" << deleteCard << "" << set({chat, empty, u"厨:"_s}) << 2 << -1;
    QTest::newRow("delete a card being renamed")
        << "key" << 0 << 1 << "card" << deleteCard << "" << set({u"雑談:名無し,荒らし"_s, empty, kid}) << 0 << 1;
    QTest::newRow("delete an empty kind, no question")
        << "menu" << 1 << -1 << "" << deleteKind << "" << set({chat, kid}) << 1 << 0;
    QTest::newRow("delete a kind with cards, Yes")
        << "popup" << 0 << 1 << "" << deleteKind << "Yes" << set({empty, kid}) << 0 << -1;
    QTest::newRow("delete a kind with cards, No")
        << "menu" << 0 << 1 << "" << deleteKind << "No" << sample << 0 << 1;
    QTest::newRow("delete the last kind, being renamed")
        << "menu" << 2 << 0 << "kind" << deleteKind << "Yes" << set({chat, empty}) << 1 << -1;
    // Up in a spin edit would step it: the file would show that.
    QTest::newRow("move a card up from a spin edit")
        << "spin" << 0 << 1 << "" << "MoveCardUp" << "" << set({u"雑談:コテ,名無し,荒らし"_s, empty, kid}) << 0 << 0;
    QTest::newRow("move a card down from the memo")
        << "memo" << 0 << 1 << "" << "MoveCardDown" << "" << set({u"雑談:名無し,荒らし,コテ"_s, empty, kid}) << 0 << 2;
    QTest::newRow("move a card down, being renamed")
        << "popup" << 0 << 0 << "card" << "MoveCardDown" << "" << set({u"雑談:コテ,名無し,荒らし"_s, empty, kid}) << 0 << 1;
    QTest::newRow("move a kind down")
        << "popup" << 0 << 2 << "" << "MoveCardHolderDown" << "" << set({empty, chat, kid}) << 1 << 2;
    QTest::newRow("move a kind up from the memo")
        << "memo" << 2 << 0 << "" << "MoveCardHolderUp" << "" << set({chat, kid, empty}) << 1 << 0;
    QTest::newRow("move a kind up, being renamed")
        << "key" << 1 << -1 << "kind" << "MoveCardHolderUp" << "" << set({empty, chat, kid}) << 0 << -1;
    QTest::newRow("duplicate a card")
        << "menu" << 0 << 1 << "" << "DuplicateCard" << "" << set({u"雑談:名無し,コテ,コテ,荒らし"_s, empty, kid}) << 0 << 2;
    QTest::newRow("duplicate the last card, being renamed")
        << "popup" << 0 << 2 << "card" << "DuplicateCard" << "" << set({u"雑談:名無し,コテ,荒らし,荒らし"_s, empty, kid}) << 0 << 3;
    QTest::newRow("drag a card to the end")
        << "drag" << 0 << 0 << "" << "cards -1" << "" << set({u"雑談:コテ,荒らし,名無し"_s, empty, kid}) << 0 << 2;
    QTest::newRow("drag a card to the top")
        << "drag" << 0 << 2 << "" << "cards 0" << "" << set({u"雑談:荒らし,名無し,コテ"_s, empty, kid}) << 0 << 0;
    QTest::newRow("drag a kind to the top")
        << "drag" << 2 << 0 << "" << "kinds 0" << "" << set({kid, chat, empty}) << 0 << 0;
    QTest::newRow("drag a kind to the end, being renamed")
        << "drag" << 0 << 1 << "kind" << "kinds -1" << "" << set({empty, kid, chat}) << 2 << 1;
    QTest::newRow("drop a card onto another kind")
        << "drag" << 0 << 0 << "" << "onto 2" << "" << set({u"雑談:コテ,荒らし"_s, empty, u"厨:厨房,名無し"_s}) << 0 << 0;
    QTest::newRow("drop the last card onto an empty kind")
        << "drag" << 0 << 2 << "" << "onto 1" << "" << set({u"雑談:名無し,コテ"_s, u"空:荒らし"_s, kid}) << 0 << 1;
    QTest::newRow("drop the only card onto another kind, being renamed")
        << "drag" << 2 << 0 << "card" << "onto 0" << "" << set({u"雑談:名無し,コテ,荒らし,厨房"_s, empty, u"厨:"_s}) << 2 << -1;
    QTest::newRow("drop a card onto its own kind")
        << "drag" << 0 << 0 << "" << "onto 0" << "" << set({u"雑談:コテ,荒らし,名無し"_s, empty, kid}) << 0 << 2;
    // clang-format on
}

// Each command changes the set as the model alone would, keeps every row and reference on
// objects of the set, and leaves the reported kind and card current and shown; a rename left
// open when it runs is cancelled. The saved file holds the new order.
void TestMainFormListEdits::commands()
{
    QFETCH(QString, route);
    QFETCH(int, kind);
    QFETCH(int, card);
    QFETCH(QString, rename);
    QFETCH(QString, command);
    QFETCH(QString, answer);
    QFETCH(QString, expected);
    QFETCH(int, nowKind);
    QFETCH(int, nowCard);

    const QString path = OpenText(Sample());
    // A click on the selected row would start a rename.
    if (HolderListView()->Selected() != HolderListView()->Item(kind))
        ClickRow(HolderListView(), kind);
    if (card >= 0 && CardListView()->Selected() != CardListView()->Item(card))
        ClickRow(CardListView(), card);
    QCOMPARE(Card() ? Holder()->IndexOf(Card()) : -1, card);
    const QString kindName = FromAnsi(Holder()->Name);
    const qsizetype cardCount = Holder()->Count();
    if (!rename.isEmpty()) {
        TListView *list = rename == u"kind" ? HolderListView() : CardListView();
        list->EditCaption(list->Selected());
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        QTest::keyClicks(editor, u"renamed"_s);
    }

    BoxWatch boxes(answer == u"Yes" ? QMessageBox::Yes : QMessageBox::No);
    if (route == u"drag") {
        const QStringList drag = command.split(u' ');
        const int over = drag.at(1).toInt();
        if (drag.at(0) == u"cards")
            QVERIFY(DragRow(CardListView(), card, CardListView(), over));
        else if (drag.at(0) == u"kinds")
            QVERIFY(DragRow(HolderListView(), kind, HolderListView(), over));
        else
            QVERIFY(DragRow(CardListView(), card, HolderListView(), over));
    } else {
        Run(route, command);
    }
    Idle();

    const QStringList asked = answer.isEmpty()
        ? QStringList{}
        : QStringList{u"確認|種類「%1」をカード%2枚ごと削除、ほんまにいいの？|warning|yes/no|no"_s.arg(
            kindName, QString::number(cardCount))};
    QCOMPARE(boxes.seen, asked);
    VerifyLists();
    VerifyPanel();
    QCOMPARE(Holder(), nowKind >= 0 ? Set().Items(nowKind) : nullptr);
    QCOMPARE(Card(), nowCard >= 0 ? Holder()->Items(nowCard) : nullptr);
    for (TListView *list : {HolderListView(), CardListView()})
        QVERIFY(!list->findChild<QLineEdit *>() || !list->findChild<QLineEdit *>()->isVisible());
    VerifySaved(path, expected);
}

// The copy holds every field, the message and the picture of the card, shares its name, and
// goes right after it as the current card.
void TestMainFormListEdits::duplicateKeepsEveryFieldAndThePicture()
{
    QImage image(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 6, y * 8, (x + y) * 3));
    const TBitmap picture = TBitmap::FromImage(image);
    // The card as it is, twice over where the copy goes.
    auto build = [&](TCardManager &set, int copies) {
        AddKind(set, u"雑談", {{u"名無し"}});
        TCardHolder *holder = set.Items(0);
        for (int i = 0; i < copies; ++i) {
            auto *card = new TCard(holder);
            card->SetName(A(u"ぬるぽ"));
            card->AddRes = 3;
            card->Serious = 4;
            card->Arashi = 5;
            card->Dqn = 6;
            card->Aori = 7;
            card->Matari = 8;
            card->Sage = 1;
            card->Kotehan = 1;
            card->Msg = A(u"ガッ\r\n二行目");
            card->Bitmap.Assign(&picture);
        }
        new TCard(holder);
    };
    TCardManager before, after;
    build(before, 1);
    build(after, 2);
    const QString path = OpenSet(before);
    ClickRow(CardListView(), 1);
    OpenPopup(CardListView());
    Choose(Menu(u"CardEditPopupMenu"_s), Action(u"DuplicateCard"_s));

    QCOMPARE(Captions(CardListView()), (QStringList{u"名無し"_s, u"ぬるぽ"_s, u"ぬるぽ"_s, u"新規カード"_s}));
    QCOMPARE(Card(), Holder()->Items(2));
    QVERIFY(Card() != Holder()->Items(1));
    VerifyLists();
    VerifyPanel();
    QCOMPARE(std::as_const(*Control<TImage>(u"CardBitmapImage"_s)).Picture().BitmapGraphic()->Data(),
             Card()->Bitmap.Data());
    Shortcut(Qt::CTRL | Qt::Key_S);
    QCOMPARE(testutil::ReadFile(path), BytesOf(after));
}

// Whatever row a command leaves current is scrolled into view.
void TestMainFormListEdits::currentRowKeptInView()
{
    QStringList names;
    for (int i = 0; i < 200; ++i)
        names << u"札%1"_s.arg(i);
    OpenText(u"長い:"_s + names.join(u','));
    TListView *cards = CardListView();
    auto inView = [cards] { return cards->viewport()->rect().contains(cards->visualItemRect(cards->Selected())); };
    ClickRow(cards, 0);
    Shortcut(Qt::Key_End);
    QCOMPARE(Holder()->IndexOf(Card()), 199);
    // The list scrolled by hand away from the card before each command.
    const std::tuple<QString, QString, int> steps[] = {
        {u"key"_s, u"MoveCardUp"_s, 198},
        {u"menu"_s, u"DuplicateCard"_s, 199},
        {u"key"_s, u"DeleteCard"_s, 199},
        {u"menu"_s, u"MoveCardUp"_s, 198},
    };
    for (const auto &[route, action, row] : steps) {
        cards->scrollToTop();
        Run(route, action);
        QCOMPARE(Holder()->IndexOf(Card()), row);
        QVERIFY2(inView(), qPrintable(action));
    }
}

} // namespace kartelo

namespace kartelo {

// The box names the kind and its number of cards as they are, whatever "%" the name holds.
void TestMainFormListEdits::kindNameWithPlaceholdersInTheBox_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("%1") << u"%1"_s;
    QTest::newRow("50%2") << u"50%2"_s;
    QTest::newRow("%1 and %2") << u"%1 and %2"_s;
    QTest::newRow("%L1%99") << u"%L1%99"_s;
}

void TestMainFormListEdits::kindNameWithPlaceholdersInTheBox()
{
    QFETCH(QString, name);
    OpenText(name + u":a,b,c|空:"_s);
    BoxWatch boxes(QMessageBox::No);
    ChooseFromMenu(u"C1"_s, u"DeleteCardHolder"_s);
    Idle();
    QCOMPARE(boxes.seen,
             QStringList{u"確認|種類「"_s + name + u"」をカード3枚ごと削除、ほんまにいいの？|warning|yes/no|no"_s});
    QCOMPARE(Set().Count(), 2);
}

// A rename ended by the user (Tab, Enter, Escape) and then the row deleted or moved: no
// warning of Qt's about an editor the list no longer has.
void TestMainFormListEdits::renameEndedThenRowGoes_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("command");
    QTest::newRow("Tab, then delete") << int(Qt::Key_Tab) << u"DeleteCard"_s;
    QTest::newRow("Enter, then delete") << int(Qt::Key_Return) << u"DeleteCard"_s;
    QTest::newRow("Escape, then delete") << int(Qt::Key_Escape) << u"DeleteCard"_s;
    QTest::newRow("Tab, then move") << int(Qt::Key_Tab) << u"MoveCardDown"_s;
    QTest::newRow("Enter, then duplicate") << int(Qt::Key_Return) << u"DuplicateCard"_s;
}

void TestMainFormListEdits::renameEndedThenRowGoes()
{
    QFETCH(int, key);
    QFETCH(QString, command);
    QTest::failOnWarning(QRegularExpression(u"closeEditor"_s));
    OpenText(Sample());
    ClickRow(CardListView(), 0);
    CardListView()->setFocus();
    QTest::keyClick(CardListView(), Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    QTest::keyClicks(editor, u"renamed"_s);
    QTest::keyClick(editor, Qt::Key(key));
    Idle();
    if (Action(command)->shortcut().isEmpty())
        ChooseFromMenu(u"C1"_s, command);
    else
        Shortcut(Action(command)->shortcut()[0]);
    Idle();
    VerifyLists();
    VerifyPanel();
    // Once more, with the rows as they are now.
    Shortcut(Qt::CTRL | Qt::Key_D);
    VerifyLists();
}

// A click on the selected kind's row renames it once the double-click interval has passed;
// a click into the message, or a key, before that drops the rename: what the user types goes
// where the focus is, and the kind keeps its name. Left alone, the rename opens and stays.
void TestMainFormListEdits::clickOnTheSelectedRowThenElsewhere_data()
{
    QTest::addColumn<QString>("then");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("the message clicked") << u"memo"_s << u"雑談"_s << u"abc"_s;
    QTest::newRow("a key") << u"key"_s << u"雑談"_s << QString();
    QTest::newRow("nothing") << QString() << u"abc"_s << QString();
}

void TestMainFormListEdits::clickOnTheSelectedRowThenElsewhere()
{
    QFETCH(QString, then);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    const QString path = OpenText(Sample());
    ClickRow(CardListView(), 1);
    ClickRow(HolderListView(), 0);
    auto *memo = Control<TMemo>(u"CardMsgMemo"_s);
    if (then == u"memo") {
        QTest::mouseClick(memo->viewport(), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), memo);
    } else if (then == u"key") {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Shift);
    }
    QTest::qWait(QApplication::doubleClickInterval() + 200);
    QWidget *typedInto = QApplication::focusWidget();
    QVERIFY(typedInto);
    QTest::keyClicks(typedInto, u"abc"_s);
    QTest::keyClick(typedInto, Qt::Key_Return);
    QTest::qWait(10);
    QCOMPARE(memo->toPlainText().trimmed(), message);
    QCOMPARE(FromAnsi(Set().Items(0)->Name), kind);
    QCOMPARE(FromAnsi(Set().Items(0)->Items(1)->Msg).trimmed(), message);
    VerifyLists();
}

} // namespace kartelo

QTEST_MAIN(kartelo::TestMainFormListEdits)
#include "tst_mainformlistedits.moc"
