// print SET OUT.pdf: every card at a real card size on A4 or Letter pages, ready to print and
// cut out. Each card is drawn at print resolution: its picture's pixels enlarged whole (so
// that they stay sharp squares), the two lines of ability values as vector text at the places
// and in the character cells the preview gives them. Cut marks sit in the margins; a bleed
// around each card and a page of card backs after each page of faces are optional.
#include "cardmanager.h"
#include "console.h"
#include "copies.h"
#include "exitcode.h"
#include "filename.h"
#include "options.h"
#include "outputfile.h"
#include "previewfont.h"
#include "previewlines.h"
#include "setfile.h"
#include "verbs.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <optional>

#include <langinfo.h>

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

const QString &kSize = kSizeOption.name;
const QString &kPaper = kPaperOption.name;
const QString &kBleed = kBleedOption.name;
const QString &kBacks = kBacksOption.name;

// Poker size, the size most card games print at and the sleeves are made for; its
// proportions are within 1.5 % of the 120 x 170 preview's.
constexpr QSizeF kDefaultCard(63.0, 88.0);
// At least this much paper around the cards: enough for the cut marks, and little enough that
// nine cards of 63.5 x 88.9 mm (2.5 x 3.5 in) fit on A4 and on Letter.
constexpr double kMargin = 6.0;
constexpr double kMarkGap = 1.0; // between the cards (their bleed included) and a cut mark
constexpr double kMarkLength = 4.0;
constexpr double kMarkWidth = 0.1;
constexpr double kSmallest = 10.0;    // the smallest card side taken
constexpr double kLargestBleed = 5.0; // the widest bleed taken
constexpr int kDotsPerInch = 1200;    // the drawing units of the PDF
// Pictures are enlarged by a whole number of pixels to at least this resolution, so that a
// printer or viewer never has to smooth them on the way.
constexpr double kPictureDotsPerInch = 600;
constexpr double kMillimetresPerInch = 25.4;

struct Paper
{
    QString name;
    QPageSize::PageSizeId id;
    QSizeF size; // millimetres, portrait
};

Paper A4() { return {u"A4"_s, QPageSize::A4, QSizeF(210.0, 297.0)}; }
Paper Letter() { return {u"Letter"_s, QPageSize::Letter, QSizeF(215.9, 279.4)}; }

// The paper of the user's locale (LC_PAPER, or LANG): Letter where it says 216 x 279 mm, A4
// everywhere else.
Paper LocalePaper()
{
    std::setlocale(LC_PAPER, "");
    const auto word = [](nl_item item) { return int(reinterpret_cast<std::intptr_t>(nl_langinfo(item))); };
    return word(_NL_PAPER_WIDTH) == 216 && word(_NL_PAPER_HEIGHT) == 279 ? Letter() : A4();
}

std::optional<Paper> ParsePaper(const QString &text)
{
    if (text.compare(u"a4"_s, Qt::CaseInsensitive) == 0)
        return A4();
    if (text.compare(u"letter"_s, Qt::CaseInsensitive) == 0)
        return Letter();
    return std::nullopt;
}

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

// Millimetres from 0 to kLargestBleed ("3", "0.5mm").
std::optional<double> ParseBleed(const QString &text)
{
    static const QRegularExpression re(u"^([0-9]+(?:\\.[0-9]+)?)(?:mm)?$"_s);
    const QRegularExpressionMatch match = re.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const double bleed = match.captured(1).toDouble();
    if (bleed > kLargestBleed)
        return std::nullopt;
    return bleed;
}

struct Layout
{
    Paper paper;
    QSizeF card;
    double bleed = 0;
    int columns = 0;
    int rows = 0;
    QPointF origin; // the top-left corner of the first card's bleed, millimetres

    QSizeF Pitch() const { return card + QSizeF(2 * bleed, 2 * bleed); }
    // The card's own edges, where it is cut, at a column and row.
    QRectF Trim(int column, int row) const
    {
        return QRectF(origin + QPointF(column * Pitch().width() + bleed, row * Pitch().height() + bleed), card);
    }
};

