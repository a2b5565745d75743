// The undo history of a card set: each step done, undone and redone against the saved bytes,
// merged typing, long sequences undone to the start, and the pictures it holds.

#include "cardmanager.h"
#include "cardscommands.h"
#include "editcommands.h"
#include "errors.h"
#include "listcommands.h"
#include "sethistory.h"
#include "stream.h"

#include <QRandomGenerator>
#include <QtTest>

#include <functional>

using namespace kartelo;
using namespace Qt::Literals::StringLiterals;

namespace {

using Step = std::function<bool(TSetHistory &)>;
using Direct = std::function<void(TCardManager &)>;
using Steps = std::function<void(TSetHistory &)>;

// Each call makes new pixels, so two calls with the same arguments give pictures that are equal in
// content but separate in memory. The rows that expect no step for an unchanged picture depend on
// that difference.
TBitmap Picture(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return TBitmap::FromImage(image);
}

// At 7 x 4 it has a size that no picture in the rich set has, so putting it in place of one of
// them is a real change.
TBitmap LoadedPicture() { return Picture(7, 4, qRgb(0, 160, 0)); }

// The set every test starts from: "アルファ" with three cards, "Beta" with one, "Empty" with
// none; values a setter would refuse or a control would show otherwise (AddRes 1500 and -3,
// Serious -5, attribute byte 7, a message with a bare LF); pictures on two cards and both
// pictures of the set.
void FillRichSet(TCardManager &m)
{
    // The fields are assigned directly because a setter would refuse some of these values:
    // SetAddRes raises an error for a negative number, and a1 needs -3. The order in which kinds
    // and cards are made fixes the indices the tests use: kind 0 holds cards 0 to 2, kind 1 holds
    // card 0, and kind 2 holds none.
    m.BackBitmap = Picture(5, 3, qRgb(200, 0, 0));
    m.MaskBitmap = Picture(2, 2, qRgb(0, 0, 200));
    auto *alpha = new TCardHolder(&m);
    alpha->SetName(ToAnsi(u"アルファ"_s));
    auto *a0 = new TCard(alpha);
    a0->SetName("A0");
    a0->Bitmap = Picture(3, 3, qRgb(10, 20, 30));
    a0->AddRes = 1500;
    a0->Serious = -5;
    a0->Sage = 7;
    a0->Msg = "one\ntwo";
    auto *a1 = new TCard(alpha);
    a1->SetName(ToAnsi(u"カード"_s));
    a1->Bitmap = Picture(4, 2, qRgb(40, 50, 60));
    a1->AddRes = -3;
    a1->Kotehan = 1;
    a1->Msg = "x\r\ny";
    auto *a2 = new TCard(alpha);
    a2->SetName("A2");
    a2->Matari = 999;
    a2->Trip = 1;
    auto *beta = new TCardHolder(&m);
    beta->SetName("Beta");
    auto *b0 = new TCard(beta);
    b0->SetName("B0");
    b0->Dqn = 5;
    b0->Aori = 6;
    (new TCardHolder(&m))->SetName("Empty");
}

QByteArray Saved(const TCardManager &m)
{
    // Tests compare sets by these bytes, so a difference that SaveToStream does not write goes
    // unseen here. The back pointers are checked by Consistent instead.
    TMemoryStream stream;
    m.SaveToStream(stream);
    return stream.Bytes();
}

QByteArray RichSetBytes()
{
    // The reference is built anew at each call, so it cannot share a change with the set under
    // test.
    TCardManager m;
    FillRichSet(m);
    return Saved(m);
}

// Every kind names the set as its manager and every card its kind as its holder.
bool Consistent(const TCardManager &m)
{
    // Pointers are compared, not contents: a kind or card put back by an undo must point to the
    // very object that now holds it.
    for (qsizetype k = 0; k < m.Count(); ++k) {
        const TCardHolder *kind = m.Items(k);
        if (kind->Manager != &m)
            return false;
        for (qsizetype c = 0; c < kind->Count(); ++c)
            if (kind->Items(c)->Holder != kind)
                return false;
    }
    return true;
}

QString PlaceText(const TSetPlace &p)
{
    // A negative index means none and prints as "-", so the place {1, -1} reads "1:-" and a place
    // without kind or card reads "-:-".
    const auto part = [](qsizetype i) { return i < 0 ? u"-"_s : QString::number(i); };
    return part(p.Holder) + u':' + part(p.Card);
}

// A change as "<rows> <from>><to> <field> @<select>", leaving out what is none:
// "CardMoved 0:1>2:0 @2:0", "AddRes @1:0", "HolderRemoved 2:- @1:-".
QString Describe(const TSetChange &change)
{
    // The names are looked up by the number of the enum value, so their order must follow TRows,
    // with None at index 0. A value added to the enum needs its name at the same position, or the
    // reports are described wrongly.
    static const char *const rows[] = {
        "",          "HolderInserted", "HolderRemoved", "HolderMoved",   "CardInserted", "CardRemoved",
        "CardMoved", "CardsReordered", "CardsChanged",  "HoldersChanged"};
    // Indexed by the number of the TSetField value in the same way, so the order here must follow
    // that enum too.
    static const char *const fields[] = {"",        "HolderName", "CardName", "Bitmap", "AddRes",
                                         "Serious", "Arashi",     "Dqn",      "Aori",   "Matari",
                                         "Sage",    "Trip",       "Kotehan",  "Msg",    "SetPictures"};
    QStringList parts;
    using R = TSetChange::TRows;
    if (change.Rows != R::None) {
        QString what = QString::fromLatin1(rows[int(change.Rows)]) + u' ';
        // An insertion has only a place it went to and a removal only a place it came from. Other
        // kinds of change print both, even when one is none: a kind whose cards were made anew
        // reads "CardsChanged 0:->-:-".
        if (change.Rows == R::HolderInserted || change.Rows == R::CardInserted)
            what += PlaceText(change.To);
        else if (change.Rows == R::HolderRemoved || change.Rows == R::CardRemoved)
            what += PlaceText(change.From);
        else
            what += PlaceText(change.From) + u'>' + PlaceText(change.To);
        parts << what;
    }
    if (change.Field != TSetField::None)
        parts << QString::fromLatin1(fields[int(change.Field)]);
    // The selection is printed even when there is none, so a change of the set's own pictures ends
    // in "@-:-".
    parts << u'@' + PlaceText(change.Select);
    return parts.join(u' ');
}

// Keeps the last change the history reported.
struct Reports
{
    explicit Reports(TSetHistory &h)
    {
        // The callback keeps the address of this object and takes the place of the one set before.
        // The object must therefore stay where it is, and the history must not report once it is
        // gone.
        h.OnChange = [this](const TSetChange &change) {
            last = change;
            ++count;
        };
    }
    TSetChange last;
    int count = 0;
};

bool Edit(TSetHistory &h, TSetPlace place, TSetField field, TFieldValue value)
{
    // The result is that of Push: false when the value is already there and no step was made.
    return h.Push<TEditFieldCommand>(place, field, std::move(value));
}

// A step pushing the command made with the arguments.
template <typename Command, typename... Args>
Step PushStep(Args... args)
{
    // The arguments are captured by copy because the step is built in a data function and runs
    // later in the test, when the caller's values are gone.
    return [=](TSetHistory &h) { return h.Push<Command>(args...); };
}

Step EditStep(TSetPlace place, TSetField field, TFieldValue value)
{
    // The value is copied again at each call, not moved out of the capture, so the same step can
    // run more than once.
    return [=](TSetHistory &h) { return Edit(h, place, field, value); };
}

// The card steps as the window makes them: a card (or a selection) deleted, moved within its
// kind, moved to the end of a kind, and copied right after itself.
bool DeleteCard(TSetHistory &h, const TSetPlace &cards)
{
    // An empty destination makes the cards command a deletion. The first place may name one card
    // or, through its list of cards, a selection.
    return h.Push<TCardsCommand>(u"カード削除"_s, cards, TSetPlace{});
}

bool MoveCard(TSetHistory &h, qsizetype holder, qsizetype from, qsizetype to)
{
    // The target is the index the card has after the move, counted with the card already taken
    // out. In a kind of three cards it runs from 0 to 2.
    return h.Push<TCardsCommand>(u"カードの移動"_s, TSetPlace{holder, from}, TSetPlace{holder, to});
}

bool MoveCardToKind(TSetHistory &h, const TSetPlace &card, qsizetype kind)
{
    // Within its own kind the card leaves before it is put back, so the end is one lower: with
    // three cards, card 0 goes to 2. In another kind holding one card it goes to 1. The kind is
    // looked up here before the push, so a row testing a missing kind as target must push the
    // command itself.
    const qsizetype end = h.Manager().Items(kind)->Count() - (kind == card.Holder ? 1 : 0);
    return h.Push<TCardsCommand>(u"カードの移動"_s, card, TSetPlace{kind, end});
}

bool DuplicateCard(TSetHistory &h, const TSetPlace &card)
{
    // The empty source place tells the command that the cards come from outside the set, and the
    // vector hands their ownership over to it. The last argument is the place selected when the
    // step is undone, here the original card.
    std::vector<std::unique_ptr<TCard>> copy;
    copy.push_back(CopyOfCard(CardAt(h.Manager(), card)));
    return h.Push<TCardsCommand>(u"カード複製"_s, TSetPlace{}, TSetPlace{card.Holder, card.Card + 1}, std::move(copy),
                                 card);
}

Step DeleteStep(TSetPlace cards)
{
    return [=](TSetHistory &h) { return DeleteCard(h, cards); };
}

Step MoveStep(qsizetype holder, qsizetype from, qsizetype to)
{
    return [=](TSetHistory &h) { return MoveCard(h, holder, from, to); };
}

Step MoveToKindStep(TSetPlace card, qsizetype kind)
{
    // The end of the target kind is worked out when the step runs, on the set at hand, not when
    // the row is written.
    return [=](TSetHistory &h) { return MoveCardToKind(h, card, kind); };
}

Step DuplicateStep(TSetPlace card)
{
    return [=](TSetHistory &h) { return DuplicateCard(h, card); };
}

// Copies of the cards at the places, out of the set, as pasted cards come in.
Step PasteStep(std::vector<TSetPlace> copied, TSetPlace to, TSetPlace back)
{
    // The copies are made inside the call because a std::function must be copyable, which a
    // capture holding unique pointers would not be. It also means they are taken from the set the
    // step runs on.
    return [=](TSetHistory &h) {
        std::vector<std::unique_ptr<TCard>> cards;
        for (const TSetPlace &card : copied)
            cards.push_back(CopyOfCard(CardAt(h.Manager(), card)));
        return h.Push<TCardsCommand>(u"貼り付け"_s, TSetPlace{}, to, std::move(cards), back);
    };
}

// A change made directly on the card at the place.
Direct OnCard(qsizetype holder, qsizetype card, const std::function<void(TCard &)> &change)
{
    // The change is captured by copy although it comes in by reference, since the temporary it was
    // made from ends with the row's expression.
    return [=](TCardManager &m) { change(*m.Items(holder)->Items(card)); };
}

} // namespace

