/*
 * Turns CSV sheets into records of cells and back, and card texts into single cells and back. On
 * reading, ReadEach decodes a device piece by piece and feeds RecordReader, which hands each
 * finished record to a callback; Decode and Parse do the same work on bytes and text already in
 * memory. On writing, AppendRecord builds the text and Encode turns it into bytes, while
 * TextToCell and CellToText are the two directions for one cell. Where bytes or characters cannot
 * be converted, Locate works out the row and column for the error from an offset in the text.
 */
#include "csvcodec.h"

#include "filename.h"

#include <QIODevice>
#include <QStringDecoder>
#include <QStringEncoder>

using namespace Qt::Literals::StringLiterals;

namespace kartelo::cli::csv {

namespace {

constexpr const char *kCodePage = "windows-31j";
constexpr char kBom[] = "\xEF\xBB\xBF";
constexpr QStringView kHexOpen = u"{hex:";

// Rows and columns count from 1. A column of 0 stands for the whole row, and the column's name is
// then left out as well. Row 3 with column 28 gives "row 3, column AB".
QString Place(qsizetype row, qsizetype column, const QString &columnName)
{
    QString place = u"row %1"_s.arg(row);
    if (column > 0) {
        place += u", column %1"_s.arg(ColumnLetters(column));
        if (!columnName.isEmpty())
            place += u" (%1)"_s.arg(ShownText(columnName));
    }
    return place;
}

bool IsLineBreak(QChar c) { return c == u'\r' || c == u'\n'; }

// True when every CR is followed by LF and every LF follows a CR, and no control character
// other than tab stands in the text.
bool PlainControls(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x20 || c == u'\t')
            continue;
        // CR LF is passed over as a pair; a CR or LF on its own falls through to the refusal.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            ++i;
            continue;
        }
        return false;
    }
    return true;
}

int HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

} // namespace

ECsvError::ECsvError(qsizetype row, qsizetype column, const QString &columnName, const QString &problem)
    : EKarteloError(Place(row, column, columnName) + u": "_s + problem), row_(row), column_(column)
{
}

// Counts in base 26 without a zero digit, hence the 1 taken off before each division: 26 is Z and
// 27 is AA. For 28, 27 % 26 gives B, then n becomes 27 / 26 = 1 and puts A in front: AB. A column
// of 0 gives an empty text.
QString ColumnLetters(qsizetype column)
{
    QString letters;
    for (qsizetype n = column; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + char16_t((n - 1) % 26)));
    return letters;
}

RecordReader::RecordReader(std::function<void(QStringList &cells)> record) : record_(std::move(record)) {}

