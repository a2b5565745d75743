// kartelo-cli's print-and-play PDF, checked on its pages as poppler's pdftoppm draws them
// (where each card and cut mark lies on A4 and Letter, its pixels sharp and square, its values
// where the preview has them, the backs behind their faces after a turn on either edge, the
// duplex calibration sheet), its cards rendered at print size, and its thumbnails of card set
// files.
#include "clitest.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

using namespace Qt::Literals::StringLiterals;

using namespace kartelo;
using namespace testutil;
using namespace clitest;

namespace {

// The page of the PDF as pdftoppm draws it at dpi dots per inch.
QImage Page(const QString &pdf, int page, int dpi)
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath(u"page"_s);
    RunTool(u"pdftoppm"_s,
            {u"-r"_s, QString::number(dpi), u"-f"_s, QString::number(page), u"-l"_s, QString::number(page),
             u"-singlefile"_s, pdf, prefix});
    const QImage image(prefix + u".ppm"_s); // uncompressed: quicker to write and read than PNG
    if (image.isNull())
        qFatal("pdftoppm drew no page %d of %s", page, qPrintable(pdf));
    return image.convertToFormat(QImage::Format_RGB32);
}

struct PdfInfo
{
    int pages = 0;
    QSizeF pageSize; // millimetres
};

PdfInfo Info(const QString &pdf)
{
    const QString text = QString::fromUtf8(RunTool(u"pdfinfo"_s, {pdf}));
    static const QRegularExpression pages(u"^Pages: +(\\d+)$"_s, QRegularExpression::MultilineOption);
    static const QRegularExpression size(u"^Page size: +([0-9.]+) x ([0-9.]+) pts"_s,
                                         QRegularExpression::MultilineOption);
    const QRegularExpressionMatch s = size.match(text);
    return {pages.match(text).captured(1).toInt(),
            QSizeF(s.captured(1).toDouble() * 25.4 / 72, s.captured(2).toDouble() * 25.4 / 72)};
}

// Paper in millimetres.
QSizeF PaperSize(const QString &paper) { return paper == u"letter"_s ? QSizeF(215.9, 279.4) : QSizeF(210, 297); }

// Where the cards lie: a block of columns x rows cards edge to edge, centred on the paper, or,
// on an axis where `lead` is not negative, that far from the paper's left or top edge.
struct Grid
{
    QSizeF paper, card;
    double bleed = 0;
    int columns = 0, rows = 0;
    QPointF lead{-1, -1};
    QPointF Origin() const
    {
        return {lead.x() >= 0 ? lead.x() : (paper.width() - columns * card.width()) / 2,
                lead.y() >= 0 ? lead.y() : (paper.height() - rows * card.height()) / 2};
    }
    QRectF Trim(int column, int row) const
    {
        return QRectF(Origin() + QPointF(column * card.width(), row * card.height()), card);
    }
};

// Where a card's 120 x 170 picture pixels lie on it: squares of one size, the largest that
// fit, centred.
QRectF PictureOf(const QRectF &trim)
{
    const double pixel = std::min(trim.width() / kCardWidth, trim.height() / kCardHeight);
    QRectF picture(0, 0, kCardWidth * pixel, kCardHeight * pixel);
    picture.moveCenter(trim.center());
    return picture;
}

double Millimetres(double dots, int dpi) { return dots * 25.4 / dpi; }

QPoint Dot(const QPointF &millimetres, int dpi)
{
    return QPoint(int(std::floor(millimetres.x() * dpi / 25.4)), int(std::floor(millimetres.y() * dpi / 25.4)));
}

bool Near(QRgb a, QRgb b, int tolerance = 3)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

constexpr QRgb kBackColour = 0xff1030c0;
constexpr QRgb kWhite = 0xffffffff;
constexpr QRgb kFrameColour = 0xff606060;
constexpr QRgb kMarkerColour = 0xfff0c020;

QString Describe(QRgb c) { return u"#%1"_s.arg(uint(c & 0xffffff), 6, 16, QChar(u'0')); }

// From `from` (device pixels), step by step while the pixels keep near `colour`: where that
// run ends, in millimetres along the step's axis (the edge of its last pixel).
double Boundary(const QImage &image, QPoint from, QPoint step, QRgb colour, int dpi)
{
    QPoint at = from;
    while (image.valid(at + step) && Near(image.pixel(at + step), colour, 40))
        at += step;
    const int edge = step.x() > 0 ? at.x() + 1 : step.x() < 0 ? at.x() : step.y() > 0 ? at.y() + 1 : at.y();
    return Millimetres(edge, dpi);
}

