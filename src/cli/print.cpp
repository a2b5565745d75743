// print SET OUT.pdf: every card at a real card size on A4 or Letter pages, ready to print and
// cut out. Each card is drawn at print resolution: its picture's pixels enlarged whole (so
// that they stay sharp squares of one size on both axes), the two lines of ability values as
// vector text at the places and in the character cells the preview gives them. The cards sit
// edge to edge with cut marks around the block (printlayout.h); a bleed around the block and a
// page of card backs after each page of faces, placed for the edge the sheet turns on and
// shifted by the printer's measured offset, are optional. print --calibration writes the sheet
// that offset is measured with.
#include "cardface.h"
#include "cardmanager.h"
#include "console.h"
#include "copies.h"
#include "exitcode.h"
#include "filename.h"
#include "options.h"
#include "outputfile.h"
#include "printlayout.h"
#include "printoptions.h"
#include "setfile.h"
#include "verbs.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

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

const QString &kSize = kSizeOption.Name;
const QString &kPaper = kPaperOption.Name;
const QString &kBleed = kBleedOption.Name;
const QString &kBacks = kBacksOption.Name;
const QString &kDuplex = kDuplexOption.Name;
const QString &kBackOffset = kBackOffsetOption.Name;
const QString &kCalibration = kCalibrationOption.Name;

// Poker size, the size most card games print at and the sleeves are made for; its
// proportions are within 1.5 % of the 120 x 170 preview's.
constexpr QSizeF kDefaultCard(63.0, 88.0);
constexpr double kMarkWidth = 0.1;
constexpr double kMarkEdge = 0.6;  // the white under a mark that runs over the bleed
constexpr int kDotsPerInch = 1200; // the drawing units of the PDF
// Pictures are enlarged by a whole number of pixels to at least this resolution, so that a
// printer or viewer never has to smooth them on the way.
constexpr double kPictureDotsPerInch = 600;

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

Paper PaperOf(const Arguments &arguments)
{
    std::optional<Paper> paper = LocalePaper();
    if (arguments.Values.contains(kPaper) && !(paper = ParsePaper(arguments.Value(kPaper))))
        throw UsageError{u"--paper takes a4 or letter, not %1"_s.arg(ShownText(arguments.Value(kPaper)))};
    return *paper;
}

// The whole-pixel enlargement of a picture on a card of the layout: kPictureDotsPerInch or more.
int FactorOf(const QSizeF &card)
{
    const double pixel = PictureRect(QRectF(QPointF(), card)).width() / kCardWidth; // mm
    return std::max(1, int(std::ceil(kPictureDotsPerInch * pixel / kMillimetresPerInch)));
}

// Draws an enlarged face (made for a card at the origin) on the card whose edges are `trim`,
// cut at `clip`.
void DrawFace(QPainter &painter, const EnlargedFace &face, const QRectF &trim, const QRectF &clip)
{
    painter.save();
    painter.setClipRect(clip, Qt::IntersectClip);
    painter.drawImage(face.Drawn.translated(trim.topLeft()), face.Image);
    painter.restore();
}