// The declarations let the test tables carry these function types as columns. The macro has to
// stand at global scope, so it comes after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Step)
Q_DECLARE_METATYPE(Direct)
Q_DECLARE_METATYPE(Steps)

class TestUndo : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs each slot with the one of the same name ending in _data and runs it once for
    // every row added there. A slot without such a partner runs once.
    void eachStepIsDoneUndoneAndRedone_data();
    void eachStepIsDoneUndoneAndRedone();
    void stepsThatChangeNothingAreNoSteps_data();
    void stepsThatChangeNothingAreNoSteps();
    void stepsTheSetCannotTakeChangeNothing_data();
    void stepsTheSetCannotTakeChangeNothing();
    void typingMerges_data();
    void typingMerges();
    void nothingIsWrittenWhileAnUndoIsReported();
    void aFreshHistoryForgetsEverything();
    void longSequencesUndoneToTheStart_data();
    void longSequencesUndoneToTheStart();
    void picturesAreHeldOnceHoweverOftenLoaded_data();
    void picturesAreHeldOnceHoweverOftenLoaded();
};

// Each step is pushed on the rich set and also made directly on the model of a second rich
// set: the saved bytes must agree, undo must give back the bytes before, redo the bytes
// after, and the report must name what changed.
void TestUndo::eachStepIsDoneUndoneAndRedone_data()
{
    // QFETCH finds the columns by name and type, so both must match the variables in the test. The
    // last two columns hold the text Describe gives for the change as done and as undone.
    QTest::addColumn<Step>("step");
    QTest::addColumn<Direct>("direct");
    QTest::addColumn<QString>("done");
    QTest::addColumn<QString>("undone");

    using F = TSetField;
    // The type of the value has to be the one the field holds: int32_t for the abilities, uint8_t
    // for the attributes, AnsiString for names and the message, TBitmap for a picture. A plain
    // literal is therefore converted explicitly.
    QTest::newRow("ability") << EditStep({1, 0}, F::AddRes, int32_t(42))
                             << OnCard(1, 0, [](TCard &c) { c.SetAddRes(42); }) << u"AddRes @1:0"_s << u"AddRes @1:0"_s;
    // The card starts with AddRes -3, which its setter refuses, so an undo that went through the
    // setter would fail here.
    QTest::newRow("ability read negative")
        << EditStep({0, 1}, F::AddRes, int32_t(7)) << OnCard(0, 1, [](TCard &c) { c.SetAddRes(7); }) << u"AddRes @0:1"_s
        << u"AddRes @0:1"_s;
    // The undo must give back the byte 7 itself, not just a value that counts as switched on.
    QTest::newRow("attribute byte 7 off")
        << EditStep({0, 0}, F::Sage, uint8_t(0)) << OnCard(0, 0, [](TCard &c) { c.SetSage(0); }) << u"Sage @0:0"_s
        << u"Sage @0:0"_s;
    QTest::newRow("message with a bare LF")
        << EditStep({0, 0}, F::Msg, AnsiString("new\r\ntext"))
        << OnCard(0, 0, [](TCard &c) { c.SetMsg("new\r\ntext"); }) << u"Msg @0:0"_s << u"Msg @0:0"_s;
    // The card index 5 does not exist in kind 1. A step on a kind's name ignores it and reports
    // the kind alone, as "1:-".
    QTest::newRow("rename kind") << EditStep({1, 5}, F::HolderName, AnsiString("Renamed"))
                                 << Direct([](TCardManager &m) { m.Items(1)->SetName("Renamed"); })
                                 << u"HolderName @1:-"_s << u"HolderName @1:-"_s;
    QTest::newRow("rename card to nothing")
        << EditStep({0, 1}, F::CardName, AnsiString()) << OnCard(0, 1, [](TCard &c) { c.SetName({}); })
        << u"CardName @0:1"_s << u"CardName @0:1"_s;
    // The new kind goes to the end, at index 3. Undone, that index is gone, so the selection falls
    // back to the last kind left, 2.
    QTest::newRow("add kind") << PushStep<TAddHolderCommand>() << Direct([](TCardManager &m) { new TCardHolder(&m); })
                              << u"HolderInserted 3:- @3:-"_s << u"HolderRemoved 3:- @2:-"_s;
    QTest::newRow("add card") << PushStep<TAddCardCommand>(0) << Direct([](TCardManager &m) { new TCard(m.Items(0)); })
                              << u"CardInserted 0:3 @0:3"_s << u"CardRemoved 0:3 @0:2"_s;
    // Undoing this leaves the kind without cards, so the kind is selected and no card: "2:-".
    QTest::newRow("add card to an empty kind")
        << PushStep<TAddCardCommand>(2) << Direct([](TCardManager &m) { new TCard(m.Items(2)); })
        << u"CardInserted 2:0 @2:0"_s << u"CardRemoved 2:0 @2:-"_s;
    QTest::newRow("delete first card") << DeleteStep(TSetPlace{0, 0})
                                       << Direct([](TCardManager &m) { m.Items(0)->Delete(0); })
                                       << u"CardRemoved 0:0 @0:0"_s << u"CardInserted 0:0 @0:0"_s;
    QTest::newRow("delete middle card") << DeleteStep(TSetPlace{0, 1})
                                        << Direct([](TCardManager &m) { m.Items(0)->Delete(1); })
                                        << u"CardRemoved 0:1 @0:1"_s << u"CardInserted 0:1 @0:1"_s;
    // With card 2 gone the kind ends at index 1, so the selection moves up to it. When a card is
    // deleted further up, the same index stays selected and names the card that followed.
    QTest::newRow("delete last card") << DeleteStep(TSetPlace{0, 2})
                                      << Direct([](TCardManager &m) { m.Items(0)->Delete(2); })
                                      << u"CardRemoved 0:2 @0:1"_s << u"CardInserted 0:2 @0:2"_s;
    QTest::newRow("delete only card") << DeleteStep(TSetPlace{1, 0})
                                      << Direct([](TCardManager &m) { m.Items(1)->Delete(0); })
                                      << u"CardRemoved 1:0 @1:-"_s << u"CardInserted 1:0 @1:0"_s;
    // Undo must bring back the kind together with its three cards and their pictures. The
    // comparison of the saved bytes checks that.
    QTest::newRow("delete kind with its cards")
        << PushStep<TDeleteHolderCommand>(0) << Direct([](TCardManager &m) { m.Delete(0); })
        << u"HolderRemoved 0:- @0:-"_s << u"HolderInserted 0:- @0:-"_s;
    QTest::newRow("delete last kind") << PushStep<TDeleteHolderCommand>(2)
                                      << Direct([](TCardManager &m) { m.Delete(2); }) << u"HolderRemoved 2:- @1:-"_s
                                      << u"HolderInserted 2:- @2:-"_s;
    QTest::newRow("move card down") << MoveStep(0, 0, 1) << Direct([](TCardManager &m) { m.Items(0)->Move(0, 1); })
                                    << u"CardMoved 0:0>0:1 @0:1"_s << u"CardMoved 0:1>0:0 @0:0"_s;
    QTest::newRow("move last card to the top")
        << MoveStep(0, 2, 0) << Direct([](TCardManager &m) { m.Items(0)->Move(2, 0); }) << u"CardMoved 0:2>0:0 @0:0"_s
        << u"CardMoved 0:0>0:2 @0:2"_s;
    QTest::newRow("move kind") << PushStep<TMoveHolderCommand>(0, 2) << Direct([](TCardManager &m) { m.Move(0, 2); })
                               << u"HolderMoved 0:->2:- @2:-"_s << u"HolderMoved 2:->0:- @0:-"_s;
    // Kind 1 already holds one card, so the card lands at 1:1. The undo has to find it there and
    // return it to the middle of its old kind, not to the end.
    QTest::newRow("move card onto another kind")
        << MoveToKindStep(TSetPlace{0, 1}, 1) << Direct([](TCardManager &m) { m.Items(0)->MoveCard(1, m.Items(1)); })
        << u"CardMoved 0:1>1:1 @1:1"_s << u"CardMoved 1:1>0:1 @0:1"_s;
    QTest::newRow("move card onto its own kind")
        << MoveToKindStep(TSetPlace{0, 0}, 0) << Direct([](TCardManager &m) { m.Items(0)->MoveCard(0, m.Items(0)); })
        << u"CardMoved 0:0>0:2 @0:2"_s << u"CardMoved 0:2>0:0 @0:0"_s;
    // A selection of one card is the step of that card, reported as its row alone; of two, the
    // rows of the kind are made anew.
    QTest::newRow("delete one selected card")
        << DeleteStep(TSetPlace{0, 1, {1}}) << Direct([](TCardManager &m) { m.Items(0)->Delete(1); })
        << u"CardRemoved 0:1 @0:1"_s << u"CardInserted 0:1 @0:1"_s;
    QTest::newRow("drag one selected card to the top")
        << PushStep<TCardsCommand>(u"カードの移動"_s, TSetPlace{0, 2, {2}}, TSetPlace{0, 0, {0}})
        << Direct([](TCardManager &m) { m.Items(0)->Move(2, 0); }) << u"CardMoved 0:2>0:0 @0:0"_s
        << u"CardMoved 0:0>0:2 @0:2"_s;
    QTest::newRow("drop one selected card onto another kind")
        << PushStep<TCardsCommand>(u"カードの移動"_s, TSetPlace{0, 1, {1}}, TSetPlace{1, 1, {1}})
        << Direct([](TCardManager &m) { m.Items(0)->MoveCard(1, m.Items(1)); }) << u"CardMoved 0:1>1:1 @1:1"_s
        << u"CardMoved 1:1>0:1 @0:1"_s;
    // The model's way to paste: a new card is appended, filled from B0 and then moved into place.
    // In kind 0 it is made at index 3 and moved to 1; in the empty kind it is made at 0 and the
    // move changes nothing.
    const auto pasteB0 = [](qsizetype holder, qsizetype at) {
        return Direct([=](TCardManager &m) {
            auto *copy = new TCard(m.Items(holder));
            copy->Assign(m.Items(1)->Items(0));
            m.Items(holder)->Move(m.Items(holder)->Count() - 1, at);
        });
    };
    QTest::newRow("paste one card") << PasteStep({{1, 0}}, TSetPlace{0, 1, {1}}, TSetPlace{0, 0}) << pasteB0(0, 1)
                                    << u"CardInserted 0:1 @0:1"_s << u"CardRemoved 0:1 @0:0"_s;
    // An empty kind has no card to go back to, so the place to return to has the card index -1 and
    // the undo selects the kind alone.
    QTest::newRow("paste one card into an empty kind")
        << PasteStep({{1, 0}}, TSetPlace{2, 0, {0}}, TSetPlace{2, -1}) << pasteB0(2, 0) << u"CardInserted 2:0 @2:0"_s
        << u"CardRemoved 2:0 @2:-"_s;
    QTest::newRow("delete two selected cards") << DeleteStep(TSetPlace{0, 2, {0, 2}}) << Direct([](TCardManager &m) {
        // The higher index goes first. Deleting card 0 first would shift card 2 down to 1, and the
        // second call would miss it.
        m.Items(0)->Delete(2);
        m.Items(0)->Delete(0);
    }) << u"CardsChanged 0:->-:- @0:0"_s << u"CardsChanged 0:->-:- @0:2"_s;
    QTest::newRow("duplicate card with a picture")
        << DuplicateStep(TSetPlace{0, 0}) << Direct([](TCardManager &m) { m.Items(0)->InsertCopy(0); })
        << u"CardInserted 0:1 @0:1"_s << u"CardRemoved 0:1 @0:0"_s;
    QTest::newRow("load picture") << EditStep({1, 0}, F::Bitmap, LoadedPicture())
                                  << OnCard(1, 0, [](TCard &c) { c.Bitmap = LoadedPicture(); }) << u"Bitmap @1:0"_s
                                  << u"Bitmap @1:0"_s;
    QTest::newRow("replace picture") << EditStep({0, 0}, F::Bitmap, LoadedPicture())
                                     << OnCard(0, 0, [](TCard &c) { c.Bitmap = LoadedPicture(); }) << u"Bitmap @0:0"_s
                                     << u"Bitmap @0:0"_s;
    QTest::newRow("clear picture") << EditStep({0, 1}, F::Bitmap, TBitmap())
                                   << OnCard(0, 1, [](TCard &c) { c.Bitmap.Clear(); }) << u"Bitmap @0:1"_s
                                   << u"Bitmap @0:1"_s;
    // The pictures belong to the set itself, so the report names no kind or card to select. One
    // picture is replaced and the other cleared in a single step.
    QTest::newRow("set pictures") << PushStep<TManagerPicturesCommand>(LoadedPicture(), TBitmap())
                                  << Direct([](TCardManager &m) {
                                         m.BackBitmap = LoadedPicture();
                                         m.MaskBitmap.Clear();
                                     })
                                  << u"SetPictures @-:-"_s << u"SetPictures @-:-"_s;
}

