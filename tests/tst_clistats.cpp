// kartelo-cli stats: the figures of a set, checked against figures the test works out from
// the set's own cards.
#include "clitest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <numeric>

using namespace clitest;

namespace {

// Builds card sets in memory, saves them, runs the stats command on the saved file and compares
// its output with figures recomputed from the same cards. For JSON, CheckFigures collects the
// values of the cards it is given and passes them, ability by ability, to CheckAbility; it runs
// once per kind and once for the whole set. The name arrays are tied by index to AbilityOf and
// AttributeOf, so each pair must change together. QtTest's macros return only from the function
// they stand in, which is why the loops that call a helper then ask QTest::currentTestFailed().
// Text and CSV output are compared with figures written out by hand.
const char *const kAbilities[] = {"AddRes", "Serious", "Arashi", "Dqn", "Aori", "Matari"};
const char *const kAttributes[] = {"Sage", "Trip", "Kotehan"};

// The order must be that of kAbilities: index 2 reads Arashi, as the name at 2 says. The index is
// not checked; the caller passes 0 to 5.
int32_t AbilityOf(const TCard &card, int a)
{
    const int32_t values[] = {card.AddRes, card.Serious, card.Arashi, card.Dqn, card.Aori, card.Matari};
    return values[a];
}

// Same order as kAttributes, index 0 to 2. The byte comes back as stored, so the caller tests it
// against 0.
uint8_t AttributeOf(const TCard &card, int a)
{
    const uint8_t values[] = {card.Sage, card.Trip, card.Kotehan};
    return values[a];
}

// Checks one ability's JSON against the values.
void CheckAbility(const QJsonObject &json, std::vector<int64_t> values, const QByteArray &where)
{
    // The division by n, front() and back() below all need at least one value.
    if (values.empty()) {
        // An absent key reads as undefined, for which isNull() is false, so the four keys must be
        // present and hold null.
        for (const char *key : {"min", "max", "mean", "median"})
            QVERIFY2(json.value(QLatin1String(key)).isNull(), where + " " + key);
        QVERIFY2(json.value(u"histogram"_s).toArray().isEmpty(), where);
        return;
    }
    // The median and the two ends need ascending order. The vector is the function's own copy, so
    // sorting leaves the caller's alone.
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // std::accumulate sums in the type of its start value. With a plain 0 two values of
    // 2,000,000,000 would already overflow an int.
    const double mean = double(std::accumulate(values.begin(), values.end(), int64_t(0))) / double(n);
    // For 10, 20, 30, 45 n is 4, so the middle two are at 1 and 2 and the median is (20 + 30) / 2
    // = 25. For five values it is the one at 2.
    const double median = n % 2 ? double(values[n / 2]) : (double(values[n / 2 - 1]) + double(values[n / 2])) / 2;
    QCOMPARE(json.value(u"min"_s).toInteger(), values.front());
    QCOMPARE(json.value(u"max"_s).toInteger(), values.back());
    // An absolute tolerance, because QCOMPARE on doubles is relative and becomes very strict for a
    // mean close to 0.
    QVERIFY2(qAbs(json.value(u"mean"_s).toDouble() - mean) < 1e-6, where);
    QCOMPARE(json.value(u"median"_s).toDouble(), median);

    // Bars of one width of 1, 2 or 5 times a power of ten, at most ten, side by side from a
    // multiple of the width, each counting the values that lie in it.
    const QJsonArray bins = json.value(u"histogram"_s).toArray();
    QVERIFY2(!bins.isEmpty() && bins.size() <= 10, where);
    const int64_t first = bins.first().toObject().value(u"from"_s).toInteger();
    // Both ends belong to the bar, hence the + 1: 10..14 has a width of 5.
    const int64_t width = bins.first().toObject().value(u"to"_s).toInteger() - first + 1;
    int64_t unit = width;
    // Strips the power of ten: 500 becomes 50, then 5, which passes; 250 becomes 25 and fails.
    while (unit % 10 == 0)
        unit /= 10;
    QVERIFY2(unit == 1 || unit == 2 || unit == 5, where);
    // Holds below zero too, since -10 % 5 is 0 in C++.
    QCOMPARE(first % width, 0);
    QVERIFY(first <= values.front());
    qsizetype counted = 0;
    for (qsizetype i = 0; i < bins.size(); ++i) {
        const QJsonObject bin = bins[i].toObject();
        const int64_t from = bin.value(u"from"_s).toInteger(), to = bin.value(u"to"_s).toInteger();
        // Each bar starts right after the one before: from 10 with width 5, bar 2 must be 20..24.
        // 64-bit arithmetic matters, as a bar around a value near the end of the 32-bit range can
        // reach past it.
        QCOMPARE(from, first + i * width);
        QCOMPARE(to, from + width - 1);
        const auto inBin = std::count_if(values.begin(), values.end(), [&](int64_t v) { return v >= from && v <= to; });
        QCOMPARE(bin.value(u"cards"_s).toInteger(), qint64(inBin));
        counted += inBin;
    }
    // The bars do not overlap, so a sum equal to n means that no value lies outside them, the
    // largest included.
    QCOMPARE(counted, qsizetype(n));
}

// Checks the figures of some cards: "cards", "pictures", "abilities", "attributes".
void CheckFigures(const QJsonObject &json, const std::vector<const TCard *> &cards, const QByteArray &where)
{
    QCOMPARE(json.value(u"cards"_s).toInteger(), qint64(cards.size()));
    const auto pictures = std::count_if(cards.begin(), cards.end(), [](const TCard *c) { return !c->Bitmap.Empty(); });
    QCOMPARE(json.value(u"pictures"_s).toInteger(), qint64(pictures));
    const QJsonObject abilities = json.value(u"abilities"_s).toObject();
    QCOMPARE(abilities.size(), 6);
    for (int a = 0; a < 6; ++a) {
        std::vector<int64_t> values;
        for (const TCard *card : cards)
            values.push_back(AbilityOf(*card, a));
        CheckAbility(abilities.value(QLatin1String(kAbilities[a])).toObject(), values, where + " " + kAbilities[a]);
        if (QTest::currentTestFailed())
            return;
    }
    const QJsonObject attributes = json.value(u"attributes"_s).toObject();
    for (int a = 0; a < 3; ++a) {
        // Any non-zero byte counts as one ticked card, so a Trip of 200 adds 1 and not 200.
        const auto ticked =
            std::count_if(cards.begin(), cards.end(), [a](const TCard *c) { return AttributeOf(*c, a) != 0; });
        QCOMPARE(attributes.value(QLatin1String(kAttributes[a])).toInteger(), qint64(ticked));
    }
}

} // namespace

