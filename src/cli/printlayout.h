#pragma once

// Where printed cards, their cut marks and their backs lie on a page, in millimetres from the
// page's top-left corner. The cards sit edge to edge in a block, sharing their cut lines; the
// bleed goes around the block, never between cards; nothing lies nearer than kSafeMargin to
// the paper's edge, and every cut line has a mark of kShortestMark or more outside the block.

#include <QLineF>
#include <QList>
#include <QPageSize>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <functional>
#include <optional>

namespace kartelo::cli {

// What most printers cannot print: nothing is drawn nearer to the paper's edge.
inline constexpr double kSafeMargin = 4.0;
// The shortest cut mark drawn.
inline constexpr double kShortestMark = 3.0;
// The longest cut mark drawn, where the margin has room for it.
inline constexpr double kLongestMark = 5.0;

struct Paper
{
    QString Name;
    QPageSize::PageSizeId Id;
    QSizeF Size; // millimetres, portrait
};

Paper A4();
Paper Letter();

// A cut mark: a line on the extension of a cut line, outside the block of cards.
struct CutMark
{
    QLineF Line;
    // It runs over the block's outer bleed (where the paper left too little room outside it),
    // so it is drawn with a white edge to show on the picture.
    bool OverBleed = false;
};

struct PrintLayout
{
    Paper Sheet; // the paper the block is laid out on
    QSizeF Card;
    double Bleed = 0;
    int Columns = 0;
    int Rows = 0;
    QPointF Origin; // the top-left corner of the first card's trim

    qsizetype PerPage() const { return qsizetype(Columns) * Rows; }
    // The card's own edges, where it is cut, at a column and row.
    QRectF Trim(int column, int row) const;
    // Where the card at a column and row may be drawn: its trim, widened by the bleed on each
    // side that no other card of the page touches (`filled` says which cells hold a card).
    QRectF Clip(int column, int row, const std::function<bool(int column, int row)> &filled) const;
    // The marks of every cut line of a block of the given size (in cells, from the first).
    QList<CutMark> CutMarks(int usedColumns, int usedRows) const;
};

// As many cards as fit on the paper under the rules above; nothing when not one does.
std::optional<PrintLayout> FitCards(const Paper &paper, const QSizeF &card, double bleed);

// Which edge a sheet printed on both sides turns over on.
enum class Duplex {
    LongEdge,
    ShortEdge,
};

// Where the back of a card lies on the back page, drawn through BackPageTransform: the front's
// trim (or clip) mirrored left to right.
QRectF MirroredForBack(const QRectF &front, const QSizeF &paper);

// The transform that takes what MirroredForBack places to where the back page must draw it:
// for a sheet turned on its short edge the whole page turned by half a turn (so that a card's
// back comes out the same way up as on the long edge), then the printer's measured shift
// (`offset`, millimetres, right and down on the back page) added.
QTransform BackPageTransform(const QSizeF &paper, Duplex duplex, const QPointF &offset);

// The duplex calibration sheet: the points at which the front shows a cross and the back a
// pair of scales. They are placed symmetrically, so that each lies behind another after a turn
// on either edge.
QList<QPointF> CalibrationPoints(const QSizeF &paper);

} // namespace kartelo::cli
