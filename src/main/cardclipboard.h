#pragma once

// Cards and kinds on the desktop's clipboard, and rows of a spreadsheet pasted as cards.
//
// What is copied goes on the clipboard in three forms:
// - kCardsType or kKindsType: a card set file's bytes, as Save writes them (pictures and every
//   byte of the texts kept): the cards as the cards of one kind, or the kinds themselves;
// - text/plain: tab-separated rows under a header row, in the columns of the sheet form of a
//   set (Kind, Name, the abilities, the attributes, Msg, Bitmap), pictures left out, so that a
//   spreadsheet takes one row per card;
// - text/csv: the same with commas.
// Pasting takes the first of these it finds; plain text is read as tab-separated rows, with
// or without the header row.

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

// A cell of pasted rows that does not fit; rows and columns count from 1 as the text has them.
class ERowsError : public KarteloError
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

// The cards of the rows of text: tab-separated (cells with tabs, quotes or line breaks in
// double quotes, as spreadsheets write them) or, with `comma`, comma-separated. A first row
// naming columns is the header; without one the columns are those of the sheet form, in its
// order. The Kind and Bitmap cells are not read: the cards go where the paste puts them, and
// pictures are never pasted as text. Throws ERowsError at the first cell that does not fit.
std::vector<std::unique_ptr<TCard>> CardsFromRows(const QString &text, bool comma);

} // namespace cardclipboard
} // namespace kartelo
