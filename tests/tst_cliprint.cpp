// kartelo-cli's print-and-play PDF, checked on its pages as poppler's pdftoppm draws them
// (where each card lies on A4 and Letter, its pixels sharp, its values where the preview has
// them, the backs behind their faces), and its thumbnails of card set files.
#include "clitest.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

using namespace kartelo;
using namespace testutil;
using namespace clitest;

namespace {

QString Tool(const QString &name)
{
    const QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        qFatal("%s is needed (scripts/setup --tests installs poppler-utils)", qPrintable(name));
    return path;
}

QByteArray RunTool(const QString &name, const QStringList &args)
{
    QProcess process;
    process.start(Tool(name), args);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(name), process.readAllStandardError().constData());
    return process.readAllStandardOutput();
}

// The page of the PDF as pdftoppm draws it at dpi dots per inch.
QImage Page(const QString &pdf, int page, int dpi)
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath(u"page"_s);
    RunTool(u"pdftoppm"_s,
            {u"-r"_s, QString::number(dpi), u"-f"_s, QString::number(page), u"-l"_s, QString::number(page), u"-png"_s,
             u"-singlefile"_s, pdf, prefix});
    const QImage image(prefix + u".png"_s);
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

// Where the cards lie: as many columns and rows as fit inside 6 mm margins, centred, with
// 2 x bleed between cards.
struct Grid
{
    QSizeF paper, card;
    double bleed = 0;
    int columns = 0, rows = 0;
    QRectF Trim(int column, int row) const
    {
        const QSizeF pitch = card + QSizeF(2 * bleed, 2 * bleed);
        const QPointF origin((paper.width() - columns * pitch.width()) / 2 + bleed,
                             (paper.height() - rows * pitch.height()) / 2 + bleed);
        return QRectF(origin + QPointF(column * pitch.width(), row * pitch.height()), card);
    }
};

QPoint Dot(const QPointF &millimetres, int dpi)
{
    return QPoint(int(std::floor(millimetres.x() * dpi / 25.4)), int(std::floor(millimetres.y() * dpi / 25.4)));
}

bool Near(QRgb a, QRgb b, int tolerance = 3)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

QString Describe(QRgb c) { return u"#%1"_s.arg(uint(c & 0xffffff), 6, 16, QChar(u'0')); }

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

