/*
 * Checks the in-memory card set: a manager owns a list of kinds, each kind owns a list of cards,
 * and both lists follow the same rules for indexes, moving and freeing. Most tests build a small
 * set with AddKind, change it through the model, then compare the order through Names or the whole
 * contents through Saved. The counter g_cardsFreed is shared by the whole program, so a test sets
 * it to zero after building its set and before the operation it measures. The last tests cover
 * copying between cards, loading without preview pixels, and text conversion through code page
 * 932.
 */
#include "cardmanager.h"
#include "errors.h"
#include "stream.h"
#include "text.h"

#include <QRegularExpression>
#include <QtTest>

#include <tuple>

using namespace Qt::Literals::StringLiterals;

using namespace kartelo;

namespace {

TBitmap SolidPicture(int w, int h, QRgb colour)
{
    // A QImage of a given size starts with undefined pixels, so it has to be filled before it is
    // converted, or two pictures of the same colour could differ.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return TBitmap::FromImage(image);
}

// A card that counts its destruction, to show who frees it.
int g_cardsFreed = 0;
struct CountedCard : TCard
{
    using TCard::TCard;
    // The override compiles only because TCard's destructor is virtual, so a card deleted through
    // a TCard pointer is counted too. Cards made as plain TCard are not counted.
    ~CountedCard() override { ++g_cardsFreed; }
};

// A kind named `name` with one counted card per letter of `cards`, each named by its letter.
TCardHolder *AddKind(TCardManager &m, const char *name, const char *cards)
{
    // The constructor adds the kind to the manager's list, and the manager frees it, so there is
    // no delete here. The returned pointer is valid only until the kind is deleted or the manager
    // goes away.
    auto *kind = new TCardHolder(&m);
    kind->SetName(name);
    // An empty string gives a kind without cards. AnsiString(1, *c) is a string of one character,
    // so "xy" makes two cards named "x" and "y".
    for (const char *c = cards; *c; ++c)
        (new CountedCard(kind))->SetName(AnsiString(1, *c));
    return kind;
}

// The names of the list's items, joined: "ABC".
template <typename List>
QByteArray Names(const List &list)
{
    // Works for a manager and for a kind alike, since both offer Count() and Items(i), and their
    // items have a Name. The names are joined without a separator, so the result is clear only
    // while each name is one letter.
    QByteArray names;
    for (qsizetype i = 0; i < list.Count(); ++i)
        names += QByteArray::fromStdString(list.Items(i)->Name);
    return names;
}

// The whole set as the bytes a file would hold. Equal bytes before and after a refused operation
// show that no stored value and no position in the lists has changed.
QByteArray Saved(const TCardManager &m)
{
    TMemoryStream s;
    m.SaveToStream(s);
    return s.Bytes();
}

} // namespace

// Qt Test runs each private slot as a test of its own. A slot whose name ends in _data fills the
// table for the slot with the same name, which then runs once per row and reads its columns with
// QFETCH.
class TestCardModel : public QObject
{
    Q_OBJECT
private slots:
    void newObjectsHaveTheirDefaults()
    {
        TCardManager m;
        QCOMPARE(m.Count(), 0);
        QVERIFY(m.BackBitmap.Empty());
        QVERIFY(m.MaskBitmap.Empty());

        // The first kind stays empty on purpose: its count of 0 further down shows that new cards
        // join only the kind they were given.
        auto *first = new TCardHolder(&m);
        auto *kind = new TCardHolder(&m);
        QCOMPARE(m.Count(), 2);
        QCOMPARE(m.Items(1), kind);
        QCOMPARE(kind->Manager, &m);
        QCOMPARE(kind->Name, ToAnsi(u"新規種類"_s));
        QCOMPARE(kind->Count(), 0);

        new TCard(kind);
        auto *card = new TCard(kind);
        QCOMPARE(kind->Count(), 2);
        QCOMPARE(kind->Items(1), card);
        QCOMPARE(first->Count(), 0);
        QCOMPARE(card->Holder, kind);
        QCOMPARE(card->Name, ToAnsi(u"新規カード"_s));
        for (int32_t v : {card->AddRes, card->Serious, card->Arashi, card->Dqn, card->Matari, card->Aori})
            QCOMPARE(v, 0);
        // The expected value is cast because QCOMPARE wants both sides to have the same type, and
        // a plain 0 is an int.
        for (uint8_t v : {card->Sage, card->Trip, card->Kotehan})
            QCOMPARE(v, uint8_t(0));
        QVERIFY(card->Msg.empty());
        QVERIFY(card->Bitmap.Empty());
        QCOMPARE(card->Preview.Width(), 120);
        QCOMPARE(card->Preview.Height(), 170);
        QVERIFY(!card->Preview.Allocated()); // pixels come with the first render
    }

