/*
 * Writes a card set as sheet text and fills a set from such a sheet. On export, cards become rows,
 * and a kind without cards gets a row holding its Kind cell alone. On import, the text and file
 * entry points each wrap their parser as a record source and share one routine, which maps the
 * header's columns to fields and then turns the later records into kinds and cards one at a time.
 * Both directions rely on one column order and on the same marks for kinds that share a name, so a
 * change to what is written needs its match in what is read.
 */
#include "csvset.h"

#include "cardmanager.h"
#include "csvcodec.h"
#include "filename.h"

#include <QHash>
#include <QRegularExpression>

#include <cstdint>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace kartelo::cli::csv {

namespace {

// The values index the list Columns() returns as well as the per-field column table, so both must
// keep this order. The three attributes must also stay adjacent, since Row::Integer picks them out
// as the range kSage to kKotehan.
enum Column : int {
    kKind,
    kName,
    kAddRes,
    kSerious,
    kArashi,
    kDqn,
    kAori,
    kMatari,
    kSage,
    kTrip,
    kKotehan,
    kMsg,
    kBitmap,
    kColumnCount
};

// Pairs a column with the card member it fills, so that export and import loop over the same table
// and cannot disagree on a field.
constexpr std::pair<Column, int32_t TCard::*> kNumbers[] = {{kAddRes, &TCard::AddRes}, {kSerious, &TCard::Serious},
                                                            {kArashi, &TCard::Arashi}, {kDqn, &TCard::Dqn},
                                                            {kAori, &TCard::Aori},     {kMatari, &TCard::Matari}};
// Kept apart from the numbers because these members hold one byte: import limits them to 0 to 255
// and also takes TRUE and FALSE.
constexpr std::pair<Column, uint8_t TCard::*> kAttributes[] = {
    {kSage, &TCard::Sage}, {kTrip, &TCard::Trip}, {kKotehan, &TCard::Kotehan}};

// " {#N}" at the end of a Kind cell: which of the kinds sharing the name the row belongs to.
const QRegularExpression &KindNumber()
{
    static const QRegularExpression re(u" \\{#[0-9]+\\}$"_s);
    return re;
}

// Matches what DescribePicture writes, so that import can tell a description from a file name. The
// two must change together.
const QRegularExpression &Description()
{
    static const QRegularExpression re(
        u"^\\{[0-9]+x[0-9]+, [0-9]+ bpp, (uncompressed|core|compressed), [0-9]+ bytes\\}$"_s);
    return re;
}

// The Kind cell of a kind's name before any number is added.
QString KindCell(const AnsiString &name)
{
    const QString cell = TextToCell(name);
    // A name that itself ends like a number mark, such as "A {#2}", goes out as {hex:...}. Written
    // plainly, it would lose its ending on import, where the mark is removed.
    return KindNumber().match(cell).hasMatch() ? HexCell(name) : cell;
}

// Takes an optional sign and then ASCII digits alone; an empty cell, a lone sign or any other
// character gives no value. The range is left to the caller.
std::optional<int64_t> ParseInteger(QStringView cell)
{
    qsizetype i = (cell.startsWith(u'-') || cell.startsWith(u'+')) ? 1 : 0;
    // Twelve digits at most keep the sum far inside 64 bits, while the longest 32-bit value needs
    // ten. Leading zeros count towards the twelve.
    if (i == cell.size() || cell.size() - i > 12)
        return std::nullopt;
    int64_t value = 0;
    for (; i < cell.size(); ++i) {
        const char16_t c = cell[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // For "-12" the value goes 1, then 12, and the sign is applied at the end to give -12.
        value = value * 10 + (c - u'0');
    }
    return cell.startsWith(u'-') ? -value : value;
}

// What likely made a cell no number: digits typed full-width (１２), or a space around it.
QString NumberHint(const QString &cell)
{
    // Looked for before spaces, so a cell with both faults gets this hint. NFKC normalization
    // turns the full-width digits into the ASCII ones shown as the advice.
    for (const QChar c : cell)
        if (c >= u'０' && c <= u'９')
            return u"; %1 holds full-width digits, which are no number: type them as %2"_s.arg(
                ShownText(cell), ShownText(cell.normalized(QString::NormalizationForm_KC)));
    if (cell.trimmed() != cell && ParseInteger(cell.trimmed()))
        return u"; %1 has spaces around the number"_s.arg(ShownText(cell));
    return QString();
}

// One row of the sheet being read, with the header's columns.
class Row
{
public:
    // Keeps references to the cells and the column table, so a Row must not outlive the record it
    // was made for.
    Row(const QStringList &cells, qsizetype row, const QList<qsizetype> &columnOf)
        : cells_(cells), row_(row), columnOf_(columnOf)
    {
    }

    bool Has(Column c) const { return columnOf_[c] >= 0; }
    const QString &Cell(Column c) const
    {
        // Static, because the function returns a reference. A column the sheet leaves out and a
        // cell cut from the end of a record both read as this empty text.
        static const QString none;
        const qsizetype i = columnOf_[c];
        return i >= 0 && i < cells_.size() ? cells_[i] : none;
    }
    [[noreturn]] void Fail(Column c, const QString &problem) const
    {
        // The table counts from 0 and the error from 1. For a column the sheet lacks, -1 + 1 gives
        // 0, which names the whole row.
        throw ECsvError(row_, columnOf_[c] + 1, Columns()[c], problem);
    }

    AnsiString Text(Column c, const QString &cell) const
    {
        // CellToText knows nothing of the sheet, so its message is thrown again with the row and
        // column added.
        try {
            return CellToText(cell);
        } catch (const EKarteloError &e) {
            Fail(c, e.Message());
        }
    }
    int64_t Integer(Column c, int64_t min, int64_t max, const QString &what) const
    {
        const QString &cell = Cell(c);
        std::optional<int64_t> value = ParseInteger(cell);
        // Spreadsheets may turn a flag into TRUE or FALSE, in either case of letters; these words
        // count as 1 and 0 for the attributes but remain a fault in the other number columns.
        if (!value && c >= kSage && c <= kKotehan) {
            if (cell.compare(u"TRUE"_s, Qt::CaseInsensitive) == 0)
                value = 1;
            else if (cell.compare(u"FALSE"_s, Qt::CaseInsensitive) == 0)
                value = 0;
        }
        if (!value || *value < min || *value > max)
            Fail(c, what + NumberHint(cell));
        return *value;
    }

private:
    const QStringList &cells_;
    qsizetype row_;
    const QList<qsizetype> &columnOf_;
};

// The header: which cell of a row each field is in (-1 when the sheet leaves it out).
QList<qsizetype> ReadHeader(const QStringList &header)
{
    QList<qsizetype> columnOf(kColumnCount, -1);
    for (qsizetype i = 0; i < header.size(); ++i) {
        // A header cell may be empty, as long as no later row has a value under it; takeRecord
        // refuses such a value.
        if (header[i].isEmpty())
            continue;
        const qsizetype field = Columns().indexOf(header[i]);
        if (field < 0) {
            // A sheet saved with another separator comes as one column naming them all.
            const QString separated = header[i].contains(u';') ? u"semicolons"_s
                : header[i].contains(u'\t')                    ? u"tabs"_s
                                                               : QString();
            const QString hint = separated.isEmpty()
                ? QString()
                : u"; the sheet seems separated by %1: save it as CSV with commas as the separator"_s.arg(separated);
            throw ECsvError(1, i + 1, header[i],
                            u"unknown column; the columns are %1"_s.arg(Columns().join(u", ")) + hint);
        }
        if (columnOf[field] >= 0)
            throw ECsvError(1, i + 1, header[i], u"the column appears twice"_s);
        // With the header "Msg,Kind", the entry for kMsg becomes 0, the one for kKind becomes 1
        // and the rest stay -1.
        columnOf[field] = i;
    }
    return columnOf;
}

} // namespace

const QStringList &Columns()
{
    // Header cells are matched against these names exactly, letter case included, and the index
    // found is used as a Column.
    static const QStringList columns{u"Kind"_s,    u"Name"_s, u"AddRes"_s, u"Serious"_s, u"Arashi"_s,
                                     u"Dqn"_s,     u"Aori"_s, u"Matari"_s, u"Sage"_s,    u"Trip"_s,
                                     u"Kotehan"_s, u"Msg"_s,  u"Bitmap"_s};
    return columns;
}

namespace {

// A picture file's name as a cell: as it reads, or {hex:...} with its bytes when they are not
// all UTF-8 (see filename.h), which no sheet's text can hold.
QString PathCell(const QString &path)
{
    // Import undoes this by turning a hex cell back into bytes and those into a file name.
    if (!HasForeignBytes(path))
        return path;
    const QByteArray bytes = FileNameToBytes(path);
    return HexCell(AnsiString(bytes.constData(), size_t(bytes.size())));
}

QByteArray ToBytes(const AnsiString &text) { return QByteArray(text.data(), qsizetype(text.size())); }

} // namespace

QString DescribePicture(const TBitmap &picture)
{
    const TBmpImage &image = *picture.Data();
    const QString form = image.Form == BmpForm::Core ? u"core"_s
        : image.Form == BmpForm::Compressed          ? u"compressed"_s
                                                     : u"uncompressed"_s;
    return u"{%1x%2, %3 bpp, %4, %5 bytes}"_s.arg(picture.Width())
        .arg(picture.Height())
        .arg(picture.BitsPerPixel())
        .arg(form)
        .arg(picture.StoredSize());
}

QStringList KindCells(const TCardManager &set)
{
    QStringList cells;
    QHash<QString, int> kindsNamed; // Kind cells written so far, and how many kinds had each
    for (qsizetype k = 0; k < set.Count(); ++k) {
        QString kind = KindCell(set.Items(k)->Name);
        // Kinds named A, B, A give "A", "B" and "A {#2}". The count belongs to the finished cell,
        // so names written in hexadecimal are numbered in the same way.
        if (const int count = ++kindsNamed[kind]; count > 1)
            kind += u" {#%1}"_s.arg(count);
        cells.append(kind);
    }
    return cells;
}

QString SetToCsv(const TCardManager &set, const PictureToCell &picture)
{
    QString out;
    AppendRecord(out, Columns());
    const QStringList kinds = KindCells(set);
    QStringList row(kColumnCount);
    for (qsizetype k = 0; k < set.Count(); ++k) {
        const TCardHolder &holder = *set.Items(k);
        const QString &kind = kinds[k];
        if (holder.Count() == 0) {
            // The row list is reused between kinds, so the values of the last card written must be
            // cleared first.
            row.fill(QString());
            row[kKind] = kind.isEmpty() ? HexCell(holder.Name) : kind; // an empty row would be skipped
            AppendRecord(out, row);
        }
        for (qsizetype c = 0; c < holder.Count(); ++c) {
            const TCard &card = *holder.Items(c);
            row[kKind] = kind;
            row[kName] = TextToCell(card.Name);
            // Numbers are written even when 0. A card's row therefore has more than its Kind cell
            // filled, which is how import tells it from a kind without cards.
            for (const auto &[column, field] : kNumbers)
                row[column] = QString::number(card.*field);
            for (const auto &[column, field] : kAttributes)
                row[column] = QString::number(card.*field);
            row[kMsg] = TextToCell(card.Msg);
            // The callback is asked for non-empty pictures alone; the first card of the third kind
            // gets the name "3-1".
            row[kBitmap] =
                card.Bitmap.Empty() ? QString() : PathCell(picture(card.Bitmap, u"%1-%2"_s.arg(k + 1).arg(c + 1)));
            AppendRecord(out, row);
        }
    }
    return out;
}

void RecordsToSet(const RecordSource &each, TCardManager &set, const PictureFromCell &picture)
{
    // Each record is taken as it is read and let go, so that the sheet's cells are never held
    // all at once; cells left empty at the end of a record count for nothing (a sheet padded to
    // thousands of empty columns).
    QStringList header;
    QList<qsizetype> columnOf;
    QHash<QString, TCardHolder *> kinds;
    TCardHolder *onlyKind = nullptr; // without a Kind column every card goes into one kind
    // Takes one record after the header, where r is its index; the header being 0, r + 1 is the
    // row a spreadsheet shows.
    const auto takeRecord = [&](const QStringList &cells, qsizetype r) {
        const Row row(cells, r + 1, columnOf);
        bool blank = true, onlyKindCell = true;
        for (qsizetype i = 0; i < cells.size(); ++i) {
            if (cells[i].isEmpty())
                continue;
            if (i >= header.size() || header[i].isEmpty())
                throw ECsvError(r + 1, i + 1, QString(), u"a value in a column the header row does not name"_s);
            blank = false;
            // Without a Kind column the table holds -1, which no index equals, so any value in the
            // row then makes it a card.
            onlyKindCell = onlyKindCell && i == columnOf[kKind];
        }
        if (blank)
            return;

        TCardHolder *holder = nullptr;
        if (row.Has(kKind)) {
            // The whole cell is the key, mark included, so "A" and "A {#2}" stay two kinds though
            // both are named "A". Cells are compared as written: "A" and "{hex:41}" also make two
            // kinds. An empty Kind cell is a key of its own and does not repeat the kind above.
            const QString key = row.Cell(kKind);
            holder = kinds.value(key);
            if (!holder) {
                QString name = key;
                name.remove(KindNumber());
                // The set passed in is the holder's tie to it; the table of kinds keeps plain
                // pointers for lookup and deletes nothing.
                holder = new TCardHolder(&set);
                holder->Name = row.Text(kKind, name);
                kinds.insert(key, holder);
            }
        } else {
            holder = onlyKind ? onlyKind : (onlyKind = new TCardHolder(&set));
        }
        if (onlyKindCell)
            return; // a kind without cards

        TCard &card = *new TCard(holder);
        // The column's presence decides here, not the cell's content: an empty cell sets an empty
        // name, whereas an empty number cell below keeps the default.
        if (row.Has(kName))
            card.SetName(row.Text(kName, row.Cell(kName)));
        for (const auto &[column, field] : kNumbers)
            if (!row.Cell(column).isEmpty())
                card.*field = int32_t(row.Integer(column, INT32_MIN, INT32_MAX,
                                                  u"a whole number from -2147483648 to "
                                                  u"2147483647 is expected"_s));
        for (const auto &[column, field] : kAttributes)
            if (!row.Cell(column).isEmpty())
                card.*field = uint8_t(row.Integer(column, 0, 255,
                                                  u"an attribute byte from 0 to 255 (or TRUE, "
                                                  u"FALSE) is expected"_s));
        if (row.Has(kMsg))
            card.SetMsg(row.Text(kMsg, row.Cell(kMsg)));
        const QString bitmap = row.Cell(kBitmap);
        if (bitmap.isEmpty())
            return;
        if (Description().match(bitmap).hasMatch())
            row.Fail(kBitmap,
                     u"a picture given by its description cannot be built; dump the "
                     u"set with --pictures"_s);
        try {
            // The conversion of a hex cell is inside the try as well, so bad digits are reported
            // with the card's name and kind just like a picture that fails to load.
            const TBitmap loaded = picture(IsHexCell(bitmap) ? FileNameFromBytes(ToBytes(CellToText(bitmap))) : bitmap);
            card.Bitmap.Assign(&loaded);
        } catch (const EKarteloError &e) {
            // The card, by the names the sheet gives it.
            row.Fail(kBitmap,
                     u"%1 (the picture of card \"%2\" of kind \"%3\")"_s.arg(e.Message(), ShownText(row.Cell(kName)),
                                                                             ShownText(row.Cell(kKind))));
        }
    };
    qsizetype r = 0; // the record's index, the header's 0
    each([&](QStringList &cells) {
        // Done for the header too. What is left ends in a filled cell, and a blank record becomes
        // an empty list that still counts as a row.
        while (!cells.isEmpty() && cells.last().isEmpty())
            cells.removeLast();
        if (r++ == 0) {
            header = std::move(cells);
            // takeRecord sees the header and this table by reference, so they must be filled
            // before the second record arrives.
            columnOf = ReadHeader(header);
            return;
        }
        takeRecord(cells, r - 1);
    });
    // Reached when the source gave no record at all. A blank first record counts as a header
    // without columns, and the first value below it is then refused.
    if (r == 0)
        throw ECsvError(1, 0, QString(),
                        u"the header row is missing; its cells name the columns %1"_s.arg(Columns().join(u", ")));
}

void CsvToSet(QStringView text, TCardManager &set, const PictureFromCell &picture)
{
    // The view is captured without copying its characters, which must stay alive until the call
    // returns.
    RecordsToSet([text](const auto &record) { ParseEach(text, record); }, set, picture);
}

void CsvFileToSet(QIODevice &file, Encoding encoding, TCardManager &set, const PictureFromCell &picture)
{
    RecordsToSet([&file, encoding](const auto &record) { ReadEach(file, encoding, record); }, set, picture);
}

} // namespace kartelo::cli::csv