void TestUndo::eachStepIsDoneUndoneAndRedone()
{
    QFETCH(Step, step);
    QFETCH(Direct, direct);
    QFETCH(QString, done);
    QFETCH(QString, undone);

    // Two sets start out equal: one is changed through the history, the other directly through the
    // model. The second gives the bytes expected after the step.
    TCardManager m, expected;
    FillRichSet(m);
    FillRichSet(expected);
    direct(expected);
    const QByteArray before = Saved(m), after = Saved(expected);
    // A row whose change does not show in the saved bytes would pass every comparison below
    // without proving anything.
    QVERIFY(after != before);

    TSetHistory h(m);
    Reports reports(h);
    QVERIFY(step(h));
    QCOMPARE(Saved(m), after);
    QCOMPARE(reports.last.Cause, TSetChange::TCause::Do);
    QCOMPARE(Describe(reports.last), done);
    QVERIFY(h.CanUndo() && !h.CanRedo());

    // The second round shows that an undo and a redo leave the step fit for use again, with the
    // cards and pictures it holds still complete.
    for (int round = 0; round < 2; ++round) {
        h.Undo();
        QCOMPARE(Saved(m), before);
        QCOMPARE(reports.last.Cause, TSetChange::TCause::Undo);
        QCOMPARE(Describe(reports.last), undone);
        // The history holds this one step only, so a single undo must empty the undo side and fill
        // the redo side.
        QVERIFY(!h.CanUndo() && h.CanRedo());
        QVERIFY(Consistent(m));

        h.Redo();
        QCOMPARE(Saved(m), after);
        QCOMPARE(reports.last.Cause, TSetChange::TCause::Redo);
        QCOMPARE(Describe(reports.last), done);
        QVERIFY(Consistent(m));
    }
    // One report for the push and two for each of the two rounds: 1 + 2 * 2 = 5. A step that
    // reported twice, or not at all, would show here.
    QCOMPARE(reports.count, 5);
}

