// Finding a card over the whole set: where the search starts, goes round and what it passes.
#include "cardmanager.h"
#include "cardquery.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

using namespace kartelo;

namespace {

// A set written as its kinds separated by '|', each a run of one-letter card names: "|xy" is
// a kind without cards and then a kind of the cards x and y; "" is one kind without cards,
// "-" no kind at all.
void Build(TCardManager &set, const QString &shape)
{
    // Without this case split would hand back "-" as a single part, and the set would get a kind
    // holding one card named "-".
    if (shape == u"-")
        return;
    // split keeps empty parts, so "|xy" gives "" and "xy", hence kind 0 without cards and kind 1
    // with two; "" gives one empty part and so one empty kind.
    for (const QString &cards : shape.split(u'|')) {
        auto *kind = new TCardHolder(&set);
        // The conversion to char keeps one byte of the letter, so the shapes have to stay within
        // ASCII.
        for (const QChar letter : cards)
            (new TCard(kind))->SetName(AnsiString(1, char(letter.unicode())));
    }
}

} // namespace

class TestCardQuery : public QObject
{
    Q_OBJECT

private slots:
    void findCard_data();
    void findCard();
};

// The values of a row are streamed in the order of the columns added here, and findCard() fetches
// them by these names, so both functions change together. A fromCard of -1 starts at a kind ahead
// of its first card; -1 for both starts at no kind.
void TestCardQuery::findCard_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("fromHolder");
    QTest::addColumn<int>("fromCard");
    QTest::addColumn<bool>("backward");
    QTest::addColumn<int>("holder"); // -1: nothing found
    QTest::addColumn<int>("card");
    QTest::addColumn<bool>("wrapped");

    // The search begins at the card after the start and comes to the start last: from x at (1, 0)
    // it passes y, goes round through the empty kind 0 and ends on x itself, so wrapped is true.
    QTest::newRow("empty first kind, the card shown is the only match")
        << u"|xy"_s << u"x"_s << 1 << 0 << false << 1 << 0 << true;
    QTest::newRow("empty first kind, round to the first card")
        << u"|xy"_s << u"x"_s << 1 << 1 << false << 1 << 0 << true;
    QTest::newRow("empty kinds first, round past them") << u"||ax|"_s << u"a"_s << 2 << 1 << false << 2 << 0 << true;
    QTest::newRow("empty first kind, backward round to the end")
        << u"|xy"_s << u"y"_s << 1 << 0 << true << 1 << 1 << true;
    QTest::newRow("empty middle kind passed") << u"a||b"_s << u"b"_s << 0 << 0 << false << 2 << 0 << false;
    QTest::newRow("empty middle kind passed, backward") << u"a||b"_s << u"a"_s << 2 << 0 << true << 0 << 0 << false;
    QTest::newRow("empty last kind, round to the start") << u"ab|"_s << u"a"_s << 0 << 1 << false << 0 << 0 << true;
    QTest::newRow("empty last kind, backward round to the end")
        << u"xy|"_s << u"y"_s << 0 << 0 << true << 0 << 1 << true;
    QTest::newRow("empty kinds around the only card") << u"||x||"_s << u"x"_s << 2 << 0 << false << 2 << 0 << true;
    QTest::newRow("empty kinds around the only card, backward")
        << u"||x||"_s << u"x"_s << 2 << 0 << true << 2 << 0 << true;
    QTest::newRow("every kind empty") << u"||"_s << u"x"_s << 0 << -1 << false << -1 << -1 << false;
    QTest::newRow("one empty kind, backward") << QString() << u"x"_s << 0 << -1 << true << -1 << -1 << false;
    QTest::newRow("no kinds") << u"-"_s << u"x"_s << -1 << -1 << false << -1 << -1 << false;
    // Starting at the kind leaves its first card still ahead, so x is found without going round;
    // the next row starts on x and has to go round to reach it.
    QTest::newRow("one card, from its kind") << u"x"_s << u"x"_s << 0 << -1 << false << 0 << 0 << false;
    QTest::newRow("one card, from itself") << u"x"_s << u"x"_s << 0 << 0 << false << 0 << 0 << true;
    QTest::newRow("match only before the start") << u"xa||b"_s << u"x"_s << 2 << 0 << false << 0 << 0 << true;
    // Going back from the first card leads round to the end: kind 3 is empty, and in kind 2 the
    // last card, x at index 1, is met first.
    QTest::newRow("match only after the start, backward") << u"a||bx|"_s << u"x"_s << 0 << 0 << true << 2 << 1 << true;
    QTest::newRow("from an empty first kind") << u"|x"_s << u"x"_s << 0 << -1 << false << 1 << 0 << false;
    QTest::newRow("from an empty middle kind, ahead") << u"a||b"_s << u"b"_s << 1 << -1 << false << 2 << 0 << false;
    QTest::newRow("from an empty middle kind, round") << u"a||b"_s << u"a"_s << 1 << -1 << false << 0 << 0 << true;
    QTest::newRow("from an empty middle kind, backward") << u"a||b"_s << u"a"_s << 1 << -1 << true << 0 << 0 << false;
    // With no starting kind the whole set lies ahead in both directions, so the match does not
    // count as wrapped.
    QTest::newRow("from no kind") << u"|x|"_s << u"x"_s << -1 << -1 << false << 1 << 0 << false;
    QTest::newRow("from no kind, backward") << u"|x|"_s << u"x"_s << -1 << -1 << true << 1 << 0 << false;
    QTest::newRow("no match") << u"|ab|"_s << u"z"_s << 1 << 0 << false << -1 << -1 << false;
}

void TestCardQuery::findCard()
{
    QFETCH(QString, shape);
    QFETCH(QString, query);
    QFETCH(int, fromHolder);
    QFETCH(int, fromCard);
    QFETCH(bool, backward);
    QFETCH(int, holder);
    QFETCH(int, card);
    QFETCH(bool, wrapped);

    TCardManager set;
    Build(set, shape);
    const std::optional<TFindResult> found =
        FindCard(set, TCardQuery(query, TFindOptions{}), TCardPosition{fromHolder, fromCard}, backward);
    QCOMPARE(found.has_value(), holder >= 0);
    // Rows without a match end here, before found is dereferenced; their card and wrapped columns
    // are not checked.
    if (!found)
        return;
    QCOMPARE(found->Found.Holder, qsizetype(holder));
    QCOMPARE(found->Found.Card, qsizetype(card));
    QCOMPARE(found->Wrapped, wrapped);
}

QTEST_GUILESS_MAIN(TestCardQuery)
#include "tst_cardquery.moc"