Layout PageLayout(const Paper &paper, const QSizeF &card, double bleed)
{
    Layout layout;
    layout.paper = paper;
    layout.card = card;
    layout.bleed = bleed;
    const QSizeF pitch = layout.Pitch();
    layout.columns = int(std::floor((paper.size.width() - 2 * kMargin) / pitch.width()));
    layout.rows = int(std::floor((paper.size.height() - 2 * kMargin) / pitch.height()));
    layout.origin = QPointF((paper.size.width() - layout.columns * pitch.width()) / 2,
                            (paper.size.height() - layout.rows * pitch.height()) / 2);
    return layout;
}

// Cut marks in the margins, on the line of every card edge of the used columns and rows.
void DrawCutMarks(QPainter &painter, const Layout &layout, int usedColumns, int usedRows, double dot)
{
    painter.setPen(QPen(Qt::black, kMarkWidth * dot, Qt::SolidLine, Qt::FlatCap));
    const QSizeF pitch = layout.Pitch();
    const double left = layout.origin.x(), top = layout.origin.y();
    const double right = left + usedColumns * pitch.width();
    const double bottom = top + usedRows * pitch.height();
    auto line = [&](double x1, double y1, double x2, double y2) {
        painter.drawLine(QPointF(x1 * dot, y1 * dot), QPointF(x2 * dot, y2 * dot));
    };
    // The edges of neighbouring cards are one line when they touch (no bleed), two otherwise.
    const auto edges = [&](int count, double first, double step, double length) {
        QList<double> at;
        for (int i = 0; i < count; ++i)
            for (const double edge : {first + i * step + layout.bleed, first + i * step + layout.bleed + length})
                if (at.isEmpty() || std::abs(at.last() - edge) > 1e-6)
                    at.append(edge);
        return at;
    };
    for (const double x : edges(usedColumns, left, pitch.width(), layout.card.width())) {
        line(x, top - kMarkGap - kMarkLength, x, top - kMarkGap);
        line(x, bottom + kMarkGap, x, bottom + kMarkGap + kMarkLength);
    }
    for (const double y : edges(usedRows, top, pitch.height(), layout.card.height())) {
        line(left - kMarkGap - kMarkLength, y, left - kMarkGap, y);
        line(right + kMarkGap, y, right + kMarkGap + kMarkLength, y);
    }
}

// A card face as the preview shows it under its text: the picture's top-left 120 x 170
// pixels on white, each pixel made a square of factor x factor, with `bleed` more pixels of
// its edges repeated all round.
QImage Enlarged(const QImage &topLeft, int factor, int bleed)
{
    QImage face(kCardWidth, kCardHeight, QImage::Format_RGB32);
    face.fill(Qt::white);
    if (!topLeft.isNull()) {
        QPainter painter(&face);
        painter.drawImage(0, 0, topLeft);
    }
    QImage out(kCardWidth * factor + 2 * bleed, kCardHeight * factor + 2 * bleed, QImage::Format_RGB32);
    const auto source = [&](int at, int size) { return std::clamp((at - bleed) / factor, 0, size - 1); };
    QList<int> columns(out.width());
    for (int x = 0; x < out.width(); ++x)
        columns[x] = source(std::max(x, bleed), kCardWidth);
    for (int y = 0; y < out.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(face.constScanLine(source(std::max(y, bleed), kCardHeight)));
        auto *row = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            row[x] = in[columns[x]];
    }
    return out;
}

// How a face is enlarged for a card of the layout: by whole pixels to kPictureDotsPerInch or
// more, with enough pixels of bleed to cover the layout's.
struct Enlargement
{
    int factor = 1;
    int bleed = 0;
};

Enlargement EnlargementOf(const Layout &layout)
{
    const double pixel = std::min(layout.card.width() / kCardWidth, layout.card.height() / kCardHeight); // mm
    Enlargement e;
    e.factor = std::max(1, int(std::ceil(kPictureDotsPerInch * pixel / kMillimetresPerInch)));
    e.bleed = int(std::ceil(layout.bleed * e.factor / pixel));
    return e;
}