void TestUndo::stepsThatChangeNothingAreNoSteps_data()
{
    QTest::addColumn<Step>("step");
    using F = TSetField;
    QTest::newRow("the same ability") << EditStep({0, 0}, F::AddRes, int32_t(1500));
    QTest::newRow("the same attribute byte") << EditStep({0, 0}, F::Sage, uint8_t(7));
    QTest::newRow("the same message") << EditStep({0, 0}, F::Msg, AnsiString("one\ntwo"));
    QTest::newRow("clear an empty picture") << EditStep({0, 2}, F::Bitmap, TBitmap());
    // The picture is made anew with the same size and colour, so it counts as unchanged only if
    // the contents are compared and not the pixel memory.
    QTest::newRow("load the picture shown again") << EditStep({0, 0}, F::Bitmap, Picture(3, 3, qRgb(10, 20, 30)));
    QTest::newRow("set pictures unchanged")
        << PushStep<TManagerPicturesCommand>(Picture(5, 3, qRgb(200, 0, 0)), Picture(2, 2, qRgb(0, 0, 200)));
    QTest::newRow("move card to its place") << MoveStep(0, 1, 1);
    QTest::newRow("move kind to its place") << PushStep<TMoveHolderCommand>(1, 1);
    // Card 2 is the last of three, so the end worked out for it is 3 - 1 = 2, the place it already
    // has.
    QTest::newRow("move last card onto its own kind") << MoveToKindStep(TSetPlace{0, 2}, 0);
}