// Returns how many characters were used up, up to the start of the first unfinished record. The
// caller removes those and gives the rest again with more text behind it; nothing of a half-read
// record is kept between calls. Without `last`, "a,b\nc,d" hands out a and b and returns 4, since
// d may go on. With `last`, the end of the text ends the record.
qsizetype RecordReader::Take(QStringView text, bool last)
{
    const qsizetype n = text.size();
    QStringList cells;
    qsizetype recordStart = 0; // where the record being read begins
    qsizetype i = 0;
    const auto finish = [&] {
        // The callback gets the list itself and may move the cells out, as it is cleared straight
        // after.
        record_(cells);
        cells.clear();
        ++row_;
    };
    while (i < n) {
        const qsizetype column = cells.size() + 1;
        QString cell;
        if (text[i] == u'"') {
            ++i;
            for (;;) {
                const qsizetype quote = text.indexOf(u'"', i);
                // A quote that is the last character given may be the first half of a doubled one,
                // so it settles nothing until more text comes or the text is known to end.
                if (quote < 0 || (!last && quote + 1 == n)) {
                    if (!last)
                        return recordStart; // the cell goes on in text not yet given
                    throw ECsvError(row_, column, QString(),
                                    u"the quoted cell does not end (a closing \" is missing)"_s);
                }
                cell += text.sliced(i, quote - i);
                i = quote + 1;
                // A doubled quote stands for one quote and the cell goes on: "a""b" in the sheet
                // is read as a"b.
                if (i < n && text[i] == u'"') {
                    cell += u'"';
                    ++i;
                    continue;
                }
                break;
            }
            if (i < n && text[i] != u',' && !IsLineBreak(text[i]))
                throw ECsvError(row_, column, QString(),
                                u"text after the closing quote; a quoted cell ends at a comma "
                                u"or the end of the row, and a quote inside it is written \"\""_s);
        } else {
            const qsizetype start = i;
            while (i < n && text[i] != u',' && !IsLineBreak(text[i])) {
                if (text[i] == u'"')
                    throw ECsvError(row_, column, QString(),
                                    u"a quote in a cell that does not begin with one; put the "
                                    u"cell in quotes and write the quote as \"\""_s);
                ++i;
            }
            cell = text.sliced(start, i - start).toString();
        }
        // The record, the cell, or a CR that may begin CR LF goes on in text not yet given.
        if (!last && (i >= n || (text[i] != u'\n' && i + 1 >= n)))
            return recordStart;
        cells.append(cell);
        // The last record needs no line break after it.
        if (i >= n) {
            finish();
            return n;
        }
        if (text[i] == u',') {
            ++i;
            if (i >= n) { // a comma at the very end: one more, empty, cell
                cells.append(QString());
                finish();
                return n;
            }
            continue;
        }
        // CR LF, a lone CR and a lone LF each end one row. Unless the text ends here, the check
        // above has made sure that the character after a CR is there to look at.
        i += (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n') ? 2 : 1;
        finish();
        recordStart = i;
    }
    // Reached when the text is empty or ends in a line break, so that a final line break adds no
    // record. A blank line does give one, with a single empty cell.
    return n;
}

void ParseEach(QStringView text, const std::function<void(QStringList &cells)> &record)
{
    RecordReader(record).Take(text, true);
}

namespace {

// The first character of the bytes that does not decode, counted in characters decoded
// before it; the bytes begin on a character's first byte.
qsizetype FirstUndecoded(QByteArrayView bytes, Encoding encoding)
{
    // This decoder keeps its state between calls: the first bytes of a longer character give no
    // output until its last byte arrives, so only whole characters are counted. A character cut
    // off by the end of the bytes raises no error here, and the count then stands at the place
    // where it begins.
    QStringDecoder step =
        encoding == Encoding::Utf8 ? QStringDecoder(QStringConverter::Utf8) : QStringDecoder(kCodePage);
    qsizetype decoded = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const QString part = step.decode(bytes.sliced(i, 1));
        if (step.hasError())
            break;
        decoded += part.size();
    }
    return decoded;
}

[[noreturn]] void ThrowUndecodable(QStringView text, qsizetype offset, qsizetype firstRow, Encoding encoding)
{
    const auto [row, column] = Locate(text, offset);
    // The text begins at firstRow, and Locate counts from 1 within it: with firstRow 10, a fault
    // in the third row of the text is in row 12.
    throw ECsvError(firstRow + row - 1, column, QString(),
                    encoding == Encoding::Utf8 ? u"the bytes are not UTF-8; a sheet saved in Shift-JIS is read with "
                                                 u"--encoding cp932"_s
                                               : u"the bytes are not code page 932 (Shift-JIS)"_s);
}

} // namespace

void ReadEach(QIODevice &device, Encoding encoding, const std::function<void(QStringList &cells)> &record)
{
    constexpr qint64 kPiece = 1 << 20;
    RecordReader reader(record);
    QByteArray bytes; // read and not yet decoded
    QString text;     // decoded, from the start of a record not yet taken
    qint64 want = kPiece;
    bool start = true;
    for (bool end = false; !end;) {
        const QByteArray piece = device.read(want);
        // An empty read means either the end or a failure; only a device that is still open and
        // not at its end has failed.
        if (piece.isEmpty() && device.isOpen() && !device.atEnd())
            throw EKarteloError(device.errorString());
        // A short read is not the end, as a device may give less than was asked for; only an empty
        // one is.
        end = piece.isEmpty();
        bytes += piece;
        if (start) {
            // The byte order mark may be split over two reads, so nothing is decoded before three
            // bytes are there or the device has ended.
            if (bytes.size() < 3 && !end)
                continue;
            // The mark outranks the encoding asked for, here and in Decode. It is removed so that
            // it does not become part of the first cell.
            if (bytes.startsWith(kBom)) {
                bytes.remove(0, 3);
                encoding = Encoding::Utf8;
            }
            start = false;
        }
        // Decoded up to the last line break read: neither CR nor LF is ever part of a character
        // of more than one byte, so that every part decodes on its own.
        qsizetype cut = bytes.size();
        if (!end) {
            // With no line break in the bytes both are -1 and the cut is 0: nothing is decoded in
            // this round and the bytes wait for the next piece.
            const qsizetype lf = bytes.lastIndexOf('\n'), cr = bytes.lastIndexOf('\r');
            cut = std::max(lf, cr) + 1;
        }
        if (cut > 0) {
            const QByteArrayView part = QByteArrayView(bytes).first(cut);
            QStringDecoder decoder = encoding == Encoding::Utf8
                ? QStringDecoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless)
                : QStringDecoder(kCodePage, QStringConverter::Flag::Stateless);
            // The part's characters follow those already waiting in the text, so an offset found
            // within the part has to be moved on by this much.
            const qsizetype before = text.size();
            text += decoder.decode(part);
            if (decoder.hasError())
                ThrowUndecodable(text, before + FirstUndecoded(part, encoding), reader.Row(), encoding);
            bytes.remove(0, cut);
        }
        // Called even when nothing was decoded, because at the end the record still waiting in the
        // text has to be handed out.
        const qsizetype taken = reader.Take(text, end);
        text.remove(0, taken);
        // A record longer than a piece: what is read grows with it, so that it is not read
        // again and again from its start.
        want = std::max<qint64>(kPiece, std::max<qint64>(text.size(), bytes.size()));
    }
}

