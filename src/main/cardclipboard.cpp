// The clipboard's forms of cards and kinds. The text forms are those of the sheet form of a
// set (csvset.h, csvcodec.h), written tab-separated for spreadsheets.

#include "cardclipboard.h"

#include "cardmanager.h"
#include "cardscommands.h"
#include "csvcodec.h"
#include "csvset.h"
#include "stream.h"

#include <QMimeData>

using namespace Qt::Literals::StringLiterals;

namespace kartelo::cardclipboard {

namespace {

const QString kPlainType = u"text/plain"_s;
const QString kCsvType = u"text/csv"_s;

// A card set of copies of the cards (their pixels shared) in one kind of the name.
void FillWithCards(TCardManager &set, const AnsiString &kindName, const std::vector<const TCard *> &cards)
{
    auto *kind = new TCardHolder(&set);
    kind->SetName(kindName);
    for (const TCard *card : cards) {
        std::unique_ptr<TCard> copy = CopyOfCard(*card);
        copy->Holder = kind;
        kind->Add(copy.release());
    }
}

void FillWithKinds(TCardManager &set, const std::vector<const TCardHolder *> &kinds)
{
    for (const TCardHolder *holder : kinds) {
        auto *kind = new TCardHolder(&set);
        kind->SetName(holder->Name);
        for (qsizetype i = 0; i < holder->Count(); ++i) {
            std::unique_ptr<TCard> copy = CopyOfCard(*holder->Items(i));
            copy->Holder = kind;
            kind->Add(copy.release());
        }
    }
}

QByteArray FileBytes(const TCardManager &set)
{
    TMemoryStream stream;
    set.SaveToStream(stream);
    return stream.Bytes();
}

// The sheet's rows with the separator: a cell is quoted when it holds the separator, a quote
// or a line break, its quotes doubled.
QString SheetRows(const TCardManager &set, bool comma)
{
    const QString csv = cli::csv::SetToCsv(set, [](const TBitmap &, const QString &) { return QString(); });
    if (comma)
        return csv;
    QString out;
    cli::csv::ParseEach(csv, [&out](QStringList &cells) {
        for (qsizetype i = 0; i < cells.size(); ++i) {
            QString cell = cells[i];
            if (cell.contains(u'\t') || cell.contains(u'"') || cell.contains(u'\n') || cell.contains(u'\r'))
                cell = u'"' + cell.replace(u"\""_s, u"\"\""_s) + u'"';
            if (i > 0)
                out += u'\t';
            out += cell;
        }
        out += u"\r\n"_s;
    });
    return out;
}

QMimeData *Data(const TCardManager &set, const char *type)
{
    auto *data = new QMimeData;
    data->setData(QString::fromLatin1(type), FileBytes(set));
    data->setData(kPlainType, SheetRows(set, false).toUtf8());
    data->setData(kCsvType, SheetRows(set, true).toUtf8());
    return data;
}

// Tab-separated records: cells apart by tabs, records ending at CR LF, LF or CR (one at the
// end of the text starts none). A cell beginning with a quote runs to the closing quote, "" in
// it standing for one quote; what follows the closing quote up to the tab belongs to the cell.
QList<QStringList> ParseTabs(const QString &text)
{
    QList<QStringList> records;
    QStringList cells;
    QString cell;
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool fresh = true; // at the start of a cell
    bool any = false;  // the record has begun
    while (i < n) {
        const QChar c = text[i];
        if (fresh && c == u'"') {
            ++i;
            while (i < n) {
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        cell += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                cell += text[i++];
            }
            fresh = false;
            any = true;
            continue;
        }
        if (c == u'\t') {
            cells << cell;
            cell.clear();
            fresh = true;
            any = true;
            ++i;
        } else if (c == u'\r' || c == u'\n') {
            cells << cell;
            records << cells;
            cells.clear();
            cell.clear();
            fresh = true;
            any = false;
            i += (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ? 2 : 1;
        } else {
            cell += c;
            fresh = false;
            any = true;
            ++i;
        }
    }
    if (any) {
        cells << cell;
        records << cells;
    }
    return records;
}

// Whether the record names columns of the sheet: every cell it fills is a column's name, the
// Name column among them.
bool IsHeader(const QStringList &record)
{
    bool name = false;
    for (const QString &cell : record) {
        if (cell.isEmpty())
            continue;
        if (!cli::csv::Columns().contains(cell))
            return false;
        name = name || cell == u"Name"_s;
    }
    return name;
}

} // namespace

ERowsError::ERowsError(qsizetype row, qsizetype column, const QString &columnName, const QString &problem)
    : KarteloError(u"%1 行目の %2 列（%3）: %4"_s.arg(row).arg(cli::csv::ColumnLetters(column), columnName, problem)),
      row_(row), column_(column), columnName_(columnName), problem_(problem)
{
}

QMimeData *CardsData(const AnsiString &kindName, const std::vector<const TCard *> &cards)
{
    TCardManager set;
    FillWithCards(set, kindName, cards);
    return Data(set, kCardsType);
}

QMimeData *KindsData(const std::vector<const TCardHolder *> &kinds)
{
    TCardManager set;
    FillWithKinds(set, kinds);
    return Data(set, kKindsType);
}

// Asked whenever the commands are updated: only the types are looked at, never the data,
// which another program may have to send over.
bool CanPaste(const QMimeData *data)
{
    if (!data)
        return false;
    return data->hasFormat(QString::fromLatin1(kKindsType)) || data->hasFormat(QString::fromLatin1(kCardsType))
        || data->hasFormat(kPlainType) || data->hasFormat(kCsvType);
}

TPasted Read(const QMimeData *data)
{
    TPasted pasted;
    if (!data)
        return pasted;
    for (const char *type : {kKindsType, kCardsType}) {
        const QString name = QString::fromLatin1(type);
        if (!data->hasFormat(name))
            continue;
        TCardManager set;
        TMemoryStream stream(data->data(name));
        set.LoadFromStream(stream);
        const bool kinds = type == kKindsType;
        while (set.Count() > 0) {
            std::unique_ptr<TCardHolder> kind = set.Extract(0);
            if (kinds) {
                pasted.Kinds.push_back(std::move(kind));
                continue;
            }
            while (kind->Count() > 0) {
                std::unique_ptr<TCard> card = kind->Extract(0);
                card->Holder = nullptr;
                pasted.Cards.push_back(std::move(card));
            }
        }
        return pasted;
    }
    if (data->hasFormat(kPlainType))
        pasted.Cards = CardsFromRows(data->text(), false);
    else if (data->hasFormat(kCsvType))
        pasted.Cards = CardsFromRows(QString::fromUtf8(data->data(kCsvType)), true);
    return pasted;
}

std::vector<std::unique_ptr<TCard>> CardsFromRows(const QString &text, bool comma)
{
    QList<QStringList> records;
    try {
        records = comma ? cli::csv::Parse(text) : ParseTabs(text);
    } catch (const cli::csv::ECsvError &e) {
        throw ERowsError(e.Row(), e.Column(), QString(), e.Message());
    }
    // Without a header row the sheet's own columns are taken, and the rows count from 1 all
    // the same.
    const bool header = !records.isEmpty() && IsHeader(records.first());
    const QStringList columns = header ? records.first() : cli::csv::Columns();
    const qsizetype kindColumn = columns.indexOf(u"Kind"_s), bitmapColumn = columns.indexOf(u"Bitmap"_s);
    // Every row goes into one kind, in order; a row holding only a Kind cell is no card.
    QString csv;
    cli::csv::AppendRecord(csv, columns);
    for (qsizetype r = header ? 1 : 0; r < records.size(); ++r) {
        QStringList cells = records[r];
        if (bitmapColumn >= 0 && bitmapColumn < cells.size())
            cells[bitmapColumn].clear();
        if (kindColumn >= 0 && kindColumn < cells.size())
            cells[kindColumn] = u"-"_s;
        cli::csv::AppendRecord(csv, cells);
    }
    TCardManager set;
    try {
        cli::csv::CsvToSet(
            csv, set, [](const QString &) -> TBitmap { throw KarteloError(u"pictures are not pasted as text"_s); });
    } catch (const cli::csv::ECsvError &e) {
        // The record of the header added goes before the first of the text's rows.
        const qsizetype row = header ? e.Row() : e.Row() - 1;
        const QString message = e.Message();
        const qsizetype colon = message.indexOf(u": "_s);
        throw ERowsError(row, e.Column(),
                         e.Column() > 0 && e.Column() <= columns.size() ? columns[e.Column() - 1] : QString(),
                         colon >= 0 ? message.mid(colon + 2) : message);
    }
    std::vector<std::unique_ptr<TCard>> cards;
    while (set.Count() > 0) {
        std::unique_ptr<TCardHolder> kind = set.Extract(0);
        while (kind->Count() > 0) {
            std::unique_ptr<TCard> card = kind->Extract(0);
            card->Holder = nullptr;
            cards.push_back(std::move(card));
        }
    }
    return cards;
}

} // namespace kartelo::cardclipboard