// QtTest calls jsonFigures and failures once for each row their _data slot adds. The sets are
// saved in the fixture's dir_ under different names, so the slots do not depend on each other's
// files.
class TestCliStats : public Fixture
{
    Q_OBJECT

private slots:
    void jsonFigures_data();
    void jsonFigures();
    void textAndSheet();
    void failures_data();
    void failures();
};

void TestCliStats::jsonFigures_data()
{
    QTest::addColumn<int>("seed");
    QTest::addColumn<int>("spread"); // the values lie in -spread..spread
    QTest::newRow("small values, repeated") << 1 << 3;
    QTest::newRow("abilities of a game") << 2 << 999;
    // Sums leave 32 bits here, as does spread + 1, which is why the draws below widen to qint64
    // first.
    QTest::newRow("the whole 32-bit range") << 3 << INT_MAX;
}

// A set of kinds of 0, 1, an even and an odd number of cards with random values; the JSON
// names every figure as the test works it out from the cards.
void TestCliStats::jsonFigures()
{
    QFETCH(int, seed);
    QFETCH(int, spread);
    // A fixed seed gives the same cards on each run. Adding, removing or reordering a draw changes
    // all the values after it.
    QRandomGenerator random{quint32(seed)};
    TCardManager set;
    for (const int count : {5, 0, 1, 8, 37}) {
        auto *holder = new TCardHolder(&set);
        holder->SetName(AnsiFromUtf8(u8"種類") + std::to_string(count));
        for (int c = 0; c < count; ++c) {
            auto *card = new TCard(holder);
            // The upper bound of bounded() is exclusive, hence the + 1. AddRes is drawn from 0 to
            // spread, the other five also below zero.
            card->AddRes = int32_t(random.bounded(qint64(spread) + 1));
            for (int32_t TCard::*field : {&TCard::Serious, &TCard::Arashi, &TCard::Dqn, &TCard::Aori, &TCard::Matari})
                card->*field = int32_t(random.bounded(-qint64(spread), qint64(spread) + 1));
            card->Sage = uint8_t(random.bounded(3) == 0 ? 1 : 0);
            card->Trip = uint8_t(random.bounded(2) ? 200 : 0);
            // Cards 0, 3, 6 and so on get a picture, so the kind of 8 has three and the kind of 5
            // two.
            if (c % 3 == 0)
                card->Bitmap = Picture(u"rgb24"_s, 2, 2);
        }
    }
    const QString path = SaveSet(set, dir_.filePath(u"set%1.kar"_s.arg(seed)));

    const Result result = Run({u"stats"_s, path, u"--by-kind"_s, u"--format"_s, u"json"_s});
    QCOMPARE(result.code, 0);
    QJsonParseError error;
    const QJsonObject json = QJsonDocument::fromJson(result.out, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(json.value(u"kinds"_s).toInteger(), set.Count());
    std::vector<const TCard *> all;
    const QJsonArray perKind = json.value(u"perKind"_s).toArray();
    QCOMPARE(perKind.size(), set.Count());
    // The kinds are matched by position, so perKind must keep the set's order, the kind without
    // cards included.
    for (qsizetype k = 0; k < set.Count(); ++k) {
        std::vector<const TCard *> cards;
        for (qsizetype c = 0; c < set.Items(k)->Count(); ++c)
            cards.push_back(set.Items(k)->Items(c));
        // Collected across the kinds for the check of the whole set after the loop; the median of
        // a set cannot be derived from the medians of its kinds.
        all.insert(all.end(), cards.begin(), cards.end());
        const QJsonObject kind = perKind[k].toObject();
        QCOMPARE(kind.value(u"Name"_s).toString(), FromAnsi(set.Items(k)->Name));
        CheckFigures(kind, cards, "kind " + QByteArray::number(k));
        if (QTest::currentTestFailed())
            return;
    }
    CheckFigures(json, all, "set");

    // Without --by-kind, the set's figures alone.
    const Result plain = Run({u"stats"_s, path, u"--format"_s, u"json"_s});
    QCOMPARE(plain.code, 0);
    const QJsonObject plainJson = QJsonDocument::fromJson(plain.out).object();
    QVERIFY(!plainJson.contains(u"perKind"_s));
    QCOMPARE(plainJson.value(u"abilities"_s), json.value(u"abilities"_s));
}

void TestCliStats::textAndSheet()
{
    TCardManager set;
    auto *holder = new TCardHolder(&set);
    for (const int32_t value : {10, 20, 30, 45}) {
        auto *card = new TCard(holder);
        card->AddRes = value;
    }
    new TCardHolder(&set); // no cards
    const QString path = SaveSet(set, dir_.filePath(u"text.kar"_s));

    const Result text = Run({u"stats"_s, path, u"--by-kind"_s});
    QCOMPARE(text.code, 0);
    const QStringList lines = QString::fromUtf8(text.out).split(u'\n');
    QCOMPARE(lines.value(0), u"2 kinds, 4 cards, 0 with a picture; ticked: Sage 0, Trip 0, Kotehan 0"_s);
    // min, max, mean, median; the median of an even count is the mean of the middle two.
    QVERIFY2(lines.value(2).simplified() == u"AddRes 10 45 26.25 25"_s, qPrintable(lines.value(2)));
    // Width 2 would need 18 bars to get from 10 to 45; width 5 needs eight. Empty bars are listed
    // with a 0.
    QVERIFY(text.out.contains(
        "AddRes   10..14: 1, 15..19: 0, 20..24: 1, 25..29: 0, 30..34: 1, 35..39: 0, 40..44: 0, 45..49: 1\n"));

    const Result sheet = Run({u"stats"_s, path, u"--by-kind"_s, u"--format"_s, u"csv"_s});
    QCOMPARE(sheet.code, 0);
    QVERIFY(sheet.out.startsWith("\xEF\xBB\xBF")); // UTF-8 with a byte order mark, as dump writes
    // mid(3) drops the three bytes of the mark, and SkipEmptyParts the empty piece after the last
    // line end.
    const QStringList rows = QString::fromUtf8(sheet.out.mid(3)).split(u"\r\n"_s, Qt::SkipEmptyParts);
    // The header, the row for the whole set and one row for each of the two kinds.
    QCOMPARE(rows.size(), 4);
    QVERIFY(rows[0].startsWith(u"Kind,Name,Cards,Pictures,Sage,Trip,Kotehan,AddRes min,AddRes max"_s));
    // The name is empty in this row. The four zeros at the end belong to Serious, which was never
    // set on these cards.
    QVERIFY(rows[1].startsWith(u"all,,4,0,0,0,0,10,45,26.25,25,0,0,0,0"_s));
    // The kind without cards: its counts are 0, while its ability figures stay empty, as they are
    // null in JSON.
    QVERIFY(rows[3].endsWith(u",0,0,0,0,0,,,,,,,,,,,,,,,,,,,,,,,,"_s));
}

void TestCliStats::failures_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::newRow("no set") << QStringList{u"stats"_s} << 64;
    QTest::newRow("empty name") << QStringList{u"stats"_s, u""_s} << 64;
    // The test creates no x.kar, so 64 instead of 2 shows that arguments are judged before the set
    // is opened.
    QTest::newRow("unknown format") << QStringList{u"stats"_s, u"x.kar"_s, u"--format"_s, u"xml"_s} << 64;
    QTest::newRow("unknown option") << QStringList{u"stats"_s, u"x.kar"_s, u"--all"_s} << 64;
    QTest::newRow("two sets") << QStringList{u"stats"_s, u"x.kar"_s, u"y.kar"_s} << 64;
    QTest::newRow("missing file") << QStringList{u"stats"_s, u"/nonexistent/x.kar"_s} << 2;
}

void TestCliStats::failures()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    const Result result = Run(args);
    QCOMPARE(result.code, code);
    // Errors go to standard error alone, so a script reading the output never takes a message for
    // figures.
    QVERIFY(result.out.isEmpty());
    if (code == 64)
        QVERIFY(result.err.startsWith("kartelo-cli stats: "));
}

QTEST_GUILESS_MAIN(TestCliStats)
#include "tst_clistats.moc"