// Draws an enlarged face so that its 120 x 170 card pixels fill the trim box exactly and its
// bleed pixels cover the layout's bleed, cut at the bleed's edge.
void DrawFace(QPainter &painter, const QImage &face, const Enlargement &e, const QRectF &trim, double bleed)
{
    const double dx = trim.width() / (kCardWidth * e.factor), dy = trim.height() / (kCardHeight * e.factor);
    painter.save();
    painter.setClipRect(trim.adjusted(-bleed, -bleed, bleed, bleed));
    painter.drawImage(trim.adjusted(-e.bleed * dx, -e.bleed * dy, e.bleed * dx, e.bleed * dy), face);
    painter.restore();
}

// The card's two lines of ability values, as the preview prints them (each character in its
// cell, on white, cut at the card's right edge) but as vector text, sharp at any size.
void DrawValues(QPainter &painter, const TCard &card, const QRectF &trim)
{
    const PreviewFont &font = PreviewFont::Instance();
    painter.save();
    painter.translate(trim.topLeft());
    painter.scale(trim.width() / kCardWidth, trim.height() / kCardHeight);
    painter.setClipRect(QRectF(0, 0, kCardWidth, kCardHeight));
    QFont vector = font.Font();
    vector.setStyleStrategy(QFont::PreferAntialias);
    vector.setHintingPreference(QFont::PreferNoHinting);
    painter.setFont(vector);
    painter.setPen(Qt::black);
    for (const PreviewLine &line : PreviewLines(card)) {
        painter.fillRect(QRectF(line.x, line.y, font.Width(line.text), PreviewFont::kCellHeight), Qt::white);
        const double baseline = line.y + font.Ascent();
        if (font.Advance() == 0) {
            painter.drawText(QPointF(line.x, baseline), line.text);
            continue;
        }
        for (qsizetype i = 0; i < line.text.size(); ++i)
            if (line.text[i] != u' ')
                painter.drawText(QPointF(line.x + double(i * font.Advance()), baseline), line.text.mid(i, 1));
    }
    painter.restore();
}

QRectF Dots(const QRectF &millimetres, double dot)
{
    return QRectF(millimetres.topLeft() * dot, millimetres.size() * dot);
}

struct PrintRequest
{
    QString set;
    QString pdf;
    Layout layout;
    bool backs = false;
};

// What the arguments ask for; throws UsageError when they do not fit the usage.
PrintRequest RequestOf(const Arguments &arguments)
{
    std::optional<QSizeF> card = kDefaultCard;
    if (arguments.values.contains(kSize) && !(card = ParseSize(arguments.Value(kSize))))
        throw UsageError{u"--size takes W x H in millimetres, each from %1 (\"63x88\"), not %2"_s.arg(kSmallest).arg(
            ShownText(arguments.Value(kSize)))};
    std::optional<Paper> paper = LocalePaper();
    if (arguments.values.contains(kPaper) && !(paper = ParsePaper(arguments.Value(kPaper))))
        throw UsageError{u"--paper takes a4 or letter, not %1"_s.arg(ShownText(arguments.Value(kPaper)))};
    std::optional<double> bleed = 0.0;
    if (arguments.values.contains(kBleed) && !(bleed = ParseBleed(arguments.Value(kBleed))))
        throw UsageError{u"--bleed takes millimetres from 0 to %1, not %2"_s.arg(kLargestBleed)
                             .arg(ShownText(arguments.Value(kBleed)))};
    const Layout layout = PageLayout(*paper, *card, *bleed);
    if (layout.columns < 1 || layout.rows < 1)
        throw UsageError{u"a card of %1 x %2 mm%3 does not fit on %4 paper with %5 mm margins"_s.arg(card->width())
                             .arg(card->height())
                             .arg(*bleed > 0 ? u" with %1 mm of bleed"_s.arg(*bleed) : QString())
                             .arg(paper->name)
                             .arg(kMargin)};
    RefuseStandardStream(arguments, 1, u"OUT.pdf"_s);
    return PrintRequest{arguments.positional[0], arguments.positional[1], layout, arguments.flags.contains(kBacks)};
}

} // namespace

