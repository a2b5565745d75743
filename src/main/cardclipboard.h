#pragma once

// Cards and kinds on the desktop's clipboard, and rows of a spreadsheet pasted as cards.
//
// What is copied goes on the clipboard in four forms:
// - kCardsType or kKindsType: a card set file's bytes, as Save writes them (pictures and every
//   byte of the texts kept): the cards as the cards of one kind, or the kinds themselves;
// - text/plain: tab-separated rows under a header row, in the columns of the sheet form of a
//   set (Kind, Name, the abilities, the attributes, Msg, Bitmap), pictures left out, so that a
//   spreadsheet takes one row per card;
// - text/html: the same rows as a table whose text cells are marked as text, which spreadsheets
//   take without asking how to read it, keeping texts such as 007 or -3 and line breaks;
// - text/csv: the same with commas.
// Pasting takes the first of these it finds, after the card set types LibreOffice's own
// tab-separated rows (which keep a cell's line breaks), then an HTML table (as spreadsheets
// copy cells), then plain text read as tab-separated rows; rows with or without the header row.

#include "errors.h"
#include "text.h"

#include <QString>

#include <memory>
#include <vector>

class QMimeData;

namespace kartelo {

class TCard;
class TCardHolder;

namespace cardclipboard {

inline constexpr char kCardsType[] = "application/x-kartelo-cards";
inline constexpr char kKindsType[] = "application/x-kartelo-kinds";

// The clipboard's data for the cards, in their order, named after the kind they come from.
QMimeData *CardsData(const AnsiString &kindName, const std::vector<const TCard *> &cards);
// The clipboard's data for the kinds, with all their cards.
QMimeData *KindsData(const std::vector<const TCardHolder *> &kinds);

// What a paste brings: kinds, or cards, or nothing.
struct TPasted
{
    std::vector<std::unique_ptr<TCardHolder>> Kinds;
    std::vector<std::unique_ptr<TCard>> Cards;
    bool Empty() const { return Kinds.empty() && Cards.empty(); }
};

// Whether the data holds anything a paste takes.
bool CanPaste(const QMimeData *data);
// The kinds or cards the data holds; owned by no set. Rows of text that do not fit throw
// ERowsError, a card set file's bytes that do not read throw the loader's error.
TPasted Read(const QMimeData *data);

// A cell of pasted rows that does not fit; rows and columns count from 1 as the text has them,
// the first row and column of what was pasted being A1. The problem says in Japanese what is
// wrong with the cell and how to mend it.
class ERowsError : public EKarteloError
{
public:
    ERowsError(qsizetype row, qsizetype column, const QString &columnName, const QString &problem);
    qsizetype Row() const { return row_; }
    qsizetype Column() const { return column_; }
    const QString &ColumnName() const { return columnName_; }
    const QString &Problem() const { return problem_; }

private:
    qsizetype row_, column_;
    QString columnName_, problem_;
};

// The cell as spreadsheets name it, "K2" with the column's name, "K2（Sage）"; the row alone,
// "2 行目", for column 0.
QString CellName(qsizetype row, qsizetype column, const QString &columnName);

// The cards of the rows of text: tab-separated (cells with tabs, quotes or line breaks in
// double quotes, as spreadsheets write them) or, with `comma`, comma-separated. A first row
// naming columns is the header; without one the columns are those of the sheet form, in its
// order. The Kind and Bitmap cells are not read: the cards go where the paste puts them, and
// pictures are never pasted as text. Throws ERowsError at the first cell that does not fit.
std::vector<std::unique_ptr<TCard>> CardsFromRows(const QString &text, bool comma);
// The same from the first table of an HTML text (htmltable.h), its cells read as a spreadsheet
// shows them: a text such as '=x is that text, with no apostrophe taken away.
std::vector<std::unique_ptr<TCard>> CardsFromHtml(const QString &html);

} // namespace cardclipboard
} // namespace kartelo
