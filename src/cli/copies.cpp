/*
 * Works out how many copies of each card are wanted, from one count for the whole set or from a
 * sheet with a row per card. FromArguments gives all cards a starting count, then for a sheet has
 * Records turn the file into rows and SheetReader overwrite the counts of the cards they name; a
 * card the sheet leaves out keeps one copy. Trouble with the sheet is thrown as CopiesError, which
 * carries the exit status. Counts are kept by position of kind and card, so they fit the set only
 * while its order stays the same.
 */
#include "copies.h"

#include "cardmanager.h"
#include "csvcodec.h"
#include "csvset.h"
#include "errors.h"
#include "exitcode.h"
#include "filename.h"
#include "setfile.h"
#include "xlsxset.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace kartelo::cli {

const Option kCopiesOption{u"--copies"_s, u"N|SHEET"_s};

namespace {

// A copies sheet names a few thousand cards at most; a larger file is no copies sheet.
constexpr qint64 kLargestSheet = qint64(64) << 20;

// Whether the option's value is meant as a count rather than a file: digits, perhaps with a
// sign, a decimal point or spaces around them (which the count then refuses).
bool LooksLikeCount(const QString &value)
{
    // "-5", "2.5" and " 3 " match and so are judged as counts, while "3a" is taken for a file
    // name. A sheet whose name is only digits can still be given with a folder, as "./12".
    static const QRegularExpression re(u"^\\s*[+-]?[0-9]+(\\.[0-9]*)?\\s*$"_s);
    return re.match(value).hasMatch();
}

// The records of the sheet file: a workbook's first worksheet (a .xlsx name, or a zip
// archive's first bytes), or a CSV file in UTF-8 or, failing that, code page 932.
QList<QStringList> Records(const QString &path)
{
    const QString shown = ShownFileName(path);
    QFile file;
    if (!OpenRegularFile(file, path))
        throw CopiesError(u"%1: %2 (%3)"_s.arg(shown, OpenFailureText(), OpenFailureReason(path)), kExitCannotOpen);
    // Checked before readAll so that a huge file is not first read into memory; the shift by 20
    // turns the limit into 64 for the message.
    if (file.size() > kLargestSheet)
        throw CopiesError(u"%1: larger than a copies sheet can be (%2 MB)"_s.arg(shown).arg(kLargestSheet >> 20),
                          kExitFailed);
    const QByteArray bytes = file.readAll();
    // readAll cannot report a failure itself and may return only part of the file, so the error
    // has to be asked for.
    if (file.error() != QFileDevice::NoError)
        throw CopiesError(u"%1: %2"_s.arg(shown, file.errorString()), kExitFailed);
    try {
        // Either sign is enough: a workbook under another name is known by its bytes, and a file
        // named .xlsx is not tried as CSV.
        if (path.endsWith(u".xlsx"_s, Qt::CaseInsensitive) || bytes.startsWith("PK\x03\x04"))
            return xlsx::XlsxRows(bytes);
        QString text;
        // UTF-8 has to come first: many UTF-8 byte sequences are also valid in code page 932 and
        // would be read as the wrong characters without an error.
        try {
            text = csv::Decode(bytes, csv::Encoding::Utf8);
        } catch (const csv::ECsvError &) {
            text = csv::Decode(bytes, csv::Encoding::Cp932);
        }
        return csv::Parse(text);
    } catch (const EKarteloError &e) {
        throw CopiesError(u"%1: %2"_s.arg(shown, e.Message()), kExitFailed);
    }
}

// The set's bytes of a cell, or nothing when the cell cannot stand for any (characters that
// code page 932 lacks).
std::optional<AnsiString> TextOf(const QString &cell)
{
    // The exception becomes an empty result so that callers can answer with their own message,
    // naming the row.
    try {
        return csv::CellToText(cell);
    } catch (const EKarteloError &) {
        return std::nullopt;
    }
}

// A count of copies, of a card or in a cell: a whole number from 0 to kMostCopies.
std::optional<int> CountOf(const QString &text)
{
    const QString trimmed = text.trimmed();
    static const QRegularExpression digits(u"^[0-9]{1,9}$"_s);
    // Nine digits at most keep toInt within range (999999999 fits an int); a sign, a decimal point
    // or an empty cell does not match and gives nothing.
    if (!digits.match(trimmed).hasMatch())
        return std::nullopt;
    const int count = trimmed.toInt();
    return count <= kMostCopies ? std::optional<int>(count) : std::nullopt;
}

// Reads the copies sheet into the counts, one for each card of the set.
class SheetReader
{
public:
    // Keeps references to the set and the counts, so both must outlive the reader. The counts must
    // already hold an entry for each card, because givenIn_ takes its shape from them and ReadRow
    // indexes both by the set's positions.
    SheetReader(const QString &path, const TCardManager &set, QList<QList<int>> &counts)
        : shown_(ShownFileName(path)), set_(set), counts_(counts)
    {
        const QStringList cells = csv::KindCells(set);
        // Empty cells are left out, so a row with an empty Kind cell goes on to KindOf's search by
        // name.
        for (qsizetype k = 0; k < cells.size(); ++k)
            if (!cells[k].isEmpty())
                kindCells_.insert(cells[k], k);
        for (const QList<int> &kind : counts)
            givenIn_.append(QList<qsizetype>(kind.size(), 0));
    }

