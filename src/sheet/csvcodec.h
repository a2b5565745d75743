#pragma once

// The spreadsheet form of kartelo-cli: RFC 4180 records in UTF-8 (with a byte order mark)
// or code page 932, and the cells that stand for the set's texts.

#include "errors.h"
#include "text.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;

namespace kartelo::cli::csv {

enum class Encoding { Utf8, Cp932 };

// A fault at a place of a sheet. Rows and columns count from 1 as spreadsheets show them
// (a record with line breaks inside a cell is one row); column 0 names the whole row.
class ECsvError : public EKarteloError
{
public:
    ECsvError(qsizetype row, qsizetype column, const QString &columnName, const QString &problem);
    qsizetype Row() const { return row_; }
    qsizetype Column() const { return column_; }

private:
    qsizetype row_;
    qsizetype column_;
};

// "A" for 1, "Z" for 26, "AA" for 27: the column as spreadsheets name it.
QString ColumnLetters(qsizetype column);

// Reads RFC 4180 records, one list of cells each. A cell in double quotes may hold commas,
// doubled quotes and line breaks; records end at CR LF, LF or CR, and a line break at the end
// of the text starts no further record. Throws ECsvError for a quote inside a cell that does
// not begin with one, text after a closing quote, and a quoted cell that never ends.
QList<QStringList> Parse(QStringView text);
// The same, one record after another as they are read, so that the records need not be held
// together; `record` may take the cells away.
void ParseEach(QStringView text, const std::function<void(QStringList &cells)> &record);

// Reads records from a text given a part at a time.
class RecordReader
{
public:
    explicit RecordReader(std::function<void(QStringList &cells)> record);
    // Reads the records that end inside the text, which begins where a record begins, and
    // gives how many characters they took: the rest is the start of a record that goes on in
    // the text still to come. With `last` the text is all there is, and every record in it
    // is read.
    qsizetype Take(QStringView text, bool last);
    // The row (from 1) of the next record.
    qsizetype Row() const { return row_; }

private:
    std::function<void(QStringList &cells)> record_;
    qsizetype row_ = 1;
};

// Reads the records of a sheet file from the device, decoding and parsing a piece at a time so
// that neither its bytes nor its text are held whole. Decodes as Decode does and throws what
// Decode and Parse throw, and EKarteloError with the device's message when a read fails.
void ReadEach(QIODevice &device, Encoding encoding, const std::function<void(QStringList &cells)> &record);

// The row and column (both from 1) of the cell that holds the character at the offset.
std::pair<qsizetype, qsizetype> Locate(QStringView text, qsizetype offset);

// Appends one record: the cells joined by commas, each quoted when it holds a comma, a quote
// or a line break, then CR LF.
void AppendRecord(QString &out, const QStringList &cells);

// The file's bytes: UTF-8 after a byte order mark, or code page 932. Throws ECsvError at the
// first character the code page lacks.
QByteArray Encode(const QString &text, Encoding encoding);
// The file's text. Bytes that begin with a UTF-8 byte order mark are read as UTF-8 whatever
// the encoding asked for (the mark is dropped). Throws ECsvError at the first byte that is not
// valid in the encoding.
QString Decode(const QByteArray &bytes, Encoding encoding);

// Whether a spreadsheet would run the text as a formula, or drop its first character: after
// any apostrophes it begins with, it begins with "=", "+", "-", "@", a tab or a line break.
bool RunsAsFormula(QStringView text);

// The cell of a text: its characters when they convert from code page 932 and back to the
// same bytes, their line breaks are all CR LF, it holds no other control character than tab,
// and it does not itself read as an escape. Otherwise {hex:...} with the bytes in lower-case
// hexadecimal, for instance {hex:81} for a lone lead byte and {hex:} for an empty text where
// an empty cell would be taken for a blank. A text that RunsAsFormula is written after one
// apostrophe ("'=1+1", "''-3" for "'-3"), which spreadsheets show as text.
QString TextToCell(const AnsiString &text);
QString HexCell(const AnsiString &text);
// True when the cell is written as {hex:...}.
bool IsHexCell(QStringView cell);
// The text of a cell: {hex:...} gives its bytes; any other cell its characters in code page
// 932, with every line break (CR LF, LF or CR) made CR LF, and without its first apostrophe
// when what follows RunsAsFormula. Throws EKarteloError naming what is
// wrong (bad digits, characters the code page lacks).
AnsiString CellToText(const QString &cell);

} // namespace kartelo::cli::csv