QList<QStringList> Parse(QStringView text)
{
    QList<QStringList> records;
    ParseEach(text, [&records](QStringList &cells) { records.append(cells); });
    return records;
}

// Follows the same rules for quotes and line breaks as RecordReader, but never throws, so it can
// be used on text that is itself at fault. In a,"b,c",d the offset 8 (the d) gives row 1, column
// 3, as the comma inside the quotes does not count. An offset past the end gives the place of the
// end.
std::pair<qsizetype, qsizetype> Locate(QStringView text, qsizetype offset)
{
    qsizetype row = 1, column = 1;
    bool quoted = false, cellStart = true;
    for (qsizetype i = 0; i < offset && i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < text.size() && text[i + 1] == u'"')
                    ++i;
                else
                    quoted = false;
            }
            continue;
        }
        // A quote opens a quoted cell only as the cell's first character; further on it is an
        // ordinary one.
        if (c == u'"' && cellStart) {
            quoted = true;
            cellStart = false;
        } else if (c == u',') {
            ++column;
            cellStart = true;
        } else if (IsLineBreak(c)) {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            ++row;
            column = 1;
            cellStart = true;
        } else {
            cellStart = false;
        }
    }
    return {row, column};
}

void AppendRecord(QString &out, const QStringList &cells)
{
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0)
            out += u',';
        const QString &cell = cells[i];
        // Only a comma, a quote or a line break makes quotes necessary, as these are what the
        // reader would take for structure. The cell a"b is written as "a""b", and a cell with
        // spaces only is left as it is.
        bool quote = false;
        for (const QChar c : cell)
            quote = quote || c == u',' || c == u'"' || IsLineBreak(c);
        if (!quote) {
            out += cell;
            continue;
        }
        out += u'"';
        for (const QChar c : cell) {
            if (c == u'"')
                out += u'"';
            out += c;
        }
        out += u'"';
    }
    out += u"\r\n"_s;
}

QByteArray Encode(const QString &text, Encoding encoding)
{
    // UTF-8 is written with the byte order mark, by which ReadEach and Decode know the encoding
    // whatever they are told.
    if (encoding == Encoding::Utf8)
        return QByteArray(kBom) + text.toUtf8();
    // The code page's converter may stand a near character in for one it lacks ("e" for "é"):
    // only what decodes back to the same characters is written.
    auto encode = [](QStringView part, QByteArray &bytes) {
        QStringEncoder encoder(kCodePage, QStringConverter::Flag::Stateless);
        bytes = encoder.encode(part);
        if (encoder.hasError())
            return false;
        QStringDecoder decoder(kCodePage, QStringConverter::Flag::Stateless);
        return QString(decoder.decode(bytes)) == part;
    };
    QByteArray bytes;
    if (encode(text, bytes))
        return bytes;
    // Find the first character without a code, one code point at a time.
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is tried as one, since half of it is not a character that could be
        // encoded or shown.
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QByteArray one;
        if (!encode(QStringView(text).sliced(i, length), one)) {
            const auto [row, column] = Locate(text, i);
            throw ECsvError(row, column, QString(),
                            u"\"%1\" cannot be written in code page 932; write the sheet in UTF-8"_s.arg(
                                ShownText(QStringView(text).sliced(i, length).toString())));
        }
        i += length;
    }
    return bytes;
}