void TestUndo::stepsThatChangeNothingAreNoSteps()
{
    QFETCH(Step, step);
    TCardManager m;
    FillRichSet(m);
    TSetHistory h(m);
    Reports reports(h);
    // Push must say no, and the checks below make sure that it also left no entry in the history
    // and sent no report.
    QVERIFY(!step(h));
    QCOMPARE(Saved(m), RichSetBytes());
    QCOMPARE(h.Count(), 0);
    QCOMPARE(reports.count, 0);
}

void TestUndo::stepsTheSetCannotTakeChangeNothing_data()
{
    QTest::addColumn<Step>("step");
    QTest::addColumn<QString>("message");
    using F = TSetField;
    // The placeholder takes the index that is out of range. Where a step names both a kind and a
    // card, the number shows which of them was refused.
    const QString list = u"リストのインデックスが範囲を超えています (%1)"_s;
    QTest::newRow("edit past the last card") << EditStep({0, 3}, F::Serious, int32_t(1)) << list.arg(3);
    QTest::newRow("rename past the last kind") << EditStep({3, -1}, F::HolderName, AnsiString("x")) << list.arg(3);
    QTest::newRow("add card to no kind") << PushStep<TAddCardCommand>(-1) << list.arg(-1);
    QTest::newRow("delete past the last card") << DeleteStep(TSetPlace{1, 1}) << list.arg(1);
    QTest::newRow("delete past the last kind") << PushStep<TDeleteHolderCommand>(3) << list.arg(3);
    // A kind of three cards has the target places 0 to 2, because the card is taken out before it
    // is put back. The 3 is already one too far.
    QTest::newRow("move card past the end") << MoveStep(0, 0, 3) << list.arg(3);
    QTest::newRow("move kind from past the end") << PushStep<TMoveHolderCommand>(5, 0) << list.arg(5);
    QTest::newRow("move card onto no kind")
        << PushStep<TCardsCommand>(u"カードの移動"_s, TSetPlace{0, 0}, TSetPlace{3, 0}) << list.arg(3);
    QTest::newRow("duplicate a card of no kind") << DuplicateStep(TSetPlace{4, 0}) << list.arg(4);
    // The copied card exists, so making the copy succeeds and the error must come from the push
    // with its missing target kind 4.
    QTest::newRow("paste a card into no kind") << PasteStep({{0, 0}}, TSetPlace{4, 0}, TSetPlace{0, 0}) << list.arg(4);
    // Only the beginning of the message is given, since the test compares with startsWith. What
    // follows the file name may change without breaking the row.
    QTest::newRow("negative AddRes") << EditStep({1, 0}, F::AddRes, int32_t(-5))
                                     << u"TCard::SetAddRes ... ０以上でなければいけません (card.cpp, "_s;
    QTest::newRow("a value of another type")
        << EditStep({0, 0}, F::Msg, int32_t(1)) << u"TEditFieldCommand ... 項目と値の型が違います"_s;
}

// The error is the one the set raises for the same mistake, and the set and the history stay
// as they were.
void TestUndo::stepsTheSetCannotTakeChangeNothing()
{
    QFETCH(Step, step);
    QFETCH(QString, message);
    TCardManager m;
    FillRichSet(m);
    TSetHistory h(m);
    Reports reports(h);
    const QByteArray before = Saved(m);
    try {
        step(h);
        // Reached only when the step raised nothing. QFAIL records the failure and returns from
        // the test, so the checks after the handler do not run.
        QFAIL("no error");
    } catch (const EKarteloError &error) {
        QVERIFY2(error.Message().startsWith(message), qPrintable(error.Message()));
    }
    QCOMPARE(Saved(m), before);
    QCOMPARE(h.Count(), 0);
    QCOMPARE(reports.count, 0);
    // After the refused step the history must still work: B0 starts with Dqn 5, so setting 1 is a
    // real step, and undoing it leads back to the starting bytes.
    QVERIFY(Edit(h, {1, 0}, TSetField::Dqn, int32_t(1)));
    h.Undo();
    QCOMPARE(Saved(m), RichSetBytes());
}

void TestUndo::typingMerges_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<int>("count");
    using F = TSetField;
    // Each call hands over the whole text as it stands after a key, as a memo would, and always
    // for a card of kind 0.
    const auto msg = [](TSetHistory &h, qsizetype c, const char *text) { Edit(h, {0, c}, F::Msg, AnsiString(text)); };

    QTest::newRow("keystrokes in the memo") << Steps([=](TSetHistory &h) {
        msg(h, 0, "a");
        msg(h, 0, "ab");
        msg(h, 0, "abc");
    }) << 1;
    QTest::newRow("steps of a spin edit") << Steps([](TSetHistory &h) {
        for (int32_t v = 1; v <= 5; ++v)
            Edit(h, {1, 0}, F::Serious, v);
    }) << 1;
    // The two message edits are kept apart by the step between them. Merging looks only at the
    // latest step, not further back.
    QTest::newRow("another field between") << Steps([=](TSetHistory &h) {
        msg(h, 0, "a");
        Edit(h, {0, 0}, F::Serious, int32_t(1));
        msg(h, 0, "ab");
    }) << 3;
    QTest::newRow("another card") << Steps([=](TSetHistory &h) {
        msg(h, 0, "a");
        msg(h, 1, "a");
    }) << 2;
    QTest::newRow("merge closed") << Steps([=](TSetHistory &h) {
        msg(h, 0, "a");
        h.CloseMerge();
        msg(h, 0, "ab");
    }) << 2;
    // The undo takes back Serious and leaves "a" as the latest step. Typing "ab" then drops the
    // undone step and adds a new one instead of growing "a", which makes two.
    QTest::newRow("an undo closes it") << Steps([=](TSetHistory &h) {
        msg(h, 0, "a");
        Edit(h, {0, 0}, F::Serious, int32_t(1));
        h.Undo();
        msg(h, 0, "ab");
    }) << 2;
    // B0 starts with Dqn 5. The second edit merges with the first into a change from 5 to 5, which
    // is no change, so the step is taken out of the history altogether.
    QTest::newRow("typed back to the start") << Steps([](TSetHistory &h) {
        Edit(h, {1, 0}, F::Dqn, int32_t(50));
        Edit(h, {1, 0}, F::Dqn, int32_t(5));
    }) << 0;
    // Each of the six edits differs from the value before it, the attribute going from 7 to 0 to
    // 1, so none is dropped as unchanged and each one counts.
    QTest::newRow("names, attributes and pictures do not merge") << Steps([](TSetHistory &h) {
        Edit(h, {0, 0}, F::CardName, AnsiString("x"));
        Edit(h, {0, 0}, F::CardName, AnsiString("xy"));
        Edit(h, {0, 0}, F::Sage, uint8_t(0));
        Edit(h, {0, 0}, F::Sage, uint8_t(1));
        Edit(h, {0, 0}, F::Bitmap, TBitmap());
        Edit(h, {0, 0}, F::Bitmap, LoadedPicture());
    }) << 6;
}

