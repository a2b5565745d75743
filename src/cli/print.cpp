// print SET OUT.pdf: the cards' previews at a real card size on A4 pages, with cut marks,
// ready to print and cut out.
#include "cardmanager.h"
#include "console.h"
#include "exitcode.h"
#include "filename.h"
#include "options.h"
#include "outputfile.h"
#include "setfile.h"
#include "verbs.h"

#include <QDir>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

#include <cmath>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace kartelo::cli {

namespace {

// The file's name without its folder and its last extension ("deck" of "cards/deck.kar").
QString BaseNameOf(const QString &path)
{
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

const QString kSize = u"--size"_s;

// Poker size, the size most card games print at and the sleeves are made for; its
// proportions are within 1.5 % of the 120 x 170 preview's.
constexpr QSizeF kDefaultCard(63.0, 88.0);
constexpr QSizeF kPage(210.0, 297.0); // A4 portrait, millimetres
constexpr double kMargin = 10.0;      // at least this much paper around the cards, for the cut marks
constexpr double kMarkGap = 1.0;      // between the cards and a cut mark
constexpr double kMarkLength = 5.0;
constexpr double kMarkWidth = 0.1;
constexpr double kSmallest = 10.0; // the smallest card side taken
constexpr int kDotsPerInch = 1200;

// "WxH" in millimetres ("63x88", "63.5x88mm", "59×86").
std::optional<QSizeF> ParseSize(const QString &text)
{
    static const QRegularExpression re(u"^([0-9]+(?:\\.[0-9]+)?)[x×X]([0-9]+(?:\\.[0-9]+)?)(?:mm)?$"_s);
    const QRegularExpressionMatch match = re.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QSizeF size(match.captured(1).toDouble(), match.captured(2).toDouble());
    if (size.width() < kSmallest || size.height() < kSmallest)
        return std::nullopt;
    return size;
}

struct Layout
{
    int columns = 0;
    int rows = 0;
    QPointF origin; // top-left corner of the grid, millimetres
    QSizeF card;
};

Layout PageLayout(const QSizeF &card)
{
    Layout layout;
    layout.card = card;
    layout.columns = int(std::floor((kPage.width() - 2 * kMargin) / card.width()));
    layout.rows = int(std::floor((kPage.height() - 2 * kMargin) / card.height()));
    layout.origin = QPointF((kPage.width() - layout.columns * card.width()) / 2,
                            (kPage.height() - layout.rows * card.height()) / 2);
    return layout;
}

// Cut marks in the margins, on the lines between and around the used columns and rows.
void DrawCutMarks(QPainter &painter, const Layout &layout, int usedColumns, int usedRows, double dot)
{
    painter.setPen(QPen(Qt::black, kMarkWidth * dot, Qt::SolidLine, Qt::FlatCap));
    const double left = layout.origin.x(), top = layout.origin.y();
    const double right = left + usedColumns * layout.card.width();
    const double bottom = top + usedRows * layout.card.height();
    auto line = [&](double x1, double y1, double x2, double y2) {
        painter.drawLine(QPointF(x1 * dot, y1 * dot), QPointF(x2 * dot, y2 * dot));
    };
    for (int c = 0; c <= usedColumns; ++c) {
        const double x = left + c * layout.card.width();
        line(x, top - kMarkGap - kMarkLength, x, top - kMarkGap);
        line(x, bottom + kMarkGap, x, bottom + kMarkGap + kMarkLength);
    }
    for (int r = 0; r <= usedRows; ++r) {
        const double y = top + r * layout.card.height();
        line(left - kMarkGap - kMarkLength, y, left - kMarkGap, y);
        line(right + kMarkGap, y, right + kMarkGap + kMarkLength, y);
    }
}

struct PrintRequest
{
    QString set;
    QString pdf;
    Layout layout;
};

// What the arguments ask for; nothing when they do not fit the usage (after saying why, when
// the card does not fit on a page).
std::optional<PrintRequest> RequestOf(const QStringList &args)
{
    const Arguments arguments = ParseArguments(args, {kSize});
    const std::optional<QSizeF> card =
        arguments.values.contains(kSize) ? ParseSize(arguments.Value(kSize)) : kDefaultCard;
    if (!arguments.valid || arguments.positional.size() != 2 || !card)
        return std::nullopt;
    const Layout layout = PageLayout(*card);
    if (layout.columns < 1 || layout.rows < 1) {
        PrintError(u"a card of %1 x %2 mm does not fit on an A4 page with %3 mm margins"_s.arg(card->width())
                       .arg(card->height())
                       .arg(kMargin));
        return std::nullopt;
    }
    return PrintRequest{arguments.positional[0], arguments.positional[1], layout};
}

} // namespace

bool PrintArgumentsFit(const QStringList &args) { return RequestOf(args).has_value(); }

int Print(const QStringList &args)
{
    const std::optional<PrintRequest> request = RequestOf(args);
    if (!request) {
        PrintError(Usage());
        return kExitUsage;
    }
    const Layout &layout = request->layout;
    TCardManager set;
    if (const int status = LoadSet(request->set, set); status != kExitOk)
        return status;
    QList<TCard *> cards;
    for (qsizetype k = 0; k < set.Count(); ++k)
        for (qsizetype c = 0; c < set.Items(k)->Count(); ++c)
            cards.append(set.Items(k)->Items(c));
    if (cards.isEmpty()) {
        PrintError(u"the set has no cards to print"_s);
        return kExitFailed;
    }

    // The document goes to the file page by page as it is made (outputfile.h).
    const QString failure = WriteOutputFile(request->pdf, [&](QIODevice &device) -> QString {
        QPdfWriter writer(&device);
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter));
        writer.setResolution(kDotsPerInch);
        writer.setTitle(ShownFileName(BaseNameOf(request->set)));
        writer.setCreator(u"kartelo-cli"_s);
        const double dot = kDotsPerInch / 25.4; // device units per millimetre
        QPainter painter;
        if (!painter.begin(&writer))
            return u"the PDF cannot be started"_s;
        // Previews are small pictures with text on them: keep their pixels exact (no JPEG).
        painter.setRenderHint(QPainter::LosslessImageRendering);
        const qsizetype perPage = qsizetype(layout.columns) * layout.rows;
        for (qsizetype first = 0; first < cards.size(); first += perPage) {
            if (first > 0)
                writer.newPage();
            const qsizetype count = std::min(perPage, cards.size() - first);
            for (qsizetype i = 0; i < count; ++i) {
                TCard &card = *cards[first + i];
                const QRectF cell((layout.origin.x() + double(i % layout.columns) * layout.card.width()) * dot,
                                  (layout.origin.y() + double(i / layout.columns) * layout.card.height()) * dot,
                                  layout.card.width() * dot, layout.card.height() * dot);
                painter.drawImage(cell, card.RenderPreview().Image());
                card.ReleasePreview();
            }
            DrawCutMarks(painter, layout, int(std::min<qsizetype>(count, layout.columns)),
                         int((count + layout.columns - 1) / layout.columns), dot);
        }
        return painter.end() ? QString() : u"the PDF cannot be finished"_s;
    });
    if (!failure.isEmpty()) {
        PrintError(failure);
        return kExitFailed;
    }
    return kExitOk;
}

} // namespace kartelo::cli
