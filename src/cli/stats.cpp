// stats SET [--by-kind] [--format text|json|csv] [--copies N|SHEET]: how many kinds and cards
// the set holds, how each ability spreads, how many cards have each attribute ticked and, with
// --copies, how many cards the deck holds.
#include "cardmanager.h"
#include "console.h"
#include "copies.h"
#include "csvcodec.h"
#include "exitcode.h"
#include "filename.h"
#include "options.h"
#include "setfile.h"
#include "setjson.h"
#include "setstats.h"
#include "verbs.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::Literals::StringLiterals;

namespace kartelo::cli {

namespace {

// A mean or median as the text and sheet forms show it: whole numbers without decimals,
// others with two.
QString Number(double value)
{
    // 3.0 prints as "3" and 2.5 as "2.50". A mean of 2.999 prints as "3.00", so the decimals still
    // tell that it is not whole.
    if (value == double(int64_t(value)))
        return QString::number(int64_t(value));
    return QString::number(value, 'f', 2);
}

// Without figures the object keeps the same five keys, so a reader of the JSON need not test for
// them. Null keeps "no cards" apart from a real 0, and the empty array lets a loop over the bins
// run zero times.
QJsonObject AbilityJson(const std::optional<TAbilityFigures> &figures)
{
    if (!figures) {
        return {{u"min"_s, QJsonValue::Null},
                {u"max"_s, QJsonValue::Null},
                {u"mean"_s, QJsonValue::Null},
                {u"median"_s, QJsonValue::Null},
                {u"histogram"_s, QJsonArray()}};
    }
    QJsonArray bins;
    for (const THistogramBin &bin : figures->Histogram)
        bins.append(QJsonObject{{u"from"_s, qint64(bin.From)}, {u"to"_s, qint64(bin.To)}, {u"cards"_s, bin.Cards}});
    // Mean and median go out as plain numbers, not through Number: rounding to two decimals is
    // only for the text and CSV forms.
    return {{u"min"_s, figures->Min},
            {u"max"_s, figures->Max},
            {u"mean"_s, figures->Mean},
            {u"median"_s, figures->Median},
            {u"histogram"_s, bins}};
}

// "cards", "pictures", "abilities" and "attributes" of some cards.
QJsonObject FiguresJson(const TCardFigures &figures)
{
    // figures.Abilities and figures.Attributes run parallel to the field tables: entry a belongs
    // to the field at index a. The order of insertion does not show, as QJsonObject sorts its
    // keys.
    QJsonObject abilities, attributes;
    for (size_t a = 0; a < kAbilityFields.size(); ++a)
        abilities.insert(QString::fromUtf16(kAbilityFields[a].Name), AbilityJson(figures.Abilities[a]));
    for (size_t a = 0; a < kAttributeFields.size(); ++a)
        attributes.insert(QString::fromUtf16(kAttributeFields[a].Name), figures.Attributes[a]);
    return {{u"cards"_s, figures.Cards},
            {u"pictures"_s, figures.WithPicture},
            {u"abilities"_s, abilities},
            {u"attributes"_s, attributes}};
}

// The deck's copies of the cards, when --copies gives them.
using Deck = std::optional<TCopies>;

// The whole set's figures are the root object itself, not a member of it. "deck" is there only
// with --copies, so a missing key means no deck was asked for, while 0 means an empty one.
QByteArray Json(const TCardManager &set, const TSetFigures &figures, bool byKind, const Deck &deck)
{
    QJsonObject root = FiguresJson(figures.All);
    root.insert(u"kinds"_s, figures.Kinds);
    if (deck)
        root.insert(u"deck"_s, deck->Total());
    // One entry per kind in set order, kinds without cards included, so the array's index is the
    // kind's index. PerKind is indexed by the set's own k, so the figures must come from this same
    // set, unchanged since.
    if (byKind) {
        QJsonArray kinds;
        for (qsizetype k = 0; k < set.Count(); ++k) {
            QJsonObject kind = FiguresJson(figures.PerKind[size_t(k)]);
            kind.insert(u"Name"_s, TextToJson(set.Items(k)->Name));
            if (deck)
                kind.insert(u"deck"_s, deck->TotalOf(k));
            kinds.append(kind);
        }
        root.insert(u"perKind"_s, kinds);
    }
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// A right-aligned table of the abilities, one a line, with the bars of each histogram after it.
QString AbilityTable(const TCardFigures &figures)
{
    // A negative width aligns the name to the left. Eleven places hold a number as long as
    // -2147483648; arg pads but never cuts, so a longer value would push the columns after it out
    // of line.
    QString out = u"  %1 %2 %3 %4 %5\n"_s.arg(u"ability"_s, -8)
                      .arg(u"min"_s, 11)
                      .arg(u"max"_s, 11)
                      .arg(u"mean"_s, 11)
                      .arg(u"median"_s, 11);
    for (size_t a = 0; a < kAbilityFields.size(); ++a) {
        const QString name = QString::fromUtf16(kAbilityFields[a].Name);
        const std::optional<TAbilityFigures> &f = figures.Abilities[a];
        // Reached when the whole set has no cards, as Text calls this for the set without a test.
        if (!f) {
            out +=
                u"  %1 %2 %3 %4 %5\n"_s.arg(name, -8).arg(u"-"_s, 11).arg(u"-"_s, 11).arg(u"-"_s, 11).arg(u"-"_s, 11);
            continue;
        }
        out += u"  %1 %2 %3 %4 %5\n"_s.arg(name, -8)
                   .arg(f->Min, 11)
                   .arg(f->Max, 11)
                   .arg(Number(f->Mean), 11)
                   .arg(Number(f->Median), 11);
    }
    // A second pass, so that the bars follow the finished table instead of breaking up its rows.
    for (size_t a = 0; a < kAbilityFields.size(); ++a) {
        const std::optional<TAbilityFigures> &f = figures.Abilities[a];
        if (!f)
            continue;
        QStringList bins;
        // Both forms leave one placeholder open for the last arg, which fills in the cards: a bin
        // from 5 to 5 with 3 cards gives "5: 3", one from 10 to 19 with 4 cards "10..19: 4".
        for (const THistogramBin &bin : f->Histogram)
            bins << (bin.From == bin.To ? u"%1: %2"_s.arg(bin.From) : u"%1..%2: %3"_s.arg(bin.From).arg(bin.To))
                        .arg(bin.Cards);
        out += u"  %1 %2\n"_s.arg(QString::fromUtf16(kAbilityFields[a].Name), -8).arg(bins.join(u", "_s));
    }
    return out;
}

// The figures' counts after their cards: the deck's size, then the cards with a picture and
// with each attribute ticked.
QString Counts(const TCardFigures &figures, std::optional<qsizetype> deck)
{
    // The result continues a line that Text has begun with the number of cards, and ends that
    // line.
    QStringList attributes;
    for (size_t a = 0; a < kAttributeFields.size(); ++a)
        attributes << u"%1 %2"_s.arg(QString::fromUtf16(kAttributeFields[a].Name)).arg(figures.Attributes[a]);
    return (deck ? u"a deck of %1, "_s.arg(*deck) : QString())
        + u"%1 with a picture; ticked: %2\n"_s.arg(figures.WithPicture).arg(attributes.join(u", "_s));
}

QString Text(const TCardManager &set, const TSetFigures &figures, bool byKind, const Deck &deck)
{
    // The deck's size is passed as an optional, so a deck of 0 is still printed and only a missing
    // --copies leaves the phrase out.
    QString out = u"%1 kinds, %2 cards, "_s.arg(figures.Kinds).arg(figures.All.Cards)
        + Counts(figures.All, deck ? std::optional(deck->Total()) : std::nullopt);
    out += AbilityTable(figures.All);
    if (byKind) {
        for (qsizetype k = 0; k < set.Count(); ++k) {
            const TCardFigures &kind = figures.PerKind[size_t(k)];
            out += u"\nkind %1 %2: %3 cards, "_s.arg(k + 1).arg(FromAnsi(set.Items(k)->Name)).arg(kind.Cards)
                + Counts(kind, deck ? std::optional(deck->TotalOf(k)) : std::nullopt);
            // A kind without cards gets its heading line alone, not a table of dashes.
            if (kind.Cards > 0)
                out += AbilityTable(kind);
        }
    }
    return out;
}

// One row for the set and, with --by-kind, one for each kind; empty cells where a kind has no
// cards; a Deck column after Cards with --copies. UTF-8 with a byte order mark, as dump writes
// its sheet.
QByteArray Csv(const TCardManager &set, const TSetFigures &figures, bool byKind, const Deck &deck)
{
    QStringList header{u"Kind"_s, u"Name"_s, u"Cards"_s, u"Pictures"_s};
    // The row lambda inserts its deck cell at the same index 3; the two must move together, or the
    // cells shift against their headings.
    if (deck)
        header.insert(3, u"Deck"_s);
    // Attributes come first, then four columns per ability in the order min, max, mean, median.
    // The row lambda must fill its cells in this same order.
    for (const TAttributeField &field : kAttributeFields)
        header << QString::fromUtf16(field.Name);
    for (const TAbilityField &field : kAbilityFields)
        for (const QString &figure : {u"min"_s, u"max"_s, u"mean"_s, u"median"_s})
            header << QString::fromUtf16(field.Name) + u' ' + figure;
    QString out;
    csv::AppendRecord(out, header);
    auto row = [&](const QString &kind, const QString &name, const TCardFigures &f, qsizetype inDeck) {
        QStringList cells{kind, name, QString::number(f.Cards), QString::number(f.WithPicture)};
        if (deck)
            cells.insert(3, QString::number(inDeck));
        for (const qsizetype ticked : f.Attributes)
            cells << QString::number(ticked);
        // Four empty cells stand in for missing figures, so that the next ability stays under its
        // own headings.
        for (const std::optional<TAbilityFigures> &a : f.Abilities) {
            if (a)
                cells << QString::number(a->Min) << QString::number(a->Max) << Number(a->Mean) << Number(a->Median);
            else
                cells << QString() << QString() << QString() << QString();
        }
        csv::AppendRecord(out, cells);
    };
    // "all" in the Kind column marks the set's row; the kinds' rows carry numbers from 1. The 0
    // passed without a deck is never written, as row adds that cell only when there is one.
    row(u"all"_s, QString(), figures.All, deck ? deck->Total() : 0);
    if (byKind)
        for (qsizetype k = 0; k < set.Count(); ++k)
            row(QString::number(k + 1), csv::TextToCell(set.Items(k)->Name), figures.PerKind[size_t(k)],
                deck ? deck->TotalOf(k) : 0);
    return csv::Encode(out, csv::Encoding::Utf8);
}

} // namespace

void CheckStats(const Arguments &arguments)
{
    // Called for its check alone; the choice is dropped, and Stats reads the option again.
    kStatsFormatOption.Choice(arguments, u"text"_s);
    TCopies::Check(arguments);
}

int Stats(const Arguments &arguments)
{
    const QString format = arguments.Value(kStatsFormatOption, u"text"_s);
    TCardManager set;
    if (const int status = LoadSet(arguments.Positional[0], set); status != kExitOk)
        return status;
    const TSetFigures figures = FiguresOf(set);
    const bool byKind = arguments.Has(kByKindOption);
    // Without --copies there is no deck at all, rather than one of some default count.
    // FromArguments can still throw UsageError here, since a sheet of counts is checked against
    // the loaded set; that happens before any figures are written.
    const Deck deck = arguments.Has(kCopiesOption) ? Deck(TCopies::FromArguments(arguments, set)) : std::nullopt;
    // Each form is built whole before it is written. Text is the last branch, taken for any format
    // other than json and csv, so an unknown name has to be refused beforehand in CheckStats.
    if (format == u"json"_s)
        WriteOut(Json(set, figures, byKind, deck));
    else if (format == u"csv"_s)
        WriteOut(Csv(set, figures, byKind, deck));
    else
        WriteOut(Text(set, figures, byKind, deck).toUtf8());
    return kExitOk;
}

} // namespace kartelo::cli