    void listIndexOutsideTheListIsAnError_data()
    {
        QTest::addColumn<int>("index");
        // The list holds two kinds, with indexes 0 and 1, so 2 is the first index past the end.
        QTest::newRow("count") << 2;
        QTest::newRow("negative") << -1;
    }
    void listIndexOutsideTheListIsAnError()
    {
        QFETCH(int, index);
        TCardManager m;
        new TCardHolder(&m);
        new TCardHolder(&m);
        try {
            m.Items(index);
            // Reached only when Items returned normally, so a missing exception fails the test
            // instead of passing unnoticed.
            QFAIL("no list error");
        } catch (const EListError &e) {
            QCOMPARE(e.Message(), u"リストのインデックスが範囲を超えています (%1)"_s.arg(index));
        }
    }

    void deleteFreesTheItemAndClosesTheGap_data()
    {
        QTest::addColumn<QByteArray>("cards");
        QTest::addColumn<int>("index");
        QTest::addColumn<QByteArray>("left");
        QTest::newRow("first") << QByteArray("ABCD") << 0 << QByteArray("BCD");
        QTest::newRow("middle") << QByteArray("ABCD") << 2 << QByteArray("ABD");
        QTest::newRow("last") << QByteArray("ABCD") << 3 << QByteArray("ABC");
        QTest::newRow("only") << QByteArray("A") << 0 << QByteArray("");
    }
    void deleteFreesTheItemAndClosesTheGap()
    {
        QFETCH(QByteArray, cards);
        QFETCH(int, index);
        QFETCH(QByteArray, left);
        TCardManager m;
        TCardHolder *kind = AddKind(m, "K", cards.constData());
        // Taken before the deletion, as the card that must move up into the gap. For index 2 of
        // "ABCD" it is D, which is then found at index 2; for the last card there is none and the
        // check is skipped.
        TCard *next = index + 1 < kind->Count() ? kind->Items(index + 1) : nullptr;
        g_cardsFreed = 0;
        kind->Delete(index);
        QCOMPARE(g_cardsFreed, 1);
        QCOMPARE(Names(*kind), left);
        if (next)
            QCOMPARE(kind->Items(index), next);
    }

    void deletingAKindFreesItsCards()
    {
        TCardManager m;
        AddKind(m, "A", "xy");
        AddKind(m, "B", "xyz");
        AddKind(m, "C", "");
        g_cardsFreed = 0;
        // Removes kind B and, with it, its three cards. The two cards of kind A must survive, so
        // the count is 3 and not 5.
        m.Delete(1);
        QCOMPARE(g_cardsFreed, 3);
        QCOMPARE(Names(m), QByteArray("AC"));
        QCOMPARE(Names(*m.Items(0)), QByteArray("xy"));
    }