    // Expects the header as the first record and finds the columns before reading rows, since
    // ReadRow depends on their positions.
    void Read(const QList<QStringList> &records)
    {
        if (records.isEmpty())
            Fail(1, u"the sheet is empty; its first row names the columns Kind, Name and Copies"_s);
        const QStringList &header = records.first();
        // Spaces and case are ignored, so " copies " is found; of two columns with the same name
        // the first is used.
        const auto column = [&header](const QString &name) {
            for (qsizetype c = 0; c < header.size(); ++c)
                if (header[c].trimmed().compare(name, Qt::CaseInsensitive) == 0)
                    return c;
            // The cast gives both returns one type, which the lambda's deduced return type
            // requires.
            return qsizetype(-1);
        };
        kind_ = column(u"Kind"_s);
        name_ = column(u"Name"_s);
        copies_ = column(u"Copies"_s);
        card_ = column(u"Card"_s);
        // Card is not required: without it card_ stays -1, its cell reads as empty and cards are
        // found by name.
        for (const auto &[at, name] : {std::pair{kind_, u"Kind"_s}, {name_, u"Name"_s}, {copies_, u"Copies"_s}})
            if (at < 0)
                Fail(1,
                     u"no %1 column; a copies sheet names the columns Kind, Name and Copies (and Card for "
                     u"a kind with two cards of one name)"_s.arg(name));
        // Rows are numbered as a sheet shows them, the header being row 1, so record 1 is reported
        // as row 2.
        for (qsizetype r = 1; r < records.size(); ++r)
            ReadRow(r + 1, records[r]);
    }

private:
    // Must not return: callers go straight on as if their check had passed, for example to *count
    // or named.first().
    [[noreturn]] void Fail(qsizetype row, const QString &problem) const
    {
        throw CopiesError(u"%1: row %2: %3"_s.arg(shown_).arg(row).arg(problem), kExitFailed);
    }

    // Stores a count only after all checks on the row have passed. Rows before a failing one are
    // already stored, but the exception makes FromArguments drop the whole result.
    void ReadRow(qsizetype row, const QStringList &cells)
    {
        // A column the sheet lacks and a row shorter than the header both read as an empty cell.
        const auto cell = [&cells](qsizetype at) { return at >= 0 && at < cells.size() ? cells[at] : QString(); };
        // Blank rows are skipped but still counted, so later messages name the right row.
        if (std::all_of(cells.begin(), cells.end(), [](const QString &c) { return c.trimmed().isEmpty(); }))
            return;
        const QString kindCell = cell(kind_), nameCell = cell(name_), countCell = cell(copies_);
        const qsizetype k = KindOf(row, kindCell);
        const TCardHolder &holder = *set_.Items(k);
        const qsizetype c = cell(card_).trimmed().isEmpty()
            ? CardNamed(row, holder, kindCell, nameCell)
            : CardNumbered(row, holder, kindCell, nameCell, cell(card_));
        const std::optional<int> count = CountOf(countCell);
        if (!count)
            Fail(
                row,
                countCell.trimmed().isEmpty()
                    ? u"the Copies cell is empty"_s
                    : u"Copies takes a whole number from 0 to %1, not %2"_s.arg(kMostCopies).arg(ShownText(countCell)));
        // Zero can stand for "none" because data rows start at 2. A second row for a card is
        // refused even if it gives the same count.
        if (const qsizetype earlier = givenIn_[k][c]; earlier > 0)
            Fail(row,
                 u"card %1 of kind %2 has its copies in row %3 already"_s.arg(c + 1)
                     .arg(ShownText(kindCell))
                     .arg(earlier));
        givenIn_[k][c] = row;
        counts_[k][c] = *count;
    }

    // The kind a Kind cell names: as dump writes it (" {#N}" telling kinds of one name apart),
    // or by the one kind of that name.
    qsizetype KindOf(qsizetype row, const QString &cell) const
    {
        // The spelling dump uses is tried first because it settles which kind is meant: with two
        // kinds named Elf, "Elf {#2}" finds the second, where a search by name would be ambiguous.
        if (const auto found = kindCells_.constFind(cell); found != kindCells_.cend())
            return *found;
        // Gathers all matches instead of stopping at the first, so that an ambiguous name is
        // refused rather than silently given to one kind.
        QList<qsizetype> named;
        if (const std::optional<AnsiString> name = TextOf(cell))
            for (qsizetype k = 0; k < set_.Count(); ++k)
                if (set_.Items(k)->Name == *name)
                    named.append(k);
        if (named.isEmpty())
            Fail(row, u"the set has no kind named %1"_s.arg(ShownText(cell)));
        if (named.size() > 1)
            Fail(row,
                 u"%1 kinds are named %2; name the second and later as dump does (\"%3 {#2}\")"_s.arg(named.size())
                     .arg(ShownText(cell), ShownText(cell)));
        return named.first();
    }