constexpr QRgb kBackColour = 0xff1030c0;
constexpr QRgb kWhite = 0xffffffff;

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

    // Nine cards of poker size, the 63 x 88 mm most sizes print at and the true 63.5 x 88.9 mm
    // (2.5 x 3.5 in), on A4 and on Letter; other sizes as many as fit.
    void cardsLieInTheirPlaces_data()
    {
        QTest::addColumn<QString>("paper");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QSizeF>("card");
        QTest::addColumn<double>("bleed");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        for (const QString &paper : {u"a4"_s, u"letter"_s}) {
            const QByteArray on = " on " + paper.toLatin1();
            QTest::newRow("63 x 88 by default" + on) << paper << QStringList() << QSizeF(63, 88) << 0.0 << 3 << 3;
            QTest::newRow("63.5 x 88.9" + on)
                << paper << QStringList{u"--size"_s, u"63.5x88.9mm"_s} << QSizeF(63.5, 88.9) << 0.0 << 3 << 3;
            QTest::newRow("90.5 x 130" + on)
                << paper << QStringList{u"--size"_s, u"90.5x130"_s} << QSizeF(90.5, 130) << 0.0 << 2 << 2;
            QTest::newRow("3 mm of bleed" + on) << paper << QStringList{u"--bleed"_s, u"3"_s} << QSizeF(63, 88) << 3.0
                                                << 2 << (paper == u"a4"_s ? 3 : 2);
        }
        QTest::newRow("2 mm of bleed, 59 x 86 on a4")
            << u"a4"_s << QStringList{u"--bleed"_s, u"2mm"_s, u"--size"_s, u"59x86"_s} << QSizeF(59, 86) << 2.0 << 3
            << 3;
    }
    void cardsLieInTheirPlaces()
    {
        QFETCH(QString, paper);
        QFETCH(QStringList, options);
        QFETCH(QSizeF, card);
        QFETCH(double, bleed);
        QFETCH(int, columns);
        QFETCH(int, rows);
        constexpr int cards = 10;
        constexpr int dpi = 60;
        const QString pdf =
            PrintOf(PlainSet(cards, u"plain.kar"_s), QStringList{u"--paper"_s, paper} + options, u"places.pdf"_s);
        const Grid grid{PaperSize(paper), card, bleed, columns, rows};
        const int perPage = columns * rows;
        const PdfInfo info = Info(pdf);
        QCOMPARE(info.pages, (cards + perPage - 1) / perPage);
        QVERIFY2(std::abs(info.pageSize.width() - grid.paper.width()) < 0.1
                     && std::abs(info.pageSize.height() - grid.paper.height()) < 0.1,
                 qPrintable(u"%1 x %2 mm"_s.arg(info.pageSize.width()).arg(info.pageSize.height())));
        for (int page = 1; page <= info.pages; ++page) {
            const QImage image = Page(pdf, page, dpi);
            for (int cell = 0; cell < perPage; ++cell) {
                const int i = (page - 1) * perPage + cell;
                const QRectF trim = grid.Trim(cell % columns, cell / columns);
                // Inside the card, near each corner of its edges (the values lie far from them);
                // outside it, in the middle of its bleed, the edge's colour again.
                const double in = 1.5 * 25.4 / dpi;
                QList<QPointF> points = {trim.topLeft() + QPointF(in, in), trim.topRight() + QPointF(-in, in),
                                         trim.bottomLeft() + QPointF(in, -in), trim.bottomRight() + QPointF(-in, -in),
                                         trim.center() - QPointF(0, trim.height() / 4)};
                if (bleed > 1)
                    points += {trim.topLeft() - QPointF(bleed / 2, bleed / 2),
                               trim.bottomRight() + QPointF(bleed / 2, bleed / 2)};
                const QRgb expected = i < cards ? CardColour(i) : kWhite;
                for (const QPointF &point : points) {
                    const QRgb got = image.pixel(Dot(point, dpi));
                    QVERIFY2(Near(got, expected),
                             qPrintable(u"page %1, card %2 at (%3, %4) mm: %5, not %6"_s.arg(page)
                                            .arg(cell + 1)
                                            .arg(point.x())
                                            .arg(point.y())
                                            .arg(Describe(got), Describe(expected))));
                }
            }
            // Nothing but cut marks in the margins: their corners stay white.
            for (const QPointF &corner : {QPointF(3, 3), QPointF(grid.paper.width() - 3, grid.paper.height() - 3)})
                QCOMPARE(Describe(image.pixel(Dot(corner, dpi))), Describe(kWhite));
        }
    }

    // The picture's pixels as sharp squares of one colour each, and the two lines of values
    // in the character cells where the preview has them, at 300 dpi.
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
        const QRectF trim = grid.Trim(0, 0);
        const double sx = trim.width() / kCardWidth, sy = trim.height() / kCardHeight; // mm per preview pixel
        // The device pixels wholly inside a preview pixel's square, one in from its edges.
        const auto inside = [&](int x, int y) {
            const QPointF from = trim.topLeft() + QPointF(x * sx, y * sy);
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
    // turned over on its long edge: in the mirrored column of the same row.
    void backsLieBehindTheirCards_data()
    {
        QTest::addColumn<QString>("paper");
        QTest::addColumn<double>("bleed");
        QTest::newRow("a4") << u"a4"_s << 0.0;
        QTest::newRow("letter") << u"letter"_s << 0.0;
        QTest::newRow("a4, 1 mm of bleed") << u"a4"_s << 1.0;
    }
    void backsLieBehindTheirCards()
    {
        QFETCH(QString, paper);
        QFETCH(double, bleed);
        constexpr int cards = 13; // a full page, then one row and a card
        constexpr int dpi = 100;
        const QString pdf =
            PrintOf(PlainSet(cards, u"backs.kar"_s),
                    {u"--paper"_s, paper, u"--backs"_s, u"--bleed"_s, QString::number(bleed)}, u"backs.pdf"_s);
        QCOMPARE(Info(pdf).pages, 4);
        const Grid grid{PaperSize(paper), QSizeF(63, 88), bleed, 3, 3};
        for (const int page : {2, 4}) {
            const QImage image = Page(pdf, page, dpi);
            const int onPage = page == 2 ? 9 : cards - 9;
            for (int cell = 0; cell < 9; ++cell) {
                const int column = cell % 3, row = cell / 3;
                // The back of the card in `cell` lies in the mirrored column.
                const QRectF trim = grid.Trim(2 - column, row);
                const QRgb expected = cell < onPage ? kBackColour : kWhite;
                const QRgb got = image.pixel(Dot(trim.center(), dpi));
                QVERIFY2(Near(got, expected),
                         qPrintable(u"page %1, behind card %2: %3"_s.arg(page).arg(cell + 1).arg(Describe(got))));
                if (cell >= onPage)
                    continue;
                // Its edges where the face's mirrored edges are, to a dot (the bleed aside).
                const QRectF edges = trim.adjusted(-bleed, -bleed, bleed, bleed);
                const QPoint inTopLeft = Dot(edges.topLeft(), dpi) + QPoint(1, 1);
                const QPoint inBottomRight = Dot(edges.bottomRight(), dpi) - QPoint(1, 1);
                QVERIFY(Near(image.pixel(inTopLeft), kBackColour));
                QVERIFY(Near(image.pixel(inBottomRight), kBackColour));
                if (column == 0) // the outer edge: paper beyond it
                    QCOMPARE(Describe(image.pixel(Dot(edges.topRight(), dpi) + QPoint(2, 2))), Describe(kWhite));
            }
        }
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