// The whole sheet at once, for bytes already in memory. The encoding changed by a byte order mark
// holds for the search for the fault and for the message too.
QString Decode(const QByteArray &bytes, Encoding encoding)
{
    QByteArrayView view(bytes);
    if (view.startsWith(kBom)) {
        view = view.sliced(3);
        encoding = Encoding::Utf8;
    }
    auto decoder = [encoding](QStringConverter::Flags flags) {
        return encoding == Encoding::Utf8 ? QStringDecoder(QStringConverter::Utf8, flags)
                                          : QStringDecoder(kCodePage, flags);
    };
    // Stateless: a character cut short by the end of the file is an error too.
    QStringDecoder whole = decoder(QStringConverter::Flag::Stateless);
    const QString text = whole.decode(view);
    if (!whole.hasError())
        return text;
    const auto [row, column] = Locate(text, FirstUndecoded(view, encoding));
    throw ECsvError(row, column, QString(),
                    encoding == Encoding::Utf8 ? u"the bytes are not UTF-8; a sheet saved in Shift-JIS is read with "
                                                 u"--encoding cp932"_s
                                               : u"the bytes are not code page 932 (Shift-JIS)"_s);
}

// Gives the bytes as lowercase digits, two for each: the bytes 41 and 0A become {hex:410a}.
QString HexCell(const AnsiString &text)
{
    const QByteArray bytes(text.data(), qsizetype(text.size()));
    return kHexOpen.toString() + QString::fromLatin1(bytes.toHex()) + u'}';
}

// The opening does not end in a brace, so a cell that passes has at least both parts, and
// CellToText can cut them off without a negative length. {hex:} passes and stands for no bytes.
bool IsHexCell(QStringView cell) { return cell.startsWith(kHexOpen) && cell.endsWith(u'}'); }

// Leading apostrophes are looked through, so that a text which has one of its own before a formula
// sign gets another from TextToCell: '=1 is written as ''=1, and CellToText takes one off again.
// 'tis has no such sign behind its apostrophe and stays the same both ways.
bool RunsAsFormula(QStringView text)
{
    qsizetype first = 0;
    while (first < text.size() && text[first] == u'\'')
        ++first;
    return first < text.size() && QStringView(u"=+-@\t\r\n").contains(text[first]);
}

QString TextToCell(const AnsiString &text)
{
    if (SurvivesEditing(text)) {
        const QString unicode = FromAnsi(text);
        // A lone CR or LF would come back from CellToText as CR LF, and a text that looks like
        // {hex:41} would come back as the letter A, so both go out as bytes instead.
        if (PlainControls(unicode) && !IsHexCell(unicode))
            return RunsAsFormula(unicode) ? u'\'' + unicode : unicode;
    }
    return HexCell(text);
}

AnsiString CellToText(const QString &cell)
{
    if (IsHexCell(cell)) {
        const QStringView digits = QStringView(cell).sliced(kHexOpen.size(), cell.size() - kHexOpen.size() - 1);
        AnsiString bytes;
        bytes.reserve(size_t(digits.size() / 2));
        // With an odd number of digits the loop does not run at all, so the second digit of a pair
        // is always there. A wrong digit ends the loop, and the byte made from it is dropped by
        // the throw.
        bool valid = digits.size() % 2 == 0;
        for (qsizetype i = 0; valid && i < digits.size(); i += 2) {
            const int high = HexDigit(digits[i].unicode()), low = HexDigit(digits[i + 1].unicode());
            valid = high >= 0 && low >= 0;
            bytes.push_back(char(high * 16 + low));
        }
        if (!valid)
            throw EKarteloError(u"an even number of hexadecimal digits is expected between "
                                u"{hex: and }"_s);
        return bytes;
    }
    // The apostrophe that keeps a text from running as a formula is not part of it.
    const qsizetype start = cell.startsWith(u'\'') && RunsAsFormula(QStringView(cell).sliced(1)) ? 1 : 0;
    // Without a line break to make CR LF, the cell's own characters.
    const bool breaks = cell.contains(u'\r') || cell.contains(u'\n');
    QString text = breaks ? QString() : cell.mid(start);
    if (breaks) {
        text.reserve(cell.size());
        for (qsizetype i = start; i < cell.size(); ++i) {
            const QChar c = cell[i];
            if (!IsLineBreak(c)) {
                text += c;
                continue;
            }
            // A CR LF pair, a lone CR and a lone LF all become one CR LF, so it makes no
            // difference which of them a cell's line breaks were saved with.
            if (c == u'\r' && i + 1 < cell.size() && cell[i + 1] == u'\n')
                ++i;
            text += u"\r\n"_s;
        }
    }
    AnsiString bytes = ToAnsi(text);
    // Checks the converted bytes against the text, so that a character without a code is reported
    // and not silently replaced. Bytes given as {hex:...} have returned above and are not checked.
    if (!ShowsAs(bytes, text))
        throw EKarteloError(u"the text has characters code page 932 lacks; give its bytes as "
                            u"{hex:...}"_s);
    return bytes;
}

} // namespace kartelo::cli::csv