    // Compares names as code page bytes. A name that cannot be written in the code page matches no
    // card and is reported like an unknown one; a name shared by several cards is refused.
    qsizetype CardNamed(qsizetype row, const TCardHolder &holder, const QString &kindCell,
                        const QString &nameCell) const
    {
        QList<qsizetype> named;
        if (const std::optional<AnsiString> name = TextOf(nameCell))
            for (qsizetype c = 0; c < holder.Count(); ++c)
                if (holder.Items(c)->Name == *name)
                    named.append(c);
        if (named.isEmpty())
            Fail(row, u"kind %1 has no card named %2"_s.arg(ShownText(kindCell), ShownText(nameCell)));
        if (named.size() > 1)
            Fail(row,
                 u"kind %1 has %2 cards named %3; give the card's number in the kind (from 1) in a Card "
                 u"column"_s.arg(ShownText(kindCell))
                     .arg(named.size())
                     .arg(ShownText(nameCell)));
        return named.first();
    }

    qsizetype CardNumbered(qsizetype row, const TCardHolder &holder, const QString &kindCell, const QString &nameCell,
                           const QString &numberCell) const
    {
        static const QRegularExpression digits(u"^[0-9]{1,9}$"_s);
        const QString number = numberCell.trimmed();
        // "3" becomes index 2; "0" and text that is no number both become -1 and fail the range
        // check below.
        const qsizetype c = digits.match(number).hasMatch() ? number.toLongLong() - 1 : -1;
        if (c < 0 || c >= holder.Count())
            Fail(row,
                 holder.Count() == 0
                     ? u"kind %1 has no cards"_s.arg(ShownText(kindCell))
                     : u"Card takes a card's number in kind %1, from 1 to %2, not %3"_s.arg(ShownText(kindCell))
                           .arg(holder.Count())
                           .arg(ShownText(numberCell)));
        // The name is a cross-check on the number and may be left blank. A name the code page
        // lacks gives an empty optional, which never equals the card's name, so it is refused too.
        if (!nameCell.trimmed().isEmpty() && TextOf(nameCell) != holder.Items(c)->Name)
            Fail(row,
                 u"card %1 of kind %2 is named %3, not %4"_s.arg(c + 1).arg(
                     ShownText(kindCell), ShownText(FromAnsi(holder.Items(c)->Name)), ShownText(nameCell)));
        return c;
    }

    QString shown_;
    const TCardManager &set_;
    QList<QList<int>> &counts_;
    QHash<QString, qsizetype> kindCells_;
    QList<QList<qsizetype>> givenIn_; // the row that gave each card its copies, 0 for none
    // Column positions in the header, -1 for a missing column; once Read has passed its header
    // checks only card_ can still be -1.
    qsizetype kind_ = -1, name_ = -1, copies_ = -1, card_ = -1;
};

} // namespace

// toStdString encodes as UTF-8, so what() has to be read back as UTF-8.
CopiesError::CopiesError(const QString &message, int status)
    : std::runtime_error(message.toStdString()), status_(status)
{
}

// Looks only at the value's text and opens no sheet, so it needs no set. WholeNumber is called for
// its refusal of a bad count; its result is dropped here.
void TCopies::Check(const Arguments &arguments)
{
    if (!arguments.Has(kCopiesOption))
        return;
    const QString value = arguments.Value(kCopiesOption);
    if (LooksLikeCount(value))
        WholeNumber(kCopiesOption.Name, value, 0, kMostCopies);
    else if (value == u"-"_s)
        throw UsageError{u"--copies takes a count or a sheet file; standard input (-) is none"_s};
}

TCopies TCopies::FromArguments(const Arguments &arguments, const TCardManager &set)
{
    Check(arguments);
    const QString value = arguments.Value(kCopiesOption);
    const bool sheet = !value.isEmpty() && !LooksLikeCount(value);
    // An empty value and a sheet both start from 1; only a plain count is parsed.
    const int each = value.isEmpty() || sheet ? 1 : WholeNumber(kCopiesOption.Name, value, 0, kMostCopies);
    TCopies copies;
    for (qsizetype k = 0; k < set.Count(); ++k)
        copies.counts_.append(QList<int>(set.Items(k)->Count(), each));
    // The reader writes into copies.counts_ by reference, so the loop above must have sized it
    // first.
    if (sheet)
        SheetReader(value, set, copies.counts_).Read(Records(value));
    return copies;
}

// Both positions must lie within the set given to FromArguments, as at() needs a valid index.
int TCopies::Of(qsizetype holder, qsizetype card) const { return counts_.at(holder).at(card); }

qsizetype TCopies::TotalOf(qsizetype holder) const
{
    // Summed as qsizetype, so on 64-bit systems large sets times large counts do not overflow an
    // int.
    qsizetype total = 0;
    for (const int count : counts_.at(holder))
        total += count;
    return total;
}

qsizetype TCopies::Total() const
{
    qsizetype total = 0;
    for (qsizetype k = 0; k < counts_.size(); ++k)
        total += TotalOf(k);
    return total;
}

} // namespace kartelo::cli