void CheckPrint(const Arguments &arguments)
{
    RequestOf(arguments);
    TCopies::Check(arguments);
}

int Print(const Arguments &arguments)
{
    const std::optional<PrintRequest> request = RequestOf(arguments);
    const Layout &layout = request->layout;
    TCardManager set;
    if (const int status = LoadSet(request->set, set); status != kExitOk)
        return status;
    // Every card as many times as the deck holds it, in set order.
    const TCopies copies = TCopies::FromArguments(arguments, set);
    QList<TCard *> cards;
    for (qsizetype k = 0; k < set.Count(); ++k)
        for (qsizetype c = 0; c < set.Items(k)->Count(); ++c)
            cards.insert(cards.size(), copies.Of(k, c), set.Items(k)->Items(c));
    if (cards.isEmpty()) {
        PrintError(u"the set has no cards to print"_s);
        return kExitFailed;
    }
    if (request->backs && set.BackBitmap.Empty()) {
        PrintError(u"the set has no back picture to print on the backs"_s);
        return kExitFailed;
    }

    const Enlargement enlargement = EnlargementOf(layout);
    // One image for every back, which the PDF then holds once.
    const QImage back =
        request->backs ? Enlarged(set.BackBitmap.TopLeft(), enlargement.factor, enlargement.bleed) : QImage();
    set.BackBitmap.ReleaseDecoded();

    // The document goes to the file page by page as it is made (outputfile.h).
    const WriteResult failure = WriteOutputFile(request->pdf, [&](QIODevice &device) -> QString {
        QPdfWriter writer(&device);
        writer.setPageLayout(
            QPageLayout(QPageSize(layout.paper.id), QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter));
        writer.setResolution(kDotsPerInch);
        writer.setTitle(ShownFileName(BaseNameOf(request->set)));
        writer.setCreator(u"kartelo-cli"_s);
        const double dot = kDotsPerInch / kMillimetresPerInch; // device units per millimetre
        QPainter painter;
        if (!painter.begin(&writer))
            return u"the PDF cannot be started"_s;
        // The enlarged pixels are the picture: keep them exact (no JPEG, no smoothing).
        painter.setRenderHint(QPainter::LosslessImageRendering);
        const qsizetype perPage = qsizetype(layout.columns) * layout.rows;
        for (qsizetype first = 0; first < cards.size(); first += perPage) {
            if (first > 0)
                writer.newPage();
            const qsizetype count = std::min(perPage, cards.size() - first);
            for (qsizetype i = 0; i < count; ++i) {
                TCard &card = *cards[first + i];
                const QRectF trim = Dots(layout.Trim(int(i % layout.columns), int(i / layout.columns)), dot);
                DrawFace(painter, Enlarged(card.Bitmap.TopLeft(), enlargement.factor, enlargement.bleed), enlargement,
                         trim, layout.bleed * dot);
                card.Bitmap.ReleaseDecoded();
                DrawValues(painter, card, trim);
            }
            DrawCutMarks(painter, layout, int(std::min<qsizetype>(count, layout.columns)),
                         int((count + layout.columns - 1) / layout.columns), dot);
            if (request->backs) {
                // Printed on both sides, turned over along the long edge: a card's back lies
                // in the mirrored column of the same row.
                writer.newPage();
                for (qsizetype i = 0; i < count; ++i) {
                    const int column = layout.columns - 1 - int(i % layout.columns);
                    DrawFace(painter, back, enlargement, Dots(layout.Trim(column, int(i / layout.columns)), dot),
                             layout.bleed * dot);
                }
            }
        }
        return painter.end() ? QString() : u"the PDF cannot be finished"_s;
    });
    if (failure) {
        PrintError(failure->message);
        return failure->status;
    }
    return kExitOk;
}

} // namespace kartelo::cli