    void moveShiftsTheItemsBetween_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QByteArray>("order");
        // The target is the item's index after the move, not a gap before some item: moving A from
        // 0 to 3 in "ABCD" takes it out, leaving "BCD", and puts it at index 3, giving "BCDA".
        QTest::newRow("first to last") << 0 << 3 << QByteArray("BCDA");
        QTest::newRow("last to first") << 3 << 0 << QByteArray("DABC");
        QTest::newRow("one down") << 1 << 2 << QByteArray("ACBD");
        QTest::newRow("one up") << 2 << 1 << QByteArray("ACBD");
        QTest::newRow("in place") << 2 << 2 << QByteArray("ABCD");
    }
    void moveShiftsTheItemsBetween()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QByteArray, order);
        TCardManager m;
        TCardHolder *kind = AddKind(m, "K", "ABCD");
        // The manager's list becomes K, A, B, C, D, so one row of the table can test both lists.
        // Moving 0 to 3 among the cards is 1 to 4 among the kinds, and the expected names are "K"
        // followed by the same order.
        for (const char *name : {"A", "B", "C", "D"})
            AddKind(m, name, "");
        TCard *moved = kind->Items(from);
        g_cardsFreed = 0;
        kind->Move(from, to);
        QCOMPARE(Names(*kind), order);
        QCOMPARE(kind->Items(to), moved);
        m.Move(from + 1, to + 1); // the kinds, behind the first one
        QCOMPARE(Names(m), "K" + order);
        QCOMPARE(g_cardsFreed, 0);
    }

    // Blocks of items taken out and put in at once keep their order and their objects; a block
    // outside the list changes nothing and raises the list error.
    void blocksTakenOutAndPutIn()
    {
        TCardManager m;
        TCardHolder *kind = AddKind(m, "K", "ABCDEF");
        const TCard *c = kind->Items(2);
        g_cardsFreed = 0;
        // Takes three items starting at index 2, which are C, D and E. Ownership passes to the
        // vector: dropping it without inserting it again would free the cards.
        std::vector<std::unique_ptr<TCard>> block = kind->ExtractRange(2, 3);
        QCOMPARE(Names(*kind), QByteArray("ABF"));
        QCOMPARE(block.size(), size_t(3));
        QCOMPARE(block.front().get(), c);
        kind->InsertAll(0, std::move(block));
        QCOMPARE(Names(*kind), QByteArray("CDEABF"));
        kind->InsertAll(kind->Count(), kind->ExtractRange(0, 1));
        QCOMPARE(Names(*kind), QByteArray("DEABFC"));
        // Empties the kind without freeing anything; the cards live on in the vector until
        // InsertAll hands them back. The counter, still 0 at the end, confirms that none was freed
        // on the way.
        std::vector<std::unique_ptr<TCard>> all = kind->ExtractAll();
        QCOMPARE(kind->Count(), 0);
        QCOMPARE(all.size(), size_t(6));
        kind->InsertAll(0, std::move(all));
        QCOMPARE(Names(*kind), QByteArray("DEABFC"));
        QCOMPARE(g_cardsFreed, 0);
        const QByteArray before = Saved(m);
        // Each tuple is index, count and the number named in the message. The kind holds six
        // cards: 5 with a count of 2 starts inside the list but runs past its end, and reports the
        // start, 5. A negative count is refused as well, and there the count itself is reported,
        // -1.
        for (const auto &[index, count, reported] :
             {std::tuple(-1, 1, -1), std::tuple(5, 2, 5), std::tuple(6, 1, 6), std::tuple(0, -1, -1)}) {
            try {
                kind->ExtractRange(index, count);
                QFAIL("no list error");
            } catch (const EListError &e) {
                QCOMPARE(e.Message(), u"リストのインデックスが範囲を超えています (%1)"_s.arg(reported));
            }
        }
        // Inserting allows one index more than reading does: 6, the count, appends, and 7 is the
        // first refused. The index is checked even when the block is empty.
        for (const int index : {-1, 7}) {
            try {
                kind->InsertAll(index, {});
                QFAIL("no list error");
            } catch (const EListError &e) {
                QCOMPARE(e.Message(), u"リストのインデックスが範囲を超えています (%1)"_s.arg(index));
            }
        }
        QCOMPARE(Saved(m), before);
    }

    // Every operation with an index checks it before it changes anything.
    void badIndexesRaiseTheListError_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("reported");
        for (const char *op : {"Delete", "Move from", "Move to", "Extract", "MoveCard", "InsertCopy"}) {
            QTest::addRow("%s -1", op) << QString::fromLatin1(op) << -1 << -1;
            // The kind holds three cards, so 3 equals the count. It is refused as the target of
            // Move as well, unlike in InsertAll, where the count means the end.
            QTest::addRow("%s count", op) << QString::fromLatin1(op) << 3 << 3;
        }
    }
    void badIndexesRaiseTheListError()
    {
        QFETCH(QString, operation);
        QFETCH(int, index);
        QFETCH(int, reported);
        TCardManager m;
        TCardHolder *kind = AddKind(m, "K", "ABC");
        TCardHolder *other = AddKind(m, "L", "");
        const QByteArray before = Saved(m);
        try {
            // The strings must match the names in the data table. The last branch takes whatever
            // is left, so an operation added to the table without a branch here would run
            // InsertCopy.
            if (operation == u"Delete")
                kind->Delete(index);
            else if (operation == u"Move from")
                kind->Move(index, 0);
            else if (operation == u"Move to")
                kind->Move(0, index);
            else if (operation == u"Extract")
                kind->Extract(index);
            else if (operation == u"MoveCard")
                kind->MoveCard(index, other);
            else
                kind->InsertCopy(index);
            QFAIL("no list error");
        } catch (const EListError &e) {
            QCOMPARE(e.Message(), u"リストのインデックスが範囲を超えています (%1)"_s.arg(reported));
        }
        // The bytes cover both kinds, so for MoveCard this also shows that the target kind
        // received nothing.
        QCOMPARE(Saved(m), before);
    }

    void moveCardGoesToTheEndOfTheTargetWhichOwnsIt()
    {
        TCardManager m;
        TCardHolder *source = AddKind(m, "S", "ABC");
        TCardHolder *target = AddKind(m, "T", "xy");
        TCard *b = source->Items(1);
        source->MoveCard(1, target);
        QCOMPARE(Names(*source), QByteArray("AC"));
        QCOMPARE(Names(*target), QByteArray("xyB"));
        QCOMPARE(target->Items(2), b);
        QCOMPARE(b->Holder, target);
        // Moved within its own kind, a card goes last.
        source->MoveCard(0, source);
        QCOMPARE(Names(*source), QByteArray("CA"));
        QCOMPARE(source->Items(1)->Holder, source);
        // The target frees it now, the source does not.
        g_cardsFreed = 0;
        // At this point S holds C and A, and T holds x, y and B. Deleting S frees two cards; T
        // then moves to index 0, and deleting it frees three more, for a total of 5.
        m.Delete(0);
        QCOMPARE(g_cardsFreed, 2);
        m.Delete(0);
        QCOMPARE(g_cardsFreed, 5);
    }

    void insertCopyPutsAFullCopyRightAfterTheCard()
    {
        TCardManager m;
        TCardHolder *kind = AddKind(m, "K", "ABC");
        TCard *source = kind->Items(1);
        source->SetName("\x83\x4A\x81\x5B\x83\x68"); // bytes kept as they are
        const TBitmap picture = SolidPicture(40, 30, qRgb(9, 8, 7));
        source->Bitmap.Assign(&picture);
        source->SetAddRes(1);
        source->SetSerious(-2);
        source->SetArashi(3);
        source->SetDqn(4);
        source->SetAori(5);
        source->SetMatari(6000);
        source->SetSage(1);
        source->SetTrip(7); // as a file may hold it
        source->SetKotehan(1);
        source->SetMsg("a\r\nb");
        // Gives the source preview pixels, so that the later check for an unallocated preview
        // shows that the copy did not take them over.
        source->RenderPreview();

        // The copy goes in at index 2, right behind its source, and C moves from 2 to 3.
        TCard *copy = kind->InsertCopy(1);
        QCOMPARE(kind->Count(), 4);
        QCOMPARE(kind->Items(1), source);
        QCOMPARE(kind->Items(2), copy);
        QCOMPARE(kind->Items(3)->Name, AnsiString("C"));
        QCOMPARE(copy->Holder, kind);
        // Written out, the copy is the source's record again.
        TMemoryStream a, b;
        source->SaveToStream(a);
        copy->SaveToStream(b);
        QCOMPARE(b.Bytes(), a.Bytes());
        QCOMPARE(copy->Bitmap.Data(), source->Bitmap.Data()); // one set of pixels for both
        QVERIFY(!copy->Preview.Allocated());

        // The two are separate cards from now on.
        copy->SetName("copy");
        copy->SetAddRes(9);
        // The pixels are shared until here, so clearing the source must only let go of its own
        // hold on them; the copy still has to give the full picture.
        source->Bitmap.Clear();
        QCOMPARE(source->Name, AnsiString("\x83\x4A\x81\x5B\x83\x68"));
        QCOMPARE(source->AddRes, 1);
        QCOMPARE(copy->Bitmap.ToBytes(), picture.ToBytes());
    }

    // A set changed by every operation saves exactly as the same set built in its new order.
    void changedSetSavesInItsNewOrder()
    {
        TCardManager changed;
        AddKind(changed, "A", "abc");
        AddKind(changed, "B", "de");
        AddKind(changed, "C", "f");
        changed.Items(0)->Move(0, 2);                    // A: bca
        changed.Items(0)->MoveCard(0, changed.Items(1)); // A: ca, B: deb
        changed.Items(1)->InsertCopy(0);                 // B: ddeb
        changed.Items(1)->Delete(2);                     // B: ddb
        changed.Move(2, 0);                              // C A B
        changed.Delete(1);                               // C B

        // Built directly in the final order, without any of the operations, so traces they leave
        // in the stored data would show up as a difference in the bytes.
        TCardManager expected;
        AddKind(expected, "C", "f");
        AddKind(expected, "B", "ddb");
        QCOMPARE(Saved(changed), Saved(expected));

        TMemoryStream s(Saved(changed));
        TCardManager loaded;
        loaded.LoadFromStream(s);
        QCOMPARE(Names(loaded), QByteArray("CB"));
        QCOMPARE(Names(*loaded.Items(1)), QByteArray("ddb"));
    }

    void setAddResRefusesNegativeValues()
    {
        TCardManager m;
        auto *card = new TCard(new TCardHolder(&m));
        card->SetAddRes(7);
        // Zero is the lowest value accepted, so the limit lies between 0 and -1.
        card->SetAddRes(0);
        QCOMPARE(card->AddRes, 0);
        card->SetAddRes(3);
        try {
            card->SetAddRes(-1);
            QFAIL("no assertion");
        } catch (const EAssertionFailed &e) {
            // The line number in the message is matched as digits only, so edits to card.cpp that
            // shift the assertion do not break the test.
            static const QRegularExpression form(
                u"^TCard::SetAddRes \\.\\.\\. ０以上でなければいけません \\(card\\.cpp, \\d+ 行\\)$"_s);
            QVERIFY2(form.match(e.Message()).hasMatch(), qPrintable(e.Message()));
        }
        // Still 3, which shows that the check comes before the value is stored.
        QCOMPARE(card->AddRes, 3);
        // The other setters take any value.
        card->SetSerious(-5);
        card->SetMatari(5000);
        card->SetSage(5);
        QCOMPARE(card->Serious, -5);
        QCOMPARE(card->Matari, 5000);
        QCOMPARE(card->Sage, uint8_t(5));
    }

    void clearFreesKindsAndKeepsTheSetPictures()
    {
        TCardManager m;
        // The temporary bitmap is destroyed at the end of this statement, so the comparisons below
        // also show that the set's picture does not depend on the object it was assigned from.
        m.BackBitmap.Assign(std::make_unique<TBitmap>(SolidPicture(3, 3, qRgb(1, 2, 3))).get());
        m.MaskBitmap.Assign(std::make_unique<TBitmap>(SolidPicture(2, 2, qRgb(4, 5, 6))).get());
        const QByteArray back = m.BackBitmap.ToBytes(), mask = m.MaskBitmap.ToBytes();
        for (int k = 0; k < 2; ++k) {
            auto *kind = new TCardHolder(&m);
            for (int c = 0; c < 3; ++c)
                new TCard(kind);
        }
        m.Clear();
        QCOMPARE(m.Count(), 0);
        QCOMPARE(m.BackBitmap.ToBytes(), back);
        QCOMPARE(m.MaskBitmap.ToBytes(), mask);
        new TCardHolder(&m); // the set stays usable
        QCOMPARE(m.Count(), 1);
    }

    void assignCopiesEverythingButThePreview()
    {
        TCardManager m;
        auto *kindA = new TCardHolder(&m);
        auto *kindB = new TCardHolder(&m);
        auto *source = new TCard(kindA);
        auto *target = new TCard(kindB);
        source->SetName("abc");
        const TBitmap picture = SolidPicture(4, 4, qRgb(9, 9, 9));
        source->Bitmap.Assign(&picture);
        // The six numbers all differ, so a copy that mixed up two of the fields would be noticed.
        source->SetAddRes(1);
        source->SetSerious(2);
        source->SetArashi(3);
        source->SetDqn(4);
        source->SetAori(5);
        source->SetMatari(6);
        source->SetSage(1);
        source->SetTrip(7);
        source->SetKotehan(1);
        source->SetMsg("a\r\nb");
        source->RenderPreview();
        target->Assign(source);

        QCOMPARE(target->Name, source->Name);
        // Assign copies the Holder pointer along with the values but moves no card between lists.
        // Afterwards the target names kindA as its holder while kindB still lists it, so after an
        // Assign, Holder does not tell which kind's list contains the card.
        QCOMPARE(target->Holder, kindA);
        QCOMPARE(kindB->Count(), 1); // still an item of its own kind only
        QCOMPARE(kindA->Count(), 1);
        QCOMPARE(target->Bitmap.ToBytes(), picture.ToBytes());
        QCOMPARE((std::vector<int32_t>{target->AddRes, target->Serious, target->Arashi, target->Dqn, target->Aori,
                                       target->Matari}),
                 (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
        QCOMPARE(target->Trip, uint8_t(7));
        QCOMPARE(target->Msg, source->Msg);
        QVERIFY(!target->Preview.Allocated());

        // The copy is a copy: emptying the source's picture leaves the target's.
        source->Bitmap.Clear();
        QCOMPARE(target->Bitmap.ToBytes(), picture.ToBytes());
    }

    void assignFromNothingOrAnotherClassIsRefused()
    {
        // A second class derived from TPersistent that is not a card. Its ClassName supplies the
        // name that the error message quotes; a null source is called nil there.
        struct Other : TPersistent
        {
            QString ClassName() const override { return u"TOther"_s; }
        } other;
        TCardManager m;
        auto *card = new TCard(new TCardHolder(&m));
        card->SetName("keep");
        const std::pair<const TPersistent *, QString> cases[] = {
            {nullptr, u"nil を TCard に代入することはできません"_s},
            {&other, u"TOther を TCard に代入することはできません"_s}};
        for (const auto &[source, text] : cases) {
            try {
                card->Assign(source);
                QFAIL("no assignment error");
            } catch (const EConvertError &e) {
                QCOMPARE(e.Message(), text);
            }
            QCOMPARE(card->Name, AnsiString("keep"));
        }
    }

    void manyLoadedCardsCarryNoPreviewPixels()
    {
        TCardManager m;
        auto *kind = new TCardHolder(&m);
        // Enough cards to make eager allocation costly: a preview of 120 by 170 pixels at four
        // bytes each takes 81,600 bytes, which for 10,000 cards is about 816 MB.
        for (int i = 0; i < 10000; ++i)
            new TCard(kind);
        TMemoryStream s;
        m.SaveToStream(s);
        TCardManager loaded;
        // Loading starts at the stream's current position, so the stream is set back to its start
        // after the writing.
        s.SetPosition(0);
        loaded.LoadFromStream(s);
        QCOMPARE(loaded.Items(0)->Count(), 10000);
        for (qsizetype i = 0; i < loaded.Items(0)->Count(); ++i)
            QVERIFY(!loaded.Items(0)->Items(i)->Preview.Allocated());
    }

    void textConvertsThroughCodePage932()
    {
        // The last two characters tell code page 932 from plain Shift_JIS, which has no ① and maps
        // the wave character differently.
        const QString japanese = u"カードのぼやき～①"_s;
        QCOMPARE(FromAnsi(ToAnsi(japanese)), japanese);
        // The emoji is two UTF-16 units but becomes a single question mark, so replacement goes by
        // character and not by unit.
        QCOMPARE(ToAnsi(u"a😀b€"_s), AnsiString("a?b?"));
        QVERIFY(RoundTripsThroughUnicode(ToAnsi(japanese)));
        QVERIFY(!RoundTripsThroughUnicode(AnsiString("\x81", 1))); // a lead byte alone
        // A text cut after a lead byte leaves nothing behind for the next one ("\x83A" is "ア").
        FromAnsi(AnsiString("\x83", 1));
        QCOMPARE(FromAnsi("A"), u"A"_s);
        // Texts that do not convert leave no error behind for the texts after them.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(ToAnsi(u"é"_s), AnsiString("?"));
            QCOMPARE(FromAnsi(ToAnsi(japanese)), japanese);
            QVERIFY(!RoundTripsThroughUnicode(AnsiString("\x81", 1)));
            QVERIFY(RoundTripsThroughUnicode(ToAnsi(japanese)));
            QVERIFY(!RoundTripsThroughUnicode(AnsiString("\xA0", 1))); // no character in the code page
            QVERIFY(RoundTripsThroughUnicode("plain"));
        }
    }
};

// Supplies main, which creates the application object and runs the tests. The moc file is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestCardModel)
#include "tst_cardmodel.moc"