void TestUndo::typingMerges()
{
    QFETCH(Steps, steps);
    QFETCH(int, count);
    TCardManager m;
    FillRichSet(m);
    TSetHistory h(m);
    steps(h);
    QCOMPARE(h.Count(), count);
    // An index equal to the count means that nothing is left to redo, so the undo loop below
    // passes through every step.
    QCOMPARE(h.Index(), count);
    const QByteArray typed = Saved(m);
    while (h.CanUndo())
        h.Undo();
    // A merged step must remember the value from before its first edit. Had it kept a later one,
    // the set would stop short of its start here.
    QCOMPARE(Saved(m), RichSetBytes());
    while (h.CanRedo())
        h.Redo();
    QCOMPARE(Saved(m), typed);
}

// The card an undo or redo shows is shown as stored: no step is made while the history
// reports them, so undoing every step ends exactly at the set as it began and the steps to
// redo stay.
void TestUndo::nothingIsWrittenWhileAnUndoIsReported()
{
    TCardManager m, expected;
    FillRichSet(m);
    FillRichSet(expected);
    expected.Items(0)->Items(0)->SetMsg("m");
    TSetHistory h(m);
    QList<bool> written;
    // The callback acts as a window would whose controls write back while they are being filled.
    // Reports of a fresh step are left out, so the one edit below is the only step made.
    h.OnChange = [&](const TSetChange &change) {
        if (change.Cause != TSetChange::TCause::Do)
            written << Edit(h, change.Select, TSetField::Aori, int32_t(1));
    };
    QVERIFY(Edit(h, {0, 0}, TSetField::Msg, AnsiString("m")));
    h.Undo();
    QCOMPARE(Saved(m), RichSetBytes());
    // Had the write during the undo been taken as a new step, it would have thrown away the step
    // to redo.
    QVERIFY(h.CanRedo());
    h.Redo();
    QCOMPARE(Saved(m), Saved(expected));
    // One refusal for the undo and one for the redo, which also proves that the callback ran both
    // times.
    QCOMPARE(written, (QList<bool>{false, false}));
}

void TestUndo::aFreshHistoryForgetsEverything()
{
    TCardManager m;
    FillRichSet(m);
    TSetHistory h(m);
    QVERIFY(h.Push<TDeleteHolderCommand>(0));
    // Kind 0 is now the one that was second, since the first has been deleted. The undo that
    // follows leaves one step on each side, so clearing is tested with both an undo and a redo
    // waiting.
    QVERIFY(h.Push<TAddCardCommand>(0));
    h.Undo();
    const QByteArray now = Saved(m);
    h.Clear();
    QVERIFY(!h.CanUndo() && !h.CanRedo());
    // The deleted kind had pictures that only the history still held. Clearing must let go of them
    // too.
    QCOMPARE(h.HeldPictures().Count(), 0);
    // With nothing to undo or redo both calls must simply do nothing, which the bytes below
    // confirm.
    h.Undo();
    h.Redo();
    QCOMPARE(Saved(m), now);
    // The history starts over from the set as it is now, so undoing this edit leads back to that
    // state and not to the rich set.
    QVERIFY(Edit(h, {0, 0}, TSetField::Aori, int32_t(2)));
    h.Undo();
    QCOMPARE(Saved(m), now);
}

namespace {

// Makes random steps, undos and redos on the rich set, checking after each undo
// and redo that the set is byte for byte what it was at that point of the history, and after
// each report that it names places that exist.
class RandomWalk
{
public:
    // The seed alone decides the random choices, so a row that fails can be run again with the
    // same steps.
    RandomWalk(TSetHistory &h, quint32 seed) : h_(h), m_(h.Manager()), rng_(seed)
    {
        // The callback points to this object. The walk is a temporary in the test table, so the
        // test takes the callback off before it goes on with the history.
        h_.OnChange = [this](const TSetChange &change) { CheckReport(change); };
        // The first entry is the state at index 0, so the walk has to begin with an empty history.
        // From then on states_ is indexed by the history's own index.
        states_.push_back(Saved(m_));
        for (QRgb colour : {qRgb(1, 2, 3), qRgb(4, 5, 6), qRgb(7, 8, 9)})
            pictureFiles_ << Picture(6, 5, colour).ToBytes();
    }

    // Ends with an undo and a redo.
    void Run(int steps)
    {
        // A failed check inside a helper returns from that helper only. Asking for the test's
        // state here ends the walk at the first failure instead of piling up others.
        for (int i = 0; i < steps && !QTest::currentTestFailed(); ++i) {
            OneStep();
            QVERIFY(Consistent(m_));
        }
        if (h_.CanUndo()) {
            Undo();
            Redo();
        }
    }

private:
    // An empty range gives -1, which callers read as none, because the generator needs a bound
    // above 0.
    qsizetype Pick(qsizetype count) { return count > 0 ? qsizetype(rng_.bounded(int(count))) : -1; }
    qsizetype AnyKind() { return Pick(m_.Count()); }
    TSetPlace AnyCard()
    {
        // Kinds without cards are left out first, so a card is found whenever the set has one.
        // With no cards at all the place returned has a negative holder, which OneStep checks for.
        QList<qsizetype> kinds;
        for (qsizetype k = 0; k < m_.Count(); ++k)
            if (m_.Items(k)->Count() > 0)
                kinds << k;
        if (kinds.isEmpty())
            return {};
        const qsizetype k = kinds[Pick(kinds.size())];
        return {k, Pick(m_.Items(k)->Count())};
    }
    TBitmap AnyPicture()
    {
        // One time in four there is no picture. Otherwise a file is decoded afresh, so the same
        // picture comes back with new pixels, as when a user loads it again.
        const int which = rng_.bounded(4);
        return which == 3 ? TBitmap() : TBitmap::FromFileBytes(pictureFiles_[which]);
    }

