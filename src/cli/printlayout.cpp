#include "printlayout.h"

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace kartelo::cli {

namespace {

// Between a mark and the trim of the block, where the mark runs over the bleed: a cut a little
// off the line does not leave a piece of the mark on the card.
constexpr double kTrimGap = 0.5;
// Between a mark and the block's bleed, where the mark stays on bare paper.
constexpr double kBleedGap = 1.0;
constexpr double kEpsilon = 1e-9;

// The room from the paper's edge to the trim that a side with a mark needs, and one without.
double MarkedSide(double bleed) { return std::max(kSafeMargin + kShortestMark + kTrimGap, kSafeMargin + bleed); }
double BareSide(double bleed) { return kSafeMargin + bleed; }

struct Axis
{
    int count = 0;
    double lead = 0; // from the paper's edge to the block's trim
};

// The most cards of `card` mm that fit along `paper` mm: centred with marks at both ends, or,
// where only that makes them fit, pushed to the start with marks there alone.
Axis FitAxis(double paper, double card, double bleed)
{
    for (int count = int(std::floor(paper / card)); count >= 1; --count) {
        const double spare = paper - count * card;
        if (spare + kEpsilon >= 2 * MarkedSide(bleed))
            return {count, spare / 2};
        if (spare + kEpsilon >= MarkedSide(bleed) + BareSide(bleed))
            return {count, MarkedSide(bleed)};
    }
    return {};
}

struct Span
{
    double from = 0, to = 0; // millimetres from the paper's edge
    bool overBleed = false;
};

// The mark on a side whose trim lies `room` mm from the paper's edge: on bare paper clear of
// the bleed where there is room for it, else running over the bleed up to near the trim.
std::optional<Span> MarkSpan(double room, double bleed)
{
    double to = room - bleed - kBleedGap;
    if (to - kSafeMargin + kEpsilon < kShortestMark)
        to = room - kTrimGap;
    if (to - kSafeMargin + kEpsilon < kShortestMark)
        return std::nullopt;
    return Span{std::max(kSafeMargin, to - kLongestMark), to, to > room - bleed + kEpsilon};
}

} // namespace

Paper A4() { return {u"A4"_s, QPageSize::A4, QSizeF(210.0, 297.0)}; }
Paper Letter() { return {u"Letter"_s, QPageSize::Letter, QSizeF(215.9, 279.4)}; }

QRectF PrintLayout::Trim(int column, int row) const
{
    return QRectF(Origin + QPointF(column * Card.width(), row * Card.height()), Card);
}

QRectF PrintLayout::Clip(int column, int row, const std::function<bool(int, int)> &filled) const
{
    const auto open = [&](int c, int r) {
        return c < 0 || r < 0 || c >= Columns || r >= Rows || !filled(c, r) ? Bleed : 0.0;
    };
    return Trim(column, row)
        .adjusted(-open(column - 1, row), -open(column, row - 1), open(column + 1, row), open(column, row + 1));
}

QList<CutMark> PrintLayout::CutMarks(int usedColumns, int usedRows) const
{
    QList<CutMark> marks;
    const QSizeF &page = Sheet.Size;
    const double left = Origin.x(), top = Origin.y();
    const double right = left + usedColumns * Card.width(), bottom = top + usedRows * Card.height();
    const std::optional<Span> above = MarkSpan(top, Bleed), below = MarkSpan(page.height() - bottom, Bleed);
    const std::optional<Span> before = MarkSpan(left, Bleed), after = MarkSpan(page.width() - right, Bleed);
    for (int i = 0; i <= usedColumns; ++i) {
        const double x = left + i * Card.width();
        if (above)
            marks.append({QLineF(x, above->from, x, above->to), above->overBleed});
        if (below)
            marks.append({QLineF(x, page.height() - below->to, x, page.height() - below->from), below->overBleed});
    }
    for (int i = 0; i <= usedRows; ++i) {
        const double y = top + i * Card.height();
        if (before)
            marks.append({QLineF(before->from, y, before->to, y), before->overBleed});
        if (after)
            marks.append({QLineF(page.width() - after->to, y, page.width() - after->from, y), after->overBleed});
    }
    return marks;
}

std::optional<PrintLayout> FitCards(const Paper &paper, const QSizeF &card, double bleed)
{
    const Axis across = FitAxis(paper.Size.width(), card.width(), bleed);
    const Axis down = FitAxis(paper.Size.height(), card.height(), bleed);
    if (across.count < 1 || down.count < 1)
        return std::nullopt;
    return PrintLayout{paper, card, bleed, across.count, down.count, QPointF(across.lead, down.lead)};
}

QRectF MirroredForBack(const QRectF &front, const QSizeF &paper)
{
    return QRectF(paper.width() - front.right(), front.top(), front.width(), front.height());
}

QTransform BackPageTransform(const QSizeF &paper, Duplex duplex, const QPointF &offset)
{
    const QTransform turn =
        duplex == Duplex::ShortEdge ? QTransform(-1, 0, 0, -1, paper.width(), paper.height()) : QTransform();
    return turn * QTransform::fromTranslate(offset.x(), offset.y());
}

QList<QPointF> CalibrationPoints(const QSizeF &paper)
{
    const QPointF centre(paper.width() / 2, paper.height() / 2);
    const double dx = centre.x() - 40, dy = centre.y() - 45;
    return {centre, centre + QPointF(-dx, -dy), centre + QPointF(dx, -dy), centre + QPointF(-dx, dy),
            centre + QPointF(dx, dy)};
}

} // namespace kartelo::cli
