// The clipboard's forms of cards and kinds. The text forms are those of the sheet form of a
// set (csvset.h, csvcodec.h), written tab-separated and as an HTML table for spreadsheets.

#include "cardclipboard.h"

#include "cardmanager.h"
#include "cardscommands.h"
#include "csvcodec.h"
#include "csvset.h"
#include "filename.h"
#include "htmltable.h"
#include "stream.h"

#include <QMimeData>
#include <QRegularExpression>
#include <QStringDecoder>

using namespace Qt::Literals::StringLiterals;

namespace kartelo::cardclipboard {

namespace {

const QString kPlainType = u"text/plain"_s;
const QString kCsvType = u"text/csv"_s;
const QString kHtmlType = u"text/html"_s;
// LibreOffice's own tab-separated rows: a cell holding a line break, a tab or a quote in quotes.
// Its plain text has a cell's line breaks as spaces.
const QString kCalcRowsType = u"application/x-libreoffice-tsvc"_s;

using cli::csv::Columns;
using cli::csv::RecordSource;
using Record = std::function<void(QStringList &cells)>;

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

// The columns that hold texts; the others hold numbers.
bool IsTextColumn(const QString &name)
{
    return name == u"Kind"_s || name == u"Name"_s || name == u"Msg"_s || name == u"Bitmap"_s;
}

// The sheet's rows tab-separated: a cell is quoted when it holds a tab, a quote or a line
// break, its quotes doubled.
QString SheetRows(const QString &csv)
{
    QString out;
    out.reserve(csv.size());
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

// A text cell of the sheet as a spreadsheet shows it in a cell marked as text: without the
// apostrophe that keeps a sheet's cell from running as a formula (a text cell never runs). A
// text holding a tab, or beginning or ending with a line break, is written {hex:...}:
// spreadsheets take a tab in HTML for a space, and drop the line breaks at the ends of a cell.
QString CellShown(const QString &cell)
{
    if (cli::csv::IsHexCell(cell))
        return cell;
    // A kind's name keeps the mark that keeps kinds of one name apart outside its escape.
    static const QRegularExpression kindNumber(u" \\{#[0-9]+\\}$"_s);
    const qsizetype mark = kindNumber.match(cell).capturedStart();
    const QString name = mark >= 0 ? cell.left(mark) : cell;
    const QString shown =
        name.startsWith(u'\'') && cli::csv::RunsAsFormula(QStringView(name).sliced(1)) ? name.mid(1) : name;
    const auto lineBreak = [](QChar c) { return c == u'\r' || c == u'\n'; };
    if (!shown.contains(u'\t') && (shown.isEmpty() || (!lineBreak(shown.front()) && !lineBreak(shown.back()))))
        return shown + (mark >= 0 ? cell.mid(mark) : QString());
    return cli::csv::HexCell(cli::csv::CellToText(name)) + (mark >= 0 ? cell.mid(mark) : QString());
}

// The other way: the sheet's cell of a text a spreadsheet shows.
QString CellOfShown(const QString &text) { return cli::csv::RunsAsFormula(text) ? u'\'' + text : text; }

// The sheet as an HTML table, its text cells marked as text.
QString SheetHtml(const QString &csv)
{
    htmltable::THtmlTable table;
    std::vector<bool> text;
    cli::csv::ParseEach(csv, [&](QStringList &cells) {
        if (text.empty()) { // the header: every cell a text
            text.assign(size_t(cells.size()), true);
            table.AddRow(cells, text);
            for (qsizetype i = 0; i < cells.size(); ++i)
                text[size_t(i)] = IsTextColumn(cells[i]);
            return;
        }
        for (qsizetype i = 0; i < cells.size(); ++i)
            if (size_t(i) < text.size() && text[size_t(i)])
                cells[i] = CellShown(cells[i]);
        table.AddRow(cells, text);
    });
    return table.TakeHtml();
}

QMimeData *Data(const TCardManager &set, const char *type)
{
    auto *data = new QMimeData;
    data->setData(QString::fromLatin1(type), FileBytes(set));
    const QString csv = cli::csv::SetToCsv(set, [](const TBitmap &, const QString &) { return QString(); });
    data->setData(kPlainType, SheetRows(csv).toUtf8());
    data->setData(kHtmlType, SheetHtml(csv).toUtf8());
    data->setData(kCsvType, csv.toUtf8());
    return data;
}

// Tab-separated records, one after another: cells apart by tabs, records ending at CR LF, LF or
// CR (one at the end of the text starts none). A cell beginning with a quote runs to the
// closing quote, "" in it standing for one quote; what follows the closing quote up to the tab
// belongs to the cell.
void ParseTabs(QStringView text, const Record &record)
{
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
                const qsizetype quote = text.indexOf(u'"', i);
                if (quote < 0) {
                    cell += text.sliced(i);
                    i = n;
                    break;
                }
                cell += text.sliced(i, quote - i);
                i = quote + 1;
                if (i < n && text[i] == u'"') {
                    cell += u'"';
                    ++i;
                    continue;
                }
                break;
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
            record(cells);
            cells.clear();
            cell.clear();
            fresh = true;
            any = false;
            i += (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ? 2 : 1;
        } else {
            // The cell's characters up to the next tab or line break.
            qsizetype end = i + 1;
            while (end < n && text[end] != u'\t' && text[end] != u'\r' && text[end] != u'\n')
                ++end;
            // Most cells are one run: made at their size, not grown from empty.
            if (cell.isEmpty())
                cell = text.sliced(i, end - i).toString();
            else
                cell += text.sliced(i, end - i);
            fresh = false;
            any = true;
            i = end;
        }
    }
    if (any) {
        cells << cell;
        record(cells);
    }
}

// Whether the record names columns of the sheet: every cell it fills is a column's name, the
// Name column among them.
bool IsHeader(const QStringList &record)
{
    bool name = false;
    for (const QString &cell : record) {
        if (cell.isEmpty())
            continue;
        if (!Columns().contains(cell))
            return false;
        name = name || cell == u"Name"_s;
    }
    return name;
}

// The cell quoted in a reason, cut when long.
QString Quoted(const QString &cell)
{
    constexpr qsizetype kShown = 40;
    return u"「%1」"_s.arg(ShownText(cell.size() > kShown ? cell.left(kShown) + u"…"_s : cell));
}

// Why the cell does not fit the column, as the user can mend it.
QString Reason(const QString &column, const QString &cell, const QString &otherwise)
{
    if (column.isEmpty())
        return u"見出しの行に名前のない列に値が入ってるで。列の名前は %1 や。"_s.arg(Columns().join(u"、"_s));
    const qsizetype field = Columns().indexOf(column);
    const bool number = field >= Columns().indexOf(u"AddRes"_s) && field <= Columns().indexOf(u"Matari"_s);
    const bool attribute = field >= Columns().indexOf(u"Sage"_s) && field <= Columns().indexOf(u"Kotehan"_s);
    if (number || attribute) {
        for (const QChar c : cell)
            if (c >= u'０' && c <= u'９')
                return u"%1は全角の数字やから、数として読めへん。半角で %2 と入れてな。"_s.arg(
                    Quoted(cell), ShownText(cell.normalized(QString::NormalizationForm_KC).trimmed()));
        if (cell.trimmed() != cell)
            return u"%1は数の前後に空白があるで。空白を取ってな。"_s.arg(Quoted(cell));
        return u"%1は %2 に入れられへん。%3を入れてな。"_s.arg(
            Quoted(cell), column,
            number ? u"-2147483648 から 2147483647 までの整数"_s : u"0 から 255 までの数か、TRUE、FALSE のどれか"_s);
    }
    if (IsTextColumn(column)) {
        if (cli::csv::IsHexCell(cell))
            return u"{hex:...} の中には、16 進数の数字を偶数個書いてな。"_s;
        for (qsizetype i = 0; i < cell.size();) {
            const qsizetype length = cell[i].isHighSurrogate() && i + 1 < cell.size() ? 2 : 1;
            const QString character = cell.mid(i, length);
            if (character[0] >= u' ' && FromAnsi(ToAnsi(character)) != character)
                return u"%1は Shift-JIS にない文字やから、カードに入れられへん。消すか、ほかの文字にしてな。"_s.arg(
                    Quoted(character));
            i += length;
        }
    }
    return otherwise;
}

// The cards of the records `each` gives, as CardsFromRows reads them; `shown`: the texts are
// as a spreadsheet shows them (no apostrophe keeps one from running as a formula).
std::vector<std::unique_ptr<TCard>> CardsFromRecords(const RecordSource &each, bool shown)
{
    TCardManager set;
    qsizetype row = 0; // the row of the text being read, from 1
    QStringList columns;
    qsizetype kindColumn = -1, bitmapColumn = -1;
    std::vector<bool> text;
    const auto fault = [&columns](qsizetype at, qsizetype column, const QString &cell, const QString &problem) {
        const QString name = column > 0 && column <= columns.size() ? columns[column - 1] : QString();
        return ERowsError(at, column, name, Reason(name, cell, problem));
    };
    try {
        cli::csv::RecordsToSet(
            [&](const Record &record) {
                each([&](QStringList &cells) {
                    ++row;
                    if (row == 1) {
                        // Without a header row the sheet's own columns are taken, and the rows
                        // count from 1 all the same.
                        const bool header = IsHeader(cells);
                        columns = header ? cells : Columns();
                        kindColumn = columns.indexOf(u"Kind"_s);
                        bitmapColumn = columns.indexOf(u"Bitmap"_s);
                        for (const QString &column : columns)
                            text.push_back(shown && column != u"Kind"_s && IsTextColumn(column));
                        QStringList names = columns;
                        try {
                            record(names);
                        } catch (const cli::csv::ECsvError &e) {
                            throw ERowsError(1, e.Column(), columns.value(e.Column() - 1),
                                             u"同じ列の名前が二回出てくるで。"_s);
                        }
                        if (header)
                            return;
                    }
                    // Every row goes into one kind, in order; a row holding only a Kind cell is
                    // no card, and pictures are never pasted as text.
                    for (const qsizetype column : {kindColumn, bitmapColumn})
                        if (column >= 0 && column < cells.size())
                            cells[column].clear();
                    for (qsizetype i = 0; i < cells.size() && size_t(i) < text.size(); ++i)
                        if (text[size_t(i)])
                            cells[i] = CellOfShown(cells[i]);
                    try {
                        record(cells);
                    } catch (const cli::csv::ECsvError &e) {
                        const QString message = e.Message();
                        const qsizetype colon = message.indexOf(u": "_s);
                        throw fault(row, e.Column(), cells.value(e.Column() - 1),
                                    colon >= 0 ? message.mid(colon + 2) : message);
                    }
                });
                if (row == 0) { // nothing to read: no cards
                    QStringList names = Columns();
                    record(names);
                }
            },
            set, [](const QString &) -> TBitmap { throw EKarteloError(u"pictures are not pasted as text"_s); });
    } catch (const cli::csv::ECsvError &e) {
        // Rows of comma-separated text that do not read.
        throw ERowsError(e.Row(), e.Column(), QString(),
                         u"引用符（\"）の使い方がおかしいで。引用符を含むセルは全体を引用符で囲んで、中の引用符は \"\" "
                         u"と二つ重ねてな。"_s);
    }
    std::vector<std::unique_ptr<TCard>> cards;
    for (std::unique_ptr<TCardHolder> &kind : set.ExtractAll())
        for (std::unique_ptr<TCard> &card : kind->ExtractAll()) {
            card->Holder = nullptr;
            cards.push_back(std::move(card));
        }
    return cards;
}

// LibreOffice's rows: UTF-8, or UTF-16 as some of its window systems give typed text.
QString CalcRowsText(const QByteArray &bytes)
{
    const bool utf16 =
        bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") || (bytes.size() % 2 == 0 && bytes.contains('\0'));
    QString text = utf16 ? QStringDecoder(QStringConverter::Utf16).decode(bytes)
                         : QStringDecoder(QStringConverter::Utf8).decode(bytes);
    while (text.endsWith(QChar(u'\0')))
        text.chop(1);
    return text;
}

} // namespace

ERowsError::ERowsError(qsizetype row, qsizetype column, const QString &columnName, const QString &problem)
    : EKarteloError(CellName(row, column, columnName) + u": "_s + problem), row_(row), column_(column),
      columnName_(columnName), problem_(problem)
{
}

QString CellName(qsizetype row, qsizetype column, const QString &columnName)
{
    if (column <= 0)
        return u"%1 行目"_s.arg(row);
    const QString cell = cli::csv::ColumnLetters(column) + QString::number(row);
    return columnName.isEmpty() ? cell : u"%1（%2）"_s.arg(cell, columnName);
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
    for (const QString &type : {QString::fromLatin1(kKindsType), QString::fromLatin1(kCardsType), kCalcRowsType,
                                kHtmlType, kPlainType, kCsvType})
        if (data->hasFormat(type))
            return true;
    return false;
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
        for (std::unique_ptr<TCardHolder> &kind : set.ExtractAll()) {
            if (kinds) {
                pasted.Kinds.push_back(std::move(kind));
                continue;
            }
            for (std::unique_ptr<TCard> &card : kind->ExtractAll()) {
                card->Holder = nullptr;
                pasted.Cards.push_back(std::move(card));
            }
        }
        return pasted;
    }
    if (data->hasFormat(kCalcRowsType)) {
        const QString text = CalcRowsText(data->data(kCalcRowsType));
        pasted.Cards = CardsFromRecords([&text](const Record &record) { ParseTabs(text, record); }, true);
        return pasted;
    }
    // A text of HTML without a table (from a web page or a word processor) pastes as plain text.
    if (data->hasFormat(kHtmlType)) {
        const QString html = data->html();
        bool table = false;
        std::vector<std::unique_ptr<TCard>> cards =
            CardsFromRecords([&](const Record &record) { table = htmltable::ReadEach(html, record); }, true);
        if (table) {
            pasted.Cards = std::move(cards);
            return pasted;
        }
    }
    if (data->hasFormat(kPlainType))
        pasted.Cards = CardsFromRows(data->text(), false);
    else if (data->hasFormat(kCsvType))
        pasted.Cards = CardsFromRows(QString::fromUtf8(data->data(kCsvType)), true);
    return pasted;
}

std::vector<std::unique_ptr<TCard>> CardsFromRows(const QString &text, bool comma)
{
    if (comma)
        return CardsFromRecords([&text](const Record &record) { cli::csv::ParseEach(text, record); }, false);
    return CardsFromRecords([&text](const Record &record) { ParseTabs(text, record); }, false);
}

std::vector<std::unique_ptr<TCard>> CardsFromHtml(const QString &html)
{
    return CardsFromRecords([&html](const Record &record) { htmltable::ReadEach(html, record); }, true);
}

} // namespace kartelo::cardclipboard