    void OneStep()
    {
        using F = TSetField;
        const TSetPlace card = AnyCard();
        const qsizetype kind = AnyKind();
        // Numbers 0 to 17 change the set or close a merge, 18 to 21 undo and 22 to 25 redo. From 2
        // on, a number below 18 whose condition fails drops through the chain to the undo branch:
        // with no card in the set, 2 becomes an undo.
        const int op = rng_.bounded(26);
        if (op == 0 || op == 1) {
            const F fields[] = {F::AddRes, F::Serious, F::Arashi, F::Dqn, F::Aori, F::Matari};
            const F field = fields[rng_.bounded(6)];
            // AddRes runs from 0 to 1999 because a negative value raises an error. The other
            // abilities run from -2000 to 1999.
            const int32_t value = field == F::AddRes ? rng_.bounded(2000) : rng_.bounded(4000) - 2000;
            if (card.Holder >= 0)
                Pushed(Edit(h_, card, field, value));
        } else if (op == 2 && card.Holder >= 0) {
            const F fields[] = {F::Sage, F::Trip, F::Kotehan};
            Pushed(Edit(h_, card, fields[rng_.bounded(3)], uint8_t(rng_.bounded(3))));
        } else if (op == 3 && card.Holder >= 0) {
            AnsiString text = CardAt(m_, card).Msg;
            // One to three keys, each edit adding one letter to the text before it. Such edits can
            // merge, so the index may stand still while the set changes.
            for (int keys = 1 + rng_.bounded(3); keys > 0; --keys) {
                text += char('a' + rng_.bounded(26));
                Pushed(Edit(h_, card, F::Msg, text));
            }
        } else if (op == 4 && card.Holder >= 0) {
            Pushed(Edit(h_, card, F::CardName, AnsiString(1, char('A' + rng_.bounded(26)))));
        } else if (op == 5 && kind >= 0) {
            Pushed(Edit(h_, {kind, -1}, F::HolderName, AnsiString(1, char('a' + rng_.bounded(26)))));
        } else if (op == 6 && m_.Count() < 6) {
            // At most six kinds, which keeps the set small enough for moves and deletions to meet
            // the same kinds often.
            Pushed(h_.Push<TAddHolderCommand>());
        } else if (op == 7 && kind >= 0) {
            Pushed(h_.Push<TAddCardCommand>(kind));
        } else if (op == 8 && card.Holder >= 0) {
            Pushed(DeleteCard(h_, card));
        } else if (op == 9 && kind >= 0 && rng_.bounded(3) == 0) {
            // Two times out of three the deletion is passed over and an undo made instead, so the
            // set does not run empty too quickly.
            Pushed(h_.Push<TDeleteHolderCommand>(kind));
        } else if (op == 10 && card.Holder >= 0) {
            Pushed(MoveCard(h_, card.Holder, card.Card, Pick(m_.Items(card.Holder)->Count())));
        } else if (op == 11 && kind >= 0) {
            Pushed(h_.Push<TMoveHolderCommand>(kind, AnyKind()));
        } else if (op == 12 && card.Holder >= 0) {
            Pushed(MoveCardToKind(h_, card, AnyKind()));
        } else if (op == 13 && card.Holder >= 0) {
            Pushed(DuplicateCard(h_, card));
        } else if (op == 14 && card.Holder >= 0) {
            Pushed(Edit(h_, card, F::Bitmap, AnyPicture()));
        } else if (op == 15) {
            Pushed(h_.Push<TManagerPicturesCommand>(AnyPicture(), AnyPicture()));
        } else if (op == 16 && card.Holder >= 0) {
            // Half of these delete the selection and the others move it. A card was found, so
            // there is at least one kind and AnyKind cannot give the -1 that stands for deletion.
            Pushed(MoveSelection(card, rng_.bounded(2) == 0 ? -1 : AnyKind()));
        } else if (op == 17) {
            h_.CloseMerge();
        } else if (op < 22) {
            for (int n = 1 + rng_.bounded(4); n > 0 && h_.CanUndo(); --n)
                Undo();
        } else {
            for (int n = 1 + rng_.bounded(4); n > 0 && h_.CanRedo(); --n)
                Redo();
        }
    }

    // Some of the cards of the card's kind, the card among them and current, deleted (to the
    // kind -1) or moved to the end of a kind, as a selection is; one card alone at times.
    bool MoveSelection(const TSetPlace &card, qsizetype kind)
    {
        // The loop runs upwards, so the chosen indices are in rising order, and the current card
        // is always among them.
        TSetPlace from{card.Holder, card.Card, {}};
        for (qsizetype c = 0; c < m_.Items(card.Holder)->Count(); ++c)
            if (c == card.Card || rng_.bounded(2) == 0)
                from.Cards.push_back(c);
        if (kind < 0)
            return DeleteCard(h_, from);
        const qsizetype moving = qsizetype(from.Cards.size());
        // Cards moved within their own kind leave it first: of five cards with two moving, three
        // stay, so the two land at 3 and 4. In another kind they follow all of its cards.
        const qsizetype first = m_.Items(kind)->Count() - (kind == card.Holder ? moving : 0);
        TSetPlace to{kind, -1, {}};
        for (qsizetype i = 0; i < moving; ++i) {
            to.Cards.push_back(first + i);
            // The current card stays current at its new place. With cards 1 and 3 moving to 3 and
            // 4 and card 3 current, the new current index is 4.
            if (from.Cards[size_t(i)] == card.Card)
                to.Card = first + i;
        }
        return h_.Push<TCardsCommand>(u"カードの移動"_s, from, to);
    }

    // After a step: the states beyond it are gone, and the state at its index is the set now.
    void Pushed(bool pushed)
    {
        if (!pushed)
            return;
        // Handles three cases at once. A new step adds a state, a merged edit overwrites the state
        // at the same index, and a step after undos cuts off the rest: with six states and the
        // index back at 2, a new step moves it to 3 and leaves four states.
        states_.resize(h_.Index() + 1);
        states_.back() = Saved(m_);
    }
    void Undo()
    {
        h_.Undo();
        // The history has already moved its index when the state is looked up, so the entry
        // compared is the one the undo should have led to.
        QCOMPARE(Saved(m_), states_[h_.Index()]);
    }
    void Redo()
    {
        h_.Redo();
        QCOMPARE(Saved(m_), states_[h_.Index()]);
    }
    // A kind's step selects that kind alone; a card's step a card, unless its kind holds none.
    void CheckReport(const TSetChange &change)
    {
        using R = TSetChange::TRows;
        // The set's own pictures select neither a kind nor a card, so there is no place to check.
        if (change.Field == TSetField::SetPictures)
            return;
        const TSetPlace &at = change.Select;
        // The report comes when the change is already made, so the place must exist in the set as
        // it is now. No kind may be named only when the set has none left.
        QVERIFY(at.Holder < m_.Count() && (at.Holder >= 0 || m_.Count() == 0));
        if (at.Holder < 0)
            return;
        const qsizetype cards = m_.Items(at.Holder)->Count();
        const bool kind = change.Field == TSetField::HolderName || change.Rows == R::HolderInserted
            || change.Rows == R::HolderRemoved || change.Rows == R::HolderMoved;
        // The check works both ways: a card index must be missing for a kind's step or an empty
        // kind, and must be present otherwise.
        QCOMPARE(at.Card < 0, kind || cards == 0);
        QVERIFY(at.Card < cards);
    }