void DrawCutMarks(QPainter &painter, const QList<CutMark> &marks)
{
    for (const CutMark &mark : marks) {
        if (mark.OverBleed) {
            painter.setPen(QPen(Qt::white, kMarkEdge, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(mark.Line);
        }
        painter.setPen(QPen(Qt::black, kMarkWidth, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(mark.Line);
    }
}

struct PrintRequest
{
    QString set;
    QString pdf;
    PrintLayout layout;
    bool backs = false;
    Duplex duplex = Duplex::LongEdge;
    QPointF backOffset;
};

// What the arguments ask for; throws UsageError when they do not fit the usage.
PrintRequest RequestOf(const Arguments &arguments)
{
    if (arguments.Positional.size() < 2)
        throw UsageError{u"%1 is missing"_s.arg(arguments.Positional.isEmpty() ? u"SET"_s : u"OUT.pdf"_s)};
    const QSizeF card = CardSizeOption(arguments, kDefaultCard);
    const Paper paper = PaperOf(arguments);
    const double bleed = BleedOption(arguments);
    Duplex duplex = Duplex::LongEdge;
    if (arguments.Values.contains(kDuplex)) {
        const QString edge = arguments.Value(kDuplex);
        if (edge != u"long"_s && edge != u"short"_s)
            throw UsageError{u"--duplex takes long or short, not %1"_s.arg(ShownText(edge))};
        duplex = edge == u"short"_s ? Duplex::ShortEdge : Duplex::LongEdge;
    }
    std::optional<QPointF> offset = QPointF();
    if (arguments.Values.contains(kBackOffset) && !(offset = ParseOffset(arguments.Value(kBackOffset))))
        throw UsageError{
            u"--back-offset takes X,Y in millimetres, each from -%1 to %1 (\"0.5,-1\"), not %2"_s.arg(kLargestOffset)
                .arg(ShownText(arguments.Value(kBackOffset)))};
    const std::optional<PrintLayout> layout = FitCards(paper, card, bleed);
    if (!layout)
        throw UsageError{u"a card of %1 x %2 mm%3 does not fit on %4 paper with %5 mm kept clear of its edges and "
                         u"room for cut marks"_s.arg(card.width())
                             .arg(card.height())
                             .arg(bleed > 0 ? u" with %1 mm of bleed"_s.arg(bleed) : QString())
                             .arg(paper.Name)
                             .arg(kSafeMargin)};
    RefuseStandardStream(arguments, 1, u"OUT.pdf"_s);
    // Asking how the sheet turns, or how its backs shift, asks for backs.
    const bool backs = arguments.Flags.contains(kBacks) || arguments.Has(kDuplex) || arguments.Has(kBackOffset);
    return PrintRequest{arguments.Positional[0], arguments.Positional[1], *layout, backs, duplex, *offset};
}

// Starts a PDF of the paper's pages, its painter's units millimetres.
QString StartPdf(QPdfWriter &writer, QPainter &painter, const Paper &paper, const QString &title)
{
    writer.setPageLayout(QPageLayout(QPageSize(paper.Id), QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter));
    writer.setResolution(kDotsPerInch);
    writer.setTitle(title);
    writer.setCreator(u"kartelo-cli"_s);
    if (!painter.begin(&writer))
        return u"the PDF cannot be started"_s;
    painter.scale(kDotsPerInch / kMillimetresPerInch, kDotsPerInch / kMillimetresPerInch);
    return QString();
}

// Sets the painter up for text in points: saves it, leaves its millimetres for device units
// (so that the font's points are the printer's) and returns the transform it had, which maps
// millimetres to device units. The caller restores the painter when the text is drawn.
QTransform BeginText(QPainter &painter, double points, bool bold)
{
    painter.save();
    const QTransform device = painter.worldTransform();
    painter.resetTransform();
    QFont font(u"Sans"_s);
    font.setPointSizeF(points);
    font.setBold(bold);
    painter.setFont(font);
    painter.setPen(Qt::black);
    return device;
}

// Text in points at a place given in millimetres, left-aligned and wrapped to `width` mm.
void DrawNote(QPainter &painter, const QPointF &at, double width, double points, const QString &text, bool bold = false)
{
    const QTransform device = BeginText(painter, points, bold);
    const double units = device.m11();
    painter.drawText(QRectF(device.map(at), QSizeF(width * units, 200 * units)), Qt::TextWordWrap | Qt::AlignLeft,
                     text);
    painter.restore();
}

// A short text in points centred on a point given in millimetres.
void DrawLabel(QPainter &painter, const QPointF &centre, double points, const QString &text, bool bold = false)
{
    const QTransform device = BeginText(painter, points, bold);
    const double units = device.m11();
    QRectF box(0, 0, 10 * units, 6 * units);
    box.moveCenter(device.map(centre));
    painter.drawText(box, Qt::AlignCenter, text);
    painter.restore();
}

// A light grid of 10 mm squares over the page, its lines placed symmetrically about the
// page's centre (so that they lie behind each other after a turn on either edge), kept clear of
// the paper's edge.
void DrawGrid(QPainter &painter, const QSizeF &paper)
{
    painter.setPen(QPen(QColor(170, 170, 170), 0.1));
    const QPointF centre(paper.width() / 2, paper.height() / 2);
    const double inset = kSafeMargin + 1;
    for (int k = -30; k <= 30; ++k) {
        const double x = centre.x() + 10 * k, y = centre.y() + 10 * k;
        if (x >= inset && x <= paper.width() - inset)
            painter.drawLine(QLineF(x, inset, x, paper.height() - inset));
        if (y >= inset && y <= paper.height() - inset)
            painter.drawLine(QLineF(inset, y, paper.width() - inset, y));
    }
}

// A scale along a line: ticks every 0.5 mm from -kScaleReach to kScaleReach mm of the zero at
// `zero`, longer every millimetre, numbered every 2 mm. `along` is the scale's direction
// (right or down), `across` the side its ticks stand on.
constexpr int kScaleReach = 5;
void DrawScale(QPainter &painter, const QPointF &zero, const QPointF &along, const QPointF &across)
{
    painter.setPen(QPen(Qt::black, 0.15, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QLineF(zero - along * kScaleReach, zero + along * kScaleReach));
    for (int half = -2 * kScaleReach; half <= 2 * kScaleReach; ++half) {
        const QPointF at = zero + along * (half / 2.0);
        const double length = half == 0 ? 3.0 : half % 2 == 0 ? 2.0 : 1.2;
        painter.drawLine(QLineF(at, at + across * length));
        if (half % 4 == 0)
            DrawLabel(painter, at + across * (across.y() != 0 ? 4.4 : 4.8), 5, QString::number(half / 2));
    }
}

// The calibration sheet: two pages for one sheet printed on both sides. The front has a cross
// at each calibration point, the back an X and a Y scale through the same point; held against
// the light, the back shows where the front's cross meets each scale: the shift to give with
// --back-offset.
int PrintCalibration(const Arguments &arguments)
{
    const Paper paper = PaperOf(arguments);
    const QSizeF &size = paper.Size;
    const QList<QPointF> points = CalibrationPoints(size);
    const WriteResult failure = WriteOutputFile(arguments.Value(kCalibration), [&](QIODevice &device) -> QString {
        QPdfWriter writer(&device);
        QPainter painter;
        if (QString problem = StartPdf(writer, painter, paper, u"duplex calibration"_s); !problem.isEmpty())
            return problem;
        // The front.
        DrawGrid(painter, size);
        painter.setPen(QPen(Qt::black, 0.15, Qt::SolidLine, Qt::FlatCap));
        for (const QPointF &point : points) {
            painter.drawLine(QLineF(point - QPointF(12, 0), point + QPointF(12, 0)));
            painter.drawLine(QLineF(point - QPointF(0, 12), point + QPointF(0, 12)));
        }
        const double textLeft = 20, textWidth = size.width() - 40;
        DrawNote(painter, QPointF(textLeft, size.height() / 2 - 38), textWidth, 11,
                 u"kartelo-cli duplex calibration: front"_s, true);
        DrawNote(painter, QPointF(textLeft, size.height() / 2 - 31), textWidth, 9,
                 u"Print both pages on one sheet, on both sides, at actual size (no fitting to the page), turned "
                 u"over on the edge you print cards with (--duplex long or short). Hold the sheet against a light "
                 u"with the back facing you: the crosses of this side show through."_s);
        writer.newPage();
        // The back, as it is read: X to the right and Y down on this side.
        DrawGrid(painter, size);
        for (const QPointF &point : points) {
            DrawScale(painter, point + QPointF(0, 6), QPointF(1, 0), QPointF(0, 1));
            DrawScale(painter, point + QPointF(6, 0), QPointF(0, 1), QPointF(1, 0));
            DrawLabel(painter, point + QPointF(-7.5, 6.5), 8, u"X"_s, true);
            DrawLabel(painter, point + QPointF(6.5, -7.5), 8, u"Y"_s, true);
        }
        DrawNote(painter, QPointF(textLeft, size.height() / 2 - 38), textWidth, 11,
                 u"kartelo-cli duplex calibration: back"_s, true);
        DrawNote(painter, QPointF(textLeft, size.height() / 2 - 31), textWidth, 9,
                 u"Read, in millimetres, where the front's upright line crosses the X scale and where its level "
                 u"line crosses the Y scale, at the middle cross and at the corners (take their mean where they "
                 u"differ). Print the cards with --back-offset X,Y: 0,0 means the sides line up."_s);
        return painter.end() ? QString() : u"the PDF cannot be finished"_s;
    });
    if (failure) {
        PrintError(failure->Message);
        return failure->Status;
    }
    return kExitOk;
}

void CheckCalibration(const Arguments &arguments)
{
    if (!arguments.Positional.isEmpty())
        throw UsageError{u"--calibration writes a sheet of its own; it takes no set: %1"_s.arg(
            ShownFileName(arguments.Positional[0]))};
    for (const QString &option : {kSize, kBleed, kBacks, kDuplex, kBackOffset})
        if (arguments.Has(option))
            throw UsageError{u"--calibration takes --paper alone, not %1"_s.arg(option)};
    if (arguments.Value(kCalibration) == u"-"_s)
        throw UsageError{u"--calibration cannot be standard output (-); name a file"_s};
    PaperOf(arguments);
}

} // namespace

void CheckPrint(const Arguments &arguments)
{
    if (arguments.Has(kCalibration))
        CheckCalibration(arguments);
    else {
        RequestOf(arguments);
        TCopies::Check(arguments);
    }
}

int Print(const Arguments &arguments)
{
    if (arguments.Has(kCalibration))
        return PrintCalibration(arguments);
    const PrintRequest request = RequestOf(arguments);
    const PrintLayout &layout = request.layout;
    TCardManager set;
    if (const int status = LoadSet(request.set, set); status != kExitOk)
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
    if (request.backs && set.BackBitmap.Empty()) {
        PrintError(u"the set has no back picture to print on the backs"_s);
        return kExitFailed;
    }

    const int factor = FactorOf(layout.Card);
    const QRectF atOrigin(QPointF(), layout.Card);
    // One image for every back, which the PDF then holds once.
    const EnlargedFace back =
        request.backs ? EnlargeFace(set.BackBitmap.TopLeft(), factor, atOrigin, layout.Bleed) : EnlargedFace();
    set.BackBitmap.ReleaseDecoded();

    // The document goes to the file page by page as it is made (outputfile.h).
    const WriteResult failure = WriteOutputFile(request.pdf, [&](QIODevice &device) -> QString {
        QPdfWriter writer(&device);
        QPainter painter;
        if (QString problem = StartPdf(writer, painter, layout.Sheet, ShownFileName(BaseNameOf(request.set)));
            !problem.isEmpty())
            return problem;
        const QTransform frontTransform = painter.worldTransform();
        const QTransform backTransform =
            BackPageTransform(layout.Sheet.Size, request.duplex, request.backOffset) * frontTransform;
        // The enlarged pixels are the picture: keep them exact (no JPEG, no smoothing).
        painter.setRenderHint(QPainter::LosslessImageRendering);
        const qsizetype perPage = layout.PerPage();
        for (qsizetype first = 0; first < cards.size(); first += perPage) {
            if (first > 0)
                writer.newPage();
            const qsizetype count = std::min(perPage, cards.size() - first);
            const auto filled = [&](int column, int row) { return qsizetype(row) * layout.Columns + column < count; };
            for (qsizetype i = 0; i < count; ++i) {
                TCard &card = *cards[first + i];
                const int column = int(i % layout.Columns), row = int(i / layout.Columns);
                const QRectF trim = layout.Trim(column, row);
                DrawFace(painter, EnlargeFace(card.Bitmap.TopLeft(), factor, atOrigin, layout.Bleed), trim,
                         layout.Clip(column, row, filled));
                card.Bitmap.ReleaseDecoded();
                DrawValues(painter, card, PictureRect(trim));
            }
            DrawCutMarks(painter,
                         layout.CutMarks(int(std::min<qsizetype>(count, layout.Columns)),
                                         int((count + layout.Columns - 1) / layout.Columns)));
            if (request.backs) {
                // Each back lies behind its card when the sheet is turned over as --duplex says,
                // shifted as --back-offset says.
                writer.newPage();
                painter.setWorldTransform(backTransform);
                for (qsizetype i = 0; i < count; ++i) {
                    const int column = int(i % layout.Columns), row = int(i / layout.Columns);
                    const QSizeF &paper = layout.Sheet.Size;
                    DrawFace(painter, back, MirroredForBack(layout.Trim(column, row), paper),
                             MirroredForBack(layout.Clip(column, row, filled), paper));
                }
                painter.setWorldTransform(frontTransform);
            }
        }
        return painter.end() ? QString() : u"the PDF cannot be finished"_s;
    });
    if (failure) {
        PrintError(failure->Message);
        return failure->Status;
    }
    return kExitOk;
}

} // namespace kartelo::cli