// The extent of the area of `colour` around `seed` (millimetres): left and right along the
// seed's row, top and bottom along the column at `columnX` mm.
QRectF AreaAround(const QImage &image, const QPointF &seed, double columnX, QRgb colour, int dpi)
{
    const QPoint row = Dot(seed, dpi), column = Dot(QPointF(columnX, seed.y()), dpi);
    const double left = Boundary(image, row, QPoint(-1, 0), colour, dpi);
    const double right = Boundary(image, row, QPoint(1, 0), colour, dpi);
    const double top = Boundary(image, column, QPoint(0, -1), colour, dpi);
    const double bottom = Boundary(image, column, QPoint(0, 1), colour, dpi);
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

QString Edges(const QRectF &r)
{
    return u"%1..%2 x %3..%4 mm"_s.arg(r.left(), 0, 'f', 2)
        .arg(r.right(), 0, 'f', 2)
        .arg(r.top(), 0, 'f', 2)
        .arg(r.bottom(), 0, 'f', 2);
}

bool EdgesWithin(const QRectF &a, const QRectF &b, double tolerance)
{
    return std::abs(a.left() - b.left()) <= tolerance && std::abs(a.right() - b.right()) <= tolerance
        && std::abs(a.top() - b.top()) <= tolerance && std::abs(a.bottom() - b.bottom()) <= tolerance;
}

// Black ink: a cut mark's or a letter's, at least half a device pixel of it.
bool Ink(QRgb c) { return std::max({qRed(c), qGreen(c), qBlue(c)}) < 128; }

// The longest run of ink along a line of the page from `from` to `to` (millimetres, along one
// axis), the line taken three device pixels wide; in millimetres.
double LongestInk(const QImage &page, const QPointF &from, const QPointF &to, int dpi)
{
    const QPoint a = Dot(from, dpi), b = Dot(to, dpi);
    const bool down = a.x() == b.x();
    const int first = down ? std::max(0, std::min(a.y(), b.y())) : std::max(0, std::min(a.x(), b.x()));
    const int last =
        down ? std::min(page.height() - 1, std::max(a.y(), b.y())) : std::min(page.width() - 1, std::max(a.x(), b.x()));
    int longest = 0, run = 0;
    for (int i = first; i <= last; ++i) {
        bool ink = false;
        for (int d = -1; d <= 1; ++d)
            ink = ink || Ink(down ? page.pixel(a.x() + d, i) : page.pixel(i, a.y() + d));
        run = ink ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return Millimetres(longest, dpi);
}

// A picture of the card's size: a frame two pixels wide, the inside one colour, and where
// `marker` is given a square of it near the top-left corner (which shows which way up it lies).
QImage FramedPicture(QRgb inside, std::optional<QRgb> marker = std::nullopt)
{
    QImage image(kCardWidth, kCardHeight, QImage::Format_RGB32);
    image.fill(kFrameColour);
    QPainter painter(&image);
    painter.fillRect(QRect(2, 2, kCardWidth - 4, kCardHeight - 4), QColor::fromRgb(inside));
    if (marker)
        painter.fillRect(QRect(8, 8, 32, 32), QColor::fromRgb(*marker));
    return image;
}

// A card whose picture is one colour over the whole face.
TCard *PlainCard(TCardHolder *kind, QRgb colour)
{
    auto *card = new TCard(kind);
    QImage image(kCardWidth, kCardHeight, QImage::Format_RGB32);
    image.fill(colour);
    const TBitmap picture = TBitmap::FromImage(image);
    card->Bitmap.Assign(&picture);
    return card;
}

QRgb CardColour(int i) { return QColor::fromHsv((i * 37) % 360, 200, 220).rgb(); }

} // namespace

class TestCliPrint : public Fixture
{
    Q_OBJECT
private:
    // A set of `count` plain cards of their own colours, with a plain back picture.
    QString PlainSet(int count, const QString &name)
    {
        TCardManager set;
        auto *kind = new TCardHolder(&set);
        for (int i = 0; i < count; ++i)
            PlainCard(kind, CardColour(i));
        QImage back(kCardWidth, kCardHeight, QImage::Format_RGB32);
        back.fill(kBackColour);
        const TBitmap picture = TBitmap::FromImage(back);
        set.BackBitmap.Assign(&picture);
        return SaveSet(set, Path(name));
    }

    QString PrintOf(const QString &set, const QStringList &options, const QString &name)
    {
        const QString pdf = Path(name);
        const Result r = Run(QStringList{u"print"_s, set, pdf} + options);
        if (r.code != 0)
            qFatal("print failed: %s", r.err.constData());
        return pdf;
    }

private slots:

    // Cards edge to edge, their bleed around the block: nine of 63 x 88 mm on A4 and on Letter
    // with bleed up to 3 mm or without; nothing within 4 mm of the paper's edge; a cut mark of
    // 3 mm or more on every cut line, at both ends where the block is centred. Measured at
    // 300 dpi.
    void pagesAreMeasured_data()
    {
        QTest::addColumn<QString>("paper");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QSizeF>("card");
        QTest::addColumn<double>("bleed");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QPointF>("lead"); // not negative: the block's fixed distance from that edge
        const QPointF centred(-1, -1);
        for (const QString &paper : {u"a4"_s, u"letter"_s}) {
            const QByteArray on = " on " + paper.toLatin1();
            QTest::newRow("63 x 88" + on) << paper << QStringList() << QSizeF(63, 88) << 0.0 << 3 << 3 << centred;
            QTest::newRow("63 x 88, 3 mm of bleed" + on)
                << paper << QStringList{u"--bleed"_s, u"3"_s} << QSizeF(63, 88) << 3.0 << 3 << 3 << centred;
            QTest::newRow("90.5 x 130" + on)
                << paper << QStringList{u"--size"_s, u"90.5x130"_s} << QSizeF(90.5, 130) << 0.0 << 2 << 2 << centred;
        }
        QTest::newRow("63 x 88, 1/8 in of bleed on letter")
            << u"letter"_s << QStringList{u"--bleed"_s, u"0.125in"_s} << QSizeF(63, 88) << 3.175 << 3 << 3 << centred;
        QTest::newRow("59 x 86, 2 mm of bleed on a4")
            << u"a4"_s << QStringList{u"--bleed"_s, u"2mm"_s, u"--size"_s, u"59x86"_s} << QSizeF(59, 86) << 2.0 << 3
            << 3 << centred;
        QTest::newRow("63.5 x 88.9 on a4")
            << u"a4"_s << QStringList{u"--size"_s, u"63.5x88.9mm"_s} << QSizeF(63.5, 88.9) << 0.0 << 3 << 3 << centred;
        // Too little room for a mark at both the top and the bottom: the block moves up, marks
        // at the top alone.
        QTest::newRow("2.5 x 3.5 in on letter") << u"letter"_s << QStringList{u"--size"_s, u"2.5x3.5in"_s}
                                                << QSizeF(63.5, 88.9) << 0.0 << 3 << 3 << QPointF(-1, 7.5);
    }
    void pagesAreMeasured()
    {
        QFETCH(QString, paper);
        QFETCH(QStringList, options);
        QFETCH(QSizeF, card);
        QFETCH(double, bleed);
        QFETCH(int, columns);
        QFETCH(int, rows);
        QFETCH(QPointF, lead);
        constexpr int cards = 10;
        constexpr int dpi = 300;
        constexpr double tolerance = 0.2; // mm
        const QString pdf =
            PrintOf(PlainSet(cards, u"plain.kar"_s), QStringList{u"--paper"_s, paper} + options, u"places.pdf"_s);
        const Grid grid{PaperSize(paper), card, bleed, columns, rows, lead};
        const int perPage = columns * rows;
        const PdfInfo info = Info(pdf);
        QCOMPARE(info.pages, (cards + perPage - 1) / perPage);
        QVERIFY2(std::abs(info.pageSize.width() - grid.paper.width()) < 0.1
                     && std::abs(info.pageSize.height() - grid.paper.height()) < 0.1,
                 qPrintable(u"%1 x %2 mm"_s.arg(info.pageSize.width()).arg(info.pageSize.height())));
        const QImage image = Page(pdf, 1, dpi);
        const int onPage = std::min(cards, perPage);
        const auto filled = [&](int column, int row) {
            return column >= 0 && row >= 0 && column < columns && row < rows && row * columns + column < onPage;
        };
        for (int cell = 0; cell < onPage; ++cell) {
            const int column = cell % columns, row = cell / columns;
            const QRectF trim = grid.Trim(column, row);
            // The card's colour reaches its cut lines, and beyond them by the bleed where no
            // card touches it.
            const QRectF expected =
                trim.adjusted(filled(column - 1, row) ? 0 : -bleed, filled(column, row - 1) ? 0 : -bleed,
                              filled(column + 1, row) ? 0 : bleed, filled(column, row + 1) ? 0 : bleed);
            const QRectF got = AreaAround(image, trim.center() - QPointF(0, trim.height() / 4), trim.left() + 2.5,
                                          CardColour(cell), dpi);
            QVERIFY2(EdgesWithin(got, expected, tolerance),
                     qPrintable(u"card %1: %2, not %3"_s.arg(cell + 1).arg(Edges(got), Edges(expected))));
        }
        // Nothing within 4 mm of the paper's edge.
        const int clear = int(std::floor(4.0 * dpi / 25.4));
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((x < clear || y < clear || x >= image.width() - clear || y >= image.height() - clear)
                    && image.pixel(x, y) != kWhite)
                    QFAIL(qPrintable(u"ink at (%1, %2) mm"_s.arg(Millimetres(x, dpi)).arg(Millimetres(y, dpi))));
        // A mark of 3 mm or more on every cut line, outside the block's trim (to a tenth of a
        // millimetre: the mark's ends are drawn smooth).
        const QRectF block(grid.Origin(), QSizeF(columns * card.width(), rows * card.height()));
        const bool centredAcross = lead.x() < 0, centredDown = lead.y() < 0;
        const QSizeF page = grid.paper;
        for (int i = 0; i <= columns; ++i) {
            const double x = block.left() + i * card.width();
            const double above = LongestInk(image, QPointF(x, 0), QPointF(x, block.top() - 0.1), dpi);
            const double below = LongestInk(image, QPointF(x, block.bottom() + 0.1), QPointF(x, page.height()), dpi);
            QVERIFY2(above >= 2.9 && (!centredDown || below >= 2.9),
                     qPrintable(u"cut line x = %1 mm: marks of %2 and %3 mm"_s.arg(x).arg(above).arg(below)));
        }
        for (int i = 0; i <= rows; ++i) {
            const double y = block.top() + i * card.height();
            const double before = LongestInk(image, QPointF(0, y), QPointF(block.left() - 0.1, y), dpi);
            const double after = LongestInk(image, QPointF(block.right() + 0.1, y), QPointF(page.width(), y), dpi);
            QVERIFY2(before >= 2.9 && (!centredAcross || after >= 2.9),
                     qPrintable(u"cut line y = %1 mm: marks of %2 and %3 mm"_s.arg(y).arg(before).arg(after)));
        }
        // The second page starts with the next card, at the first place.
        if (info.pages > 1) {
            const QImage second = Page(pdf, 2, 60);
            QVERIFY(Near(second.pixel(Dot(grid.Trim(0, 0).center(), 60)), CardColour(perPage)));
        }
    }

    // The picture's pixels as sharp squares of one colour and one size on both axes each, and
    // the two lines of values in the character cells where the preview has them, at 300 dpi.
    void cardsAreDrawnAtPrintResolution()
    {
        TCardManager set;
        auto *card = new TCard(new TCardHolder(&set));
        QImage pixels(kCardWidth, kCardHeight, QImage::Format_RGB32);
        QRandomGenerator random(7);
        for (int y = 0; y < kCardHeight; ++y)
            for (int x = 0; x < kCardWidth; ++x)
                pixels.setPixel(x, y, 0xff000000 | random.bounded(0x1000000));
        const TBitmap picture = TBitmap::FromImage(pixels);
        card->Bitmap.Assign(&picture);
        card->SetAddRes(1000); // a line a cell longer than the others
        card->SetSerious(-5);
        card->SetArashi(7);
        card->SetDqn(42);
        card->SetMatari(999);
        const QString pdf = PrintOf(SaveSet(set, Path(u"sharp.kar"_s)),
                                    {u"--paper"_s, u"a4"_s, u"--size"_s, u"63.5x88.9"_s}, u"sharp.pdf"_s);
        const QImage preview = card->RenderPreview().Image().convertToFormat(QImage::Format_RGB32);
        constexpr int dpi = 300;
        const QImage page = Page(pdf, 1, dpi);
        const Grid grid{PaperSize(u"a4"_s), QSizeF(63.5, 88.9), 0, 3, 3};
        // Square pixels: one size on both axes (the card is 1 % wider than the picture's
        // proportions), centred on the card.
        const QRectF square = PictureOf(grid.Trim(0, 0));
        const double sx = square.width() / kCardWidth, sy = square.height() / kCardHeight; // mm per preview pixel
        // The device pixels wholly inside a preview pixel's square, one in from its edges.
        const auto inside = [&](int x, int y) {
            const QPointF from = square.topLeft() + QPointF(x * sx, y * sy);
            const QPoint a = Dot(from, dpi) + QPoint(2, 2);
            const QPoint b = Dot(from + QPointF(sx, sy), dpi) - QPoint(2, 2);
            return QRect(a, b);
        };
        const QRect line1(10, 120, 6 * 19, 12), line2(10, 132, 6 * 18, 12);
        int compared = 0;
        for (int y = 0; y < kCardHeight; ++y) {
            for (int x = 0; x < kCardWidth; ++x) {
                if (line1.contains(x, y) || line2.contains(x, y))
                    continue;
                const QRect square = inside(x, y);
                for (const QPoint &at : {square.topLeft(), square.bottomRight()}) {
                    const QRgb got = page.pixel(at);
                    if (!Near(got, preview.pixel(x, y)))
                        QFAIL(qPrintable(u"pixel (%1, %2) is %3 at (%4, %5), not %6"_s.arg(x)
                                             .arg(y)
                                             .arg(Describe(got))
                                             .arg(at.x())
                                             .arg(at.y())
                                             .arg(Describe(preview.pixel(x, y)))));
                    ++compared;
                }
            }
        }
        QVERIFY(compared > 2 * 17000); // every pixel but the two lines
        // Each character cell of the two lines: ink where the preview has ink, white otherwise
        // (the line's white box covers the picture); the cells past the card's edge are cut.
        for (const QRect &line : {line1, line2}) {
            for (int cx = line.left(); cx + 6 <= kCardWidth; cx += 6) {
                bool previewInk = false, printedInk = false, printedWhite = true;
                for (int y = line.top(); y <= line.bottom(); ++y)
                    for (int x = cx; x < cx + 6; ++x)
                        previewInk = previewInk || qGray(preview.pixel(x, y)) < 128;
                const QRect cell(inside(cx, line.top()).topLeft(), inside(cx + 5, line.bottom()).bottomRight());
                for (int y = cell.top(); y <= cell.bottom(); ++y)
                    for (int x = cell.left(); x <= cell.right(); ++x) {
                        printedInk = printedInk || qGray(page.pixel(x, y)) < 128;
                        printedWhite = printedWhite && page.pixel(x, y) == kWhite;
                    }
                QVERIFY2(
                    printedInk == previewInk,
                    qPrintable(u"cell at (%1, %2): ink %3 in the preview"_s.arg(cx).arg(line.top()).arg(previewInk)));
                QVERIFY2(previewInk || printedWhite,
                         qPrintable(u"cell at (%1, %2) is not white"_s.arg(cx).arg(line.top())));
            }
        }
        // Vector text: at 300 dpi its strokes have grey edges, as no 48 dpi pixel would.
        bool grey = false;
        for (int y = inside(10, 120).top(); y < inside(10, 143).bottom() && !grey; ++y)
            for (int x = inside(10, 120).left(); x < inside(115, 120).right() && !grey; ++x)
                grey = qGray(page.pixel(x, y)) > 60 && qGray(page.pixel(x, y)) < 200;
        QVERIFY(grey);
    }

    // After each page of faces, a page of backs, each behind its own card when the sheet is
    // turned over on the edge --duplex names and the printer shifts the back by the measured
    // offset the other way: found there within 0.2 mm, the same way up on either edge, at 300 dpi.
    void backsLieBehindTheirFronts_data()
    {
        QTest::addColumn<QString>("paper");
        QTest::addColumn<QString>("duplex");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<double>("bleed");
        QTest::newRow("a4, long edge") << u"a4"_s << u"long"_s << QPointF() << 0.0;
        QTest::newRow("a4, short edge") << u"a4"_s << u"short"_s << QPointF() << 0.0;
        QTest::newRow("a4, long edge, offset, 3 mm of bleed") << u"a4"_s << u"long"_s << QPointF(1.5, -0.8) << 3.0;
        QTest::newRow("letter, short edge, offset, 3 mm of bleed")
            << u"letter"_s << u"short"_s << QPointF(-1.2, 2) << 3.0;
        QTest::newRow("letter, long edge, offset") << u"letter"_s << u"long"_s << QPointF(0.6, 1.1) << 0.0;
        QTest::newRow("a4, backs alone: long edge") << u"a4"_s << QString() << QPointF() << 1.0;
    }
    void backsLieBehindTheirFronts()
    {
        QFETCH(QString, paper);
        QFETCH(QString, duplex);
        QFETCH(QPointF, offset);
        QFETCH(double, bleed);
        constexpr int cards = 13; // a full page, then one row and a card
        constexpr int dpi = 300;
        TCardManager set;
        auto *kind = new TCardHolder(&set);
        for (int i = 0; i < cards; ++i) {
            const TBitmap picture = TBitmap::FromImage(FramedPicture(CardColour(i)));
            (new TCard(kind))->Bitmap.Assign(&picture);
        }
        const TBitmap back = TBitmap::FromImage(FramedPicture(kBackColour, kMarkerColour));
        set.BackBitmap.Assign(&back);
        QStringList options{u"--paper"_s, paper, u"--bleed"_s, QString::number(bleed)};
        if (duplex.isEmpty())
            options << u"--backs"_s;
        else
            options << u"--duplex"_s << duplex;
        if (!offset.isNull())
            options << u"--back-offset"_s << u"%1,%2"_s.arg(offset.x()).arg(offset.y());
        const QString pdf = PrintOf(SaveSet(set, Path(u"duplex.kar"_s)), options, u"duplex.pdf"_s);
        QCOMPARE(Info(pdf).pages, 4);
        const QSizeF sheet = PaperSize(paper);
        const Grid grid{sheet, QSizeF(63, 88), bleed, 3, 3};
        // What lies at a point of the front lies at this point of the back page as drawn: turned
        // over with the sheet, then shifted by the offset the printer takes away again.
        const bool shortEdge = duplex == u"short"_s;
        const auto behind = [&](const QPointF &front) {
            return (shortEdge ? QPointF(front.x(), sheet.height() - front.y())
                              : QPointF(sheet.width() - front.x(), front.y()))
                + offset;
        };
        const auto turned = [&](const QRectF &r) {
            const QPointF a = behind(r.topLeft()) - offset, b = behind(r.bottomRight()) - offset;
            return QRectF(a, b).normalized();
        };
        for (const int page : {1, 3}) {
            const QImage fronts = Page(pdf, page, dpi), backs = Page(pdf, page + 1, dpi);
            const int onPage = page == 1 ? 9 : cards - 9;
            for (int cell = 0; cell < 9; ++cell) {
                const QRectF picture = PictureOf(grid.Trim(cell % 3, cell / 3));
                const double pixel = picture.width() / kCardWidth;
                if (cell >= onPage) {
                    QCOMPARE(Describe(backs.pixel(Dot(behind(picture.center()), dpi))), Describe(kWhite));
                    continue;
                }
                const QRectF front = AreaAround(fronts, picture.center(), picture.left() + 5 * pixel,
                                                CardColour((page == 1 ? 0 : 9) + cell), dpi);
                const QPointF seed = behind(picture.center());
                const QRectF drawn =
                    AreaAround(backs, seed, seed.x() - picture.width() / 2 + 5 * pixel, kBackColour, dpi);
                const QRectF back = turned(drawn.translated(-offset));
                QVERIFY2(EdgesWithin(front, picture.adjusted(2 * pixel, 2 * pixel, -2 * pixel, -2 * pixel), 0.2),
                         qPrintable(u"front %1: %2"_s.arg(cell + 1).arg(Edges(front))));
                QVERIFY2(EdgesWithin(back, front, 0.2),
                         qPrintable(u"page %1, card %2: the back at %3, the front at %4"_s.arg(page).arg(cell + 1).arg(
                             Edges(back), Edges(front))));
                // The back's top-left corner lies behind the front's top-right, as when the card
                // is turned over from side to side.
                const QPointF marker = behind(QPointF(picture.right() - 24 * pixel, picture.top() + 24 * pixel));
                QVERIFY2(Near(backs.pixel(Dot(marker, dpi)), kMarkerColour, 8),
                         qPrintable(u"page %1, card %2: no marker at (%3, %4) mm"_s.arg(page + 1)
                                        .arg(cell + 1)
                                        .arg(marker.x())
                                        .arg(marker.y())));
            }
        }
    }

    // The calibration sheet: two pages of the paper, a cross at each of five places on the
    // front and, behind each after a turn on either edge, the zero of an X and a Y scale of
    // half millimetres (21 ticks over 10 mm).
    void calibrationSheet_data()
    {
        QTest::addColumn<QString>("paper");
        QTest::newRow("a4") << u"a4"_s;
        QTest::newRow("letter") << u"letter"_s;
    }
    void calibrationSheet()
    {
        QFETCH(QString, paper);
        constexpr int dpi = 300;
        const QString pdf = Path(u"calibration.pdf"_s);
        const Result r = Run({u"print"_s, u"--calibration"_s, pdf, u"--paper"_s, paper});
        QVERIFY2(r.code == 0, r.err.constData());
        const PdfInfo info = Info(pdf);
        QCOMPARE(info.pages, 2);
        const QSizeF sheet = PaperSize(paper);
        QVERIFY(std::abs(info.pageSize.width() - sheet.width()) < 0.1);
        const QImage front = Page(pdf, 1, dpi), back = Page(pdf, 2, dpi);
        // The crosses' lines, found along a row and a column 8 mm off their middle.
        const auto inkAt = [&](const QImage &image, QPointF from, const QPointF &step) {
            // Where ink starts along the line from `from`, the mean of that run (mm along the step).
            QList<double> at;
            for (int i = 0; i < 120; ++i, from += step * (0.05))
                if (Ink(image.pixel(Dot(from, dpi))))
                    at << (step.x() != 0 ? from.x() : from.y());
            return at;
        };
        const double w = sheet.width(), h = sheet.height();
        const QPointF middle(w / 2, h / 2);
        const double dx = middle.x() - 40, dy = middle.y() - 45;
        for (const QPointF &point : {middle, middle + QPointF(-dx, -dy), middle + QPointF(dx, -dy),
                                     middle + QPointF(-dx, dy), middle + QPointF(dx, dy)}) {
            const QList<double> upright = inkAt(front, point + QPointF(-3, -8), QPointF(1, 0));
            const QList<double> level = inkAt(front, point + QPointF(-8, -3), QPointF(0, 1));
            QVERIFY2(!upright.isEmpty() && !level.isEmpty(),
                     qPrintable(u"no cross at %1, %2"_s.arg(point.x()).arg(point.y())));
            const double crossX = std::accumulate(upright.begin(), upright.end(), 0.0) / upright.size();
            const double crossY = std::accumulate(level.begin(), level.end(), 0.0) / level.size();
            QVERIFY2(std::abs(crossX - point.x()) < 0.1 && std::abs(crossY - point.y()) < 0.1,
                     qPrintable(u"cross at %1, %2"_s.arg(crossX).arg(crossY)));
            for (const bool shortEdge : {false, true}) {
                const QPointF seen = shortEdge ? QPointF(crossX, h - crossY) : QPointF(w - crossX, crossY);
                // The X scale runs 6 mm below the point, its ticks down from it (the zero's 3 mm,
                // the others 2 or 1.2): 21 ticks from -5 to 5 mm, the zero's the longest.
                QList<double> ticks;
                double run = 0;
                int count = 0;
                for (double x = seen.x() - 6; x <= seen.x() + 6; x += 0.02) {
                    const bool ink = Ink(back.pixel(Dot(QPointF(x, seen.y() + 6.8), dpi)));
                    if (ink) {
                        run += x;
                        ++count;
                    } else if (count > 0) {
                        ticks << run / count;
                        run = count = 0;
                    }
                }
                QCOMPARE(ticks.size(), 21);
                QVERIFY2(std::abs(ticks.last() - ticks.first() - 10) < 0.1,
                         qPrintable(QString::number(ticks.last() - ticks.first())));
                QVERIFY2(
                    std::abs(ticks[10] - seen.x()) < 0.1,
                    qPrintable(u"the X scale's zero at %1 mm, the cross seen at %2"_s.arg(ticks[10]).arg(seen.x())));
                QVERIFY(Ink(back.pixel(Dot(QPointF(ticks[10], seen.y() + 8.7), dpi))));
                // The Y scale 6 mm to the right, its zero level with the cross.
                const QList<double> zero = inkAt(back, QPointF(seen.x() + 8.7, seen.y() - 3), QPointF(0, 1));
                QVERIFY(!zero.isEmpty());
                const double zeroY = std::accumulate(zero.begin(), zero.end(), 0.0) / zero.size();
                QVERIFY2(std::abs(zeroY - seen.y()) < 0.1,
                         qPrintable(u"the Y scale's zero at %1 mm, the cross seen at %2"_s.arg(zeroY).arg(seen.y())));
            }
        }
    }

    // render --dpi: each card at its print size with its bleed, whole image rounded to pixels;
    // the picture's pixels by nearest neighbour, square, centred, their edges repeated into
    // the bleed; the values as text at that resolution; the back once, at the same size.
    void renderAtPrintSize_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSizeF>("trim"); // the card's own size in pixels
        QTest::newRow("63 x 88 mm at 300 dpi")
            << QStringList{u"--dpi"_s, u"300"_s} << QSize(744, 1039) << QSizeF(63 * 300 / 25.4, 88 * 300 / 25.4);
        QTest::newRow("2.5 x 3.5 in with 1/8 in of bleed at 300 dpi")
            << QStringList{u"--dpi"_s, u"300"_s, u"--size"_s, u"2.5x3.5in"_s, u"--bleed"_s, u"0.125in"_s}
            << QSize(825, 1125) << QSizeF(750, 1050);
        QTest::newRow("63 x 88 mm with 3 mm of bleed at 300 dpi")
            << QStringList{u"--dpi"_s, u"300"_s, u"--bleed"_s, u"3"_s} << QSize(815, 1110)
            << QSizeF(63 * 300 / 25.4, 88 * 300 / 25.4);
        QTest::newRow("63.5 x 88.9 mm at 600 dpi") << QStringList{u"--size"_s, u"63.5x88.9"_s, u"--dpi"_s, u"600"_s}
                                                   << QSize(1500, 2100) << QSizeF(1500, 2100);
        QTest::newRow("59 x 86 mm at 72 dpi") << QStringList{u"--dpi"_s, u"72"_s, u"--size"_s, u"59x86"_s}
                                              << QSize(167, 244) << QSizeF(59 * 72 / 25.4, 86 * 72 / 25.4);
    }
    void renderAtPrintSize()
    {
        QFETCH(QStringList, options);
        QFETCH(QSize, size);
        QFETCH(QSizeF, trim);
        TCardManager set;
        auto *first = new TCardHolder(&set);
        auto *card = new TCard(first);
        QImage pixels(kCardWidth, kCardHeight, QImage::Format_RGB32);
        QRandomGenerator random(11);
        for (int y = 0; y < kCardHeight; ++y)
            for (int x = 0; x < kCardWidth; ++x)
                pixels.setPixel(x, y, 0xff000000 | random.bounded(0x1000000));
        const TBitmap picture = TBitmap::FromImage(pixels);
        card->Bitmap.Assign(&picture);
        card->SetAddRes(1000);
        card->SetDqn(-42);
        PlainCard(first, CardColour(1));
        PlainCard(new TCardHolder(&set), CardColour(2));
        const TBitmap back = TBitmap::FromImage(FramedPicture(kBackColour, kMarkerColour));
        set.BackBitmap.Assign(&back);
        QDir out(Path(u"print-size"_s));
        out.removeRecursively();
        const Result r = Run(QStringList{u"render"_s, SaveSet(set, Path(u"render.kar"_s)), out.path()} + options);
        QVERIFY2(r.code == 0, r.err.constData());
        QCOMPARE(out.entryList(QDir::Files, QDir::Name),
                 QStringList({u"1-1.png"_s, u"1-2.png"_s, u"2-1.png"_s, u"back.png"_s}));
        for (const QString &name : out.entryList(QDir::Files))
            QCOMPARE(QImage(out.filePath(name)).size(), size);

        const QImage got = QImage(out.filePath(u"1-1.png"_s)).convertToFormat(QImage::Format_RGB32);
        const QImage preview = card->RenderPreview().Image().convertToFormat(QImage::Format_RGB32);
        QRectF edges(QPointF(), trim);
        edges.moveCenter(QRectF(QPointF(), QSizeF(size)).center());
        const QRectF at = PictureOf(edges);
        const double pixel = at.width() / kCardWidth;
        const QRect line1(10, 120, 6 * 19, 12), line2(10, 132, 6 * 18, 12);
        // Every picture pixel, exactly, at the middle of its square.
        for (int y = 0; y < kCardHeight; ++y)
            for (int x = 0; x < kCardWidth; ++x) {
                if (line1.contains(x, y) || line2.contains(x, y))
                    continue;
                const QPoint middle(int(at.left() + (x + 0.5) * pixel), int(at.top() + (y + 0.5) * pixel));
                if (got.pixel(middle) != preview.pixel(x, y))
                    QFAIL(qPrintable(u"pixel (%1, %2) is %3 at (%4, %5), not %6"_s.arg(x)
                                         .arg(y)
                                         .arg(Describe(got.pixel(middle)))
                                         .arg(middle.x())
                                         .arg(middle.y())
                                         .arg(Describe(preview.pixel(x, y)))));
            }
        // The corners of the image repeat the picture's corner pixels.
        QCOMPARE(Describe(got.pixel(0, 0)), Describe(preview.pixel(0, 0)));
        QCOMPARE(Describe(got.pixel(size.width() - 1, size.height() - 1)),
                 Describe(preview.pixel(kCardWidth - 1, kCardHeight - 1)));
        // The values: ink in the lines' cells, with the grey edges of text drawn at this
        // resolution, not the preview's pixels enlarged (which hold no grey).
        const QRect text(QPoint(int(at.left() + 10 * pixel), int(at.top() + 120 * pixel)),
                         QPoint(int(at.right()) - 1, int(at.top() + 144 * pixel) - 1));
        int ink = 0, grey = 0;
        for (int y = text.top(); y <= text.bottom(); ++y)
            for (int x = text.left(); x <= text.right(); ++x) {
                const int g = qGray(got.pixel(x, y));
                ink += g < 60;
                grey += g > 60 && g < 200;
            }
        QVERIFY2(ink > 0 && grey > 0, qPrintable(u"%1 dark, %2 grey"_s.arg(ink).arg(grey)));
        // The back, the same way.
        const QImage backImage = QImage(out.filePath(u"back.png"_s)).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(Describe(backImage.pixel(at.center().toPoint())), Describe(kBackColour));
        QCOMPARE(Describe(backImage.pixel(int(at.left() + 24 * pixel), int(at.top() + 24 * pixel))),
                 Describe(kMarkerColour));
        QCOMPARE(Describe(backImage.pixel(0, 0)), Describe(kFrameColour));
    }

    // --paper picks A4 or Letter; without it, the locale's paper (LC_PAPER) does.
    void paperComesFromTheLocale()
    {
        // A locale of Letter paper, made for the test where the system has none.
        QTemporaryDir locales;
        QProcess localedef;
        localedef.start(u"localedef"_s, {u"-i"_s, u"en_US"_s, u"-f"_s, u"UTF-8"_s, locales.filePath(u"en_US.UTF-8"_s)});
        if (!localedef.waitForFinished(120000) || localedef.exitCode() != 0)
            QSKIP("localedef cannot make the en_US.UTF-8 locale here (it needs the locales' sources)");
        const QString set = PlainSet(1, u"locale.kar"_s);
        const auto pageOf = [&](const QStringList &env, const QStringList &options) {
            const QString pdf = Path(u"locale.pdf"_s);
            const Result r = Run(QStringList{u"print"_s, set, pdf} + options, env);
            if (r.code != 0)
                qFatal("print failed: %s", r.err.constData());
            return Info(pdf).pageSize.toSize();
        };
        const QStringList letterLocale{u"LOCPATH="_s + locales.path(), u"LC_ALL"_s, u"LC_PAPER=en_US.UTF-8"_s};
        QCOMPARE(pageOf(letterLocale, {}), QSize(216, 279));
        QCOMPARE(pageOf(letterLocale, {u"--paper"_s, u"a4"_s}), QSize(210, 297));
        QCOMPARE(pageOf({u"LC_ALL=C"_s}, {}), QSize(210, 297));
        QCOMPARE(pageOf({u"LC_ALL=C"_s}, {u"--paper"_s, u"Letter"_s}), QSize(216, 279));
    }

    void printReportsWhatStopsIt()
    {
        TCardManager empty;
        new TCardHolder(&empty);
        const QString emptyPath = SaveSet(empty, Path(u"nocards.kar"_s));
        const QString pdf = Path(u"nocards.pdf"_s);
        Result r = Run({u"print"_s, emptyPath, pdf});
        QCOMPARE(r.code, 1);
        QVERIFY(r.Says(u"the set has no cards to print"_s));
        QVERIFY(!QFileInfo::exists(pdf));

        TCardManager set;
        new TCard(new TCardHolder(&set));
        const QString path = SaveSet(set, Path(u"printone.kar"_s));
        // Backs asked for a set without a back picture.
        r = Run({u"print"_s, path, pdf, u"--backs"_s});
        QCOMPARE(r.code, 1);
        QVERIFY(r.Says(u"the set has no back picture to print on the backs"_s));
        QVERIFY(!QFileInfo::exists(pdf));
        r = Run({u"print"_s, path, Path(u"no/such/folder.pdf"_s)});
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.contains("no/such/folder.pdf"));
        QCOMPARE(Run({u"print"_s, Path(u"missing.kar"_s), pdf}).code, 2);
        // A target that is not a regular file is left alone.
        r = Run({u"print"_s, path, dir_.path()});
        QCOMPARE(r.code, 2);
        QVERIFY(r.Says(dir_.path() + u": not a regular file"_s));
    }

    // The thumbnail is the first card's preview fit into SIZE x SIZE: the very preview at 170,
    // its pixels doubled at 340, smoothly smaller below.
    void thumbnailIsTheFirstPreview_data()
    {
        QTest::addColumn<QStringList>("size"); // the optional argument
        QTest::addColumn<QSize>("expected");
        QTest::addColumn<int>("factor"); // whole-pixel enlargement of the preview it equals; 0: smoothed
        QTest::newRow("128 by default") << QStringList() << QSize(90, 128) << 0;
        QTest::newRow("170: the preview") << QStringList{u"170"_s} << QSize(120, 170) << 1;
        QTest::newRow("340: doubled") << QStringList{u"340"_s} << QSize(240, 340) << 2;
        QTest::newRow("256") << QStringList{u"256"_s} << QSize(180, 256) << 0;
        QTest::newRow("16") << QStringList{u"16"_s} << QSize(11, 16) << 0;
    }
    void thumbnailIsTheFirstPreview()
    {
        QFETCH(QStringList, size);
        QFETCH(QSize, expected);
        QFETCH(int, factor);
        TCardManager set;
        new TCardHolder(&set); // an empty kind first: the first card is the second kind's
        auto *kind = new TCardHolder(&set);
        TCard *first = PlainCard(kind, 0xff40a0e0);
        first->SetAddRes(12);
        PlainCard(kind, 0xffe0a040);
        const QString png = Path(u"thumb.png"_s);
        const Result r = Run(QStringList{u"thumbnail"_s, SaveSet(set, Path(u"thumb.kar"_s)), png} + size);
        QVERIFY2(r.code == 0, r.err.constData());
        const QImage got = QImage(png).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(got.size(), expected);
        const QImage preview = first->RenderPreview().Image().convertToFormat(QImage::Format_RGB32);
        if (factor > 0) {
            QCOMPARE(got, preview.scaled(preview.size() * factor));
            return;
        }
        const QImage smooth = preview.scaled(expected, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        qint64 difference = 0;
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x)
                difference += std::abs(qGray(got.pixel(x, y)) - qGray(smooth.pixel(x, y)));
        QVERIFY2(difference < 8 * expected.width() * expected.height(),
                 qPrintable(u"mean difference %1"_s.arg(double(difference) / (expected.width() * expected.height()))));
        QVERIFY(Near(got.pixel(expected.width() / 2, expected.height() / 4), 0xff40a0e0, 8));
    }

    // A file manager starts the thumbnailer with its session's environment, often in a sandbox
    // without the display that environment names: it draws offscreen whatever the platform
    // variables say, and says nothing. (No display answers at :65000, nor at a socket path in
    // the test's own folder.)
    void thumbnailUnderAnyPlatform_data()
    {
        QTest::addColumn<QStringList>("env");
        const QStringList none{u"QT_QPA_PLATFORM"_s, u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORMTHEME"_s};
        const QString deadX = u"DISPLAY=:65000"_s;
        const QString deadWayland = u"WAYLAND_DISPLAY="_s + Path(u"no-wayland-socket"_s);
        QTest::newRow("nothing set") << none;
        QTest::newRow("offscreen") << none + QStringList{u"QT_QPA_PLATFORM=offscreen"_s};
        QTest::newRow("offscreen, displays named")
            << none + QStringList{u"QT_QPA_PLATFORM=offscreen"_s, deadX, deadWayland};
        QTest::newRow("no platform, displays named") << none + QStringList{deadX, deadWayland};
        QTest::newRow("xcb") << none + QStringList{u"QT_QPA_PLATFORM=xcb"_s};
        QTest::newRow("xcb, display named") << none + QStringList{u"QT_QPA_PLATFORM=xcb"_s, deadX};
        QTest::newRow("wayland") << none + QStringList{u"QT_QPA_PLATFORM=wayland"_s};
        QTest::newRow("wayland, display named") << none + QStringList{u"QT_QPA_PLATFORM=wayland"_s, deadWayland};
        QTest::newRow("wayland;xcb, both named, a desktop theme")
            << none + QStringList{u"QT_QPA_PLATFORM=wayland;xcb"_s, deadX, deadWayland, u"QT_QPA_PLATFORMTHEME=kde"_s};
        QTest::newRow("a platform that does not exist") << none + QStringList{u"QT_QPA_PLATFORM=no-such-platform"_s};
    }
    void thumbnailUnderAnyPlatform()
    {
        QFETCH(QStringList, env);
        TCardManager set;
        PlainCard(new TCardHolder(&set), 0xff40a0e0);
        const QString path = SaveSet(set, Path(u"platform.kar"_s));
        const QString png = Path(u"platform.png"_s);
        QFile::remove(png);
        Result r = Run({u"thumbnail"_s, path, png, u"64"_s}, env);
        QCOMPARE(r.err, QByteArray());
        QCOMPARE(r.out, QByteArray());
        QCOMPARE(r.code, 0);
        QImage thumbnail;
        QVERIFY(thumbnail.load(png, "PNG"));
        QCOMPARE(thumbnail.size(), QSize(45, 64));
        QVERIFY(Near(thumbnail.pixel(22, 16), 0xff40a0e0, 8));
        // The other verbs that draw start the same way.
        const QString previews = Path(u"platform-previews"_s);
        r = Run({u"render"_s, path, previews}, env);
        QCOMPARE(r.err, QByteArray());
        QCOMPARE(r.code, 0);
        QVERIFY(QFileInfo::exists(QDir(previews).filePath(u"1-1.png"_s)));
    }

    // A set without cards shows the file type's icon; a set that does not load gives no
    // thumbnail.
    void thumbnailOfOtherFiles()
    {
        TCardManager set;
        new TCardHolder(&set);
        const QString png = Path(u"icon.png"_s);
        Result r = Run({u"thumbnail"_s, SaveSet(set, Path(u"kinds-only.kar"_s)), png, u"64"_s});
        QVERIFY2(r.code == 0, r.err.constData());
        const QImage icon(png);
        QCOMPARE(icon.size(), QSize(64, 64));
        QVERIFY(icon.hasAlphaChannel());
        QCOMPARE(qAlpha(icon.pixel(0, 63)), 0);    // around the sheet of paper
        QCOMPARE(qAlpha(icon.pixel(32, 40)), 255); // the cards on it
        // At the largest size the icon's edges are drawn smooth, not as squares of blown-up
        // pixels: some 4 x 4 block on a 4-pixel grid holds more than one colour.
        r = Run({u"thumbnail"_s, Path(u"kinds-only.kar"_s), png, u"1024"_s});
        QVERIFY2(r.code == 0, r.err.constData());
        const QImage large = QImage(png).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(large.size(), QSize(1024, 1024));
        bool smooth = false;
        for (int y = 0; y < large.height() && !smooth; y += 4)
            for (int x = 0; x < large.width() && !smooth; x += 4)
                for (int i = 1; i < 16 && !smooth; ++i)
                    smooth = large.pixel(x + i % 4, y + i / 4) != large.pixel(x, y);
        QVERIFY(smooth);

        // A back picture record cut short: loading stops with a read error.
        const QString text = Path(u"broken.kar"_s);
        WriteFile(text,
                  QByteArray("\x02"
                             "BM\x10\0\0\0\0\0\0\0\0\0\0\0",
                             16)
                      + "xxxxxxxx");
        const QString none = Path(u"none.png"_s);
        r = Run({u"thumbnail"_s, text, none});
        QCOMPARE(r.code, 1);
        QVERIFY(!QFileInfo::exists(none));
        QCOMPARE(Run({u"thumbnail"_s, Path(u"missing.kar"_s), none}).code, 2);
        for (const QString &size : {u"0"_s, u"15"_s, u"1025"_s, u"big"_s})
            QCOMPARE(Run({u"thumbnail"_s, text, none, size}).code, 64);
    }
};

QTEST_MAIN(TestCliPrint)
#include "tst_cliprint.moc"