    TSetHistory &h_;
    TCardManager &m_;
    QRandomGenerator rng_;
    QList<QByteArray> pictureFiles_;
    std::vector<QByteArray> states_; // the saved set at each index of the history
};

} // namespace

void TestUndo::longSequencesUndoneToTheStart_data()
{
    QTest::addColumn<Steps>("steps");
    // The second deletion of kind 0 takes the kind that moved up into its place. Undoing has to
    // restore the kinds in reverse order before the single card can return to its old one.
    QTest::newRow("a card, then its kind") << Steps([](TSetHistory &h) {
        DeleteCard(h, TSetPlace{0, 1});
        h.Push<TDeleteHolderCommand>(0);
        h.Push<TDeleteHolderCommand>(0);
    });
    // The card is deleted along with a kind it was not in at the start. The undo must bring back
    // that kind with the card in it, move the kind back to index 2, and only then return the card.
    QTest::newRow("a card moved away, then the kind it went to deleted") << Steps([](TSetHistory &h) {
        MoveCardToKind(h, TSetPlace{0, 0}, 2);
        h.Push<TMoveHolderCommand>(2, 0);
        h.Push<TDeleteHolderCommand>(0);
        h.Push<TAddHolderCommand>();
    });
    // The copy starts with the same picture as its original, so clearing it must leave the
    // original's alone. Once the original is deleted the copy has index 0, which is what the last
    // move names.
    QTest::newRow("a copy edited, the original deleted") << Steps([](TSetHistory &h) {
        DuplicateCard(h, TSetPlace{0, 0});
        Edit(h, {0, 1}, TSetField::Bitmap, TBitmap());
        Edit(h, {0, 1}, TSetField::Msg, AnsiString("copy"));
        DeleteCard(h, TSetPlace{0, 0});
        MoveCard(h, 0, 0, 1);
    });
    // Both undone steps are dropped by the next deletion, so the history ends with two steps and
    // must still lead back to the start.
    QTest::newRow("undone in the middle, then other steps") << Steps([](TSetHistory &h) {
        h.Push<TAddCardCommand>(2);
        Edit(h, {2, 0}, TSetField::AddRes, int32_t(3));
        h.Undo();
        h.Undo();
        DeleteCard(h, TSetPlace{0, 2});
        h.Push<TManagerPicturesCommand>(TBitmap(), LoadedPicture());
    });
    // The seed is captured by value since the walk runs long after the loop has ended. Each row is
    // one walk of 400 random operations.
    for (quint32 seed = 1; seed <= 6; ++seed)
        QTest::addRow("random walk %u", seed) << Steps([seed](TSetHistory &h) { RandomWalk(h, seed).Run(400); });
}

void TestUndo::longSequencesUndoneToTheStart()
{
    QFETCH(Steps, steps);
    TCardManager m;
    FillRichSet(m);
    TSetHistory h(m);
    steps(h);
    // Checks that fail within the steps leave only their own function, so the test has to stop
    // here by itself.
    if (QTest::currentTestFailed())
        return;
    // The random walk that set the callback no longer exists, and the undos below would call into
    // it.
    h.OnChange = nullptr;
    QVERIFY(h.Count() > 0);
    // A walk may end with undone steps still waiting. Redoing everything then goes past the state
    // seen here, so that state is compared only when there was nothing left to redo.
    const bool atTheEnd = h.Index() == h.Count();
    const QByteArray end = Saved(m);
    while (h.CanUndo())
        h.Undo();
    QCOMPARE(Saved(m), RichSetBytes());
    QVERIFY(Consistent(m));
    while (h.CanRedo())
        h.Redo();
    const QByteArray last = Saved(m);
    if (atTheEnd)
        QCOMPARE(last, end);
    // A second pass down and up shows that the steps are still whole after being undone and redone
    // once.
    while (h.CanUndo())
        h.Undo();
    QCOMPARE(Saved(m), RichSetBytes());
    while (h.CanRedo())
        h.Redo();
    QCOMPARE(Saved(m), last);
}

// Loading a picture makes new pixels each time, even from the same file. The history keeps
// each picture that is really different once: its bytes, not one copy per load.
void TestUndo::picturesAreHeldOnceHoweverOftenLoaded_data()
{
    QTest::addColumn<int>("different");
    QTest::newRow("one picture") << 1;
    QTest::newRow("three pictures in turn") << 3;
}

void TestUndo::picturesAreHeldOnceHoweverOftenLoaded()
{
    QFETCH(int, different);
    // 592 x 592 at 24 bits: 1,051,392 bytes of pixels.
    QList<QByteArray> files;
    // Only the red part changes with the index, which is enough to make the pictures different
    // while their sizes stay equal.
    for (int i = 0; i < different; ++i)
        files << Picture(592, 592, qRgb(i, 100, 200)).ToBytes();
    // The size is taken from a decoded picture by the same function that measures the held ones,
    // so the limit below does not depend on how the pixels are laid out.
    const qint64 pictureBytes = TPictureSet::BytesOf(*TBitmap::FromFileBytes(files[0]).Data());
    QVERIFY(pictureBytes > 1'000'000);

    TCardManager m;
    FillRichSet(m);
    TSetHistory h(m);
    // B0 starts without a picture. Each round loads one and clears it again, so both edits are
    // real changes, and as picture edits do not merge the loop makes 2000 steps.
    for (int i = 0; i < 1000; ++i) {
        QVERIFY(Edit(h, {1, 0}, TSetField::Bitmap, TBitmap::FromFileBytes(files[i % different])));
        QVERIFY(Edit(h, {1, 0}, TSetField::Bitmap, TBitmap()));
    }
    QVERIFY(DuplicateCard(h, TSetPlace{0, 0}));
    h.Undo(); // the copy, held out of the set, shares the picture of the card it copies
    const TPictureSet held = h.HeldPictures();
    // The 2000 picture edits and the duplication. An undone step still counts, because it can be
    // redone.
    QCOMPARE(h.Count(), 2001);
    // The loaded pictures once each, and one more for the card copy that the undone step keeps.
    QCOMPARE(held.Count(), different + 1);
    // One copy for each load would come to about 1000 times the size of a picture. The limit
    // allows each different picture once, plus the small one of the copied card.
    QVERIFY2(held.Bytes() <= different * pictureBytes + TPictureSet::BytesOf(*m.Items(0)->Items(0)->Bitmap.Data()),
             qPrintable(QString::number(held.Bytes())));
}

// The tests need no window or widget, so the program runs with a core application and no display.
QTEST_GUILESS_MAIN(TestUndo)
#include "tst_undo.moc"
