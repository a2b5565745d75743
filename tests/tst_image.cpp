#include "bitmap.h"
#include "errors.h"
#include "image.h"
#include "testutil.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

using namespace kartelo;
using namespace testutil;

namespace {

const QColor kBackground(0x33, 0x66, 0x99);
const QPoint kAt(10, 20); // where the box sits in its parent

// Qt widens 5- and 6-bit channels by shifting, the card library by scaling to 0..255.
bool Near(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) <= 8 && qAbs(qGreen(a) - qGreen(b)) <= 8 && qAbs(qBlue(a) - qBlue(b)) <= 8;
}

// A parent with a plain background holding one picture box.
struct Fixture
{
    QWidget parent;
    TImage *box;

    Fixture()
    {
        parent.resize(200, 250);
        QPalette palette;
        palette.setColor(QPalette::Window, kBackground);
        parent.setPalette(palette);
        parent.setAutoFillBackground(true);
        box = new TImage(&parent);
        box->move(kAt);
    }

    // What the box shows, taken from a grab of its parent.
    QImage Shown()
    {
        return parent.grab().toImage().convertToFormat(QImage::Format_RGB32).copy(QRect(kAt, box->size()));
    }
};

} // namespace

class TestImage : public QObject
{
    Q_OBJECT

private slots:
    void sizeIsFixed()
    {
        Fixture f;
        QCOMPARE(f.box->size(), QSize(120, 170));
        f.parent.resize(500, 500);
        QCOMPARE(f.box->size(), QSize(120, 170));
        QCOMPARE(f.box->Picture().Kind(), TGraphicKind::None);
    }

    // The picture sits unscaled at the top-left; the parent shows wherever it does not reach.
    void displayRule_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("50 x 50 with background around") << QSize(50, 50);
        QTest::newRow("400 x 300 cut to the box") << QSize(400, 300);
        QTest::newRow("wide and low") << QSize(300, 10);
        QTest::newRow("empty") << QSize(0, 0);
    }
    void displayRule()
    {
        QFETCH(QSize, size);
        Fixture f;
        const QImage source = size.isEmpty() ? QImage() : Gradient(size.width(), size.height());
        const TBitmap bitmap = source.isNull() ? TBitmap() : TBitmap::FromImage(source);
        f.box->Picture().Bitmap().Assign(&bitmap);
        const QImage shown = f.Shown();
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb want = x < size.width() && y < size.height() ? source.pixel(x, y) : kBackground.rgb();
                if (shown.pixel(x, y) != want)
                    QFAIL(qPrintable(u"pixel %1,%2"_s.arg(x).arg(y)));
            }
        }
        // The picture itself stays whole.
        QCOMPARE(QSize(f.box->Picture().Width(), f.box->Picture().Height()), size);
    }

    void clearingShowsTheBackgroundAgain()
    {
        Fixture f;
        const TBitmap bitmap = TBitmap::FromImage(Gradient(200, 200));
        f.box->Picture().Bitmap().Assign(&bitmap);
        QCOMPARE(f.Shown().pixel(5, 5), qRgb(5, 5, 0x55));
        f.box->Picture().Bitmap().Assign(nullptr);
        QImage background(kCardWidth, kCardHeight, QImage::Format_RGB32);
        background.fill(kBackground);
        QCOMPARE(f.Shown(), background);
    }

    // Every picture of the suite that the reader accepts shows its top-left as Qt's own BMP
    // reader decodes it (where Qt reads it at all), without decoding more than is shown.
    void suiteShowsTopLeft()
    {
        KARTELO_NEEDS_BMPSUITE();
        const QString good = SharedPath(u"bmpsuite/g"_s);
        for (const QString &name : QDir(good).entryList({u"*.bmp"_s}, QDir::Files)) {
            Fixture f;
            f.box->Picture().LoadFromFile(good + u'/' + name);
            const QImage shown = f.Shown();
            const QImage qt = QImage(good + u'/' + name).convertToFormat(QImage::Format_RGB32);
            const QRect region = QRect(QPoint(), qt.size()) & shown.rect();
            for (int y = 0; y < region.height(); ++y)
                for (int x = 0; x < region.width(); ++x)
                    if (!Near(shown.pixel(x, y), qt.pixel(x, y)))
                        QFAIL(qPrintable(u"%1 at %2,%3: %4 for %5"_s.arg(name)
                                             .arg(x)
                                             .arg(y)
                                             .arg(shown.pixel(x, y), 8, 16)
                                             .arg(qt.pixel(x, y), 8, 16)));
        }
        // Pictures claiming huge sizes are refused or shown without trouble.
        for (const QString &folder : {u"q"_s, u"b"_s}) {
            const QString path = SharedPath(u"bmpsuite/"_s + folder);
            for (const QString &name : QDir(path).entryList({u"*.bmp"_s}, QDir::Files)) {
                Fixture f;
                try {
                    f.box->Picture().LoadFromFile(path + u'/' + name);
                } catch (const EKarteloError &) {
                    continue;
                }
                QCOMPARE(f.Shown().size(), QSize(120, 170));
            }
        }
    }

    // Copied pixels show at the top-left, cut to the box; the box's buffer is made once and
    // the source stays unshared, so redrawing it afterwards does not copy its pixels.
    void copiedPixels_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("format");
        QTest::newRow("card face") << QSize(120, 170) << int(QImage::Format_RGB32);
        QTest::newRow("small") << QSize(30, 40) << int(QImage::Format_RGB32);
        QTest::newRow("large, other format") << QSize(300, 300) << int(QImage::Format_RGB888);
    }
    void copiedPixels()
    {
        QFETCH(QSize, size);
        QFETCH(int, format);
        Fixture f;
        QImage source = Gradient(size.width(), size.height()).convertToFormat(QImage::Format(format));
        const uchar *sourceBits = source.constBits();
        f.box->CopyPixels(source);
        QVERIFY(source.isDetached());
        const uchar *bufferBits = f.box->Pixels().constBits();
        QCOMPARE(f.box->Pixels().size(), size.boundedTo(QSize(120, 170)));

        // Redrawn in place (as a card's preview is) and copied again.
        source.fill(Qt::red);
        QCOMPARE(source.constBits(), sourceBits);
        QCOMPARE(f.Shown().pixel(5, 5), qRgb(5, 5, 0x55)); // the copy, not the source
        source.setPixel(1, 2, qRgb(1, 2, 3));
        f.box->CopyPixels(source);
        QCOMPARE(source.constBits(), sourceBits);
        QCOMPARE(f.box->Pixels().constBits(), bufferBits);
        const QImage shown = f.Shown();
        QCOMPARE(shown.pixel(1, 2), qRgb(1, 2, 3));
        for (QPoint p : {QPoint(0, 0), QPoint(29, 39), QPoint(119, 169), QPoint(30, 40)}) {
            const bool inside = p.x() < size.width() && p.y() < size.height();
            QCOMPARE(shown.pixel(p), inside ? qRgb(255, 0, 0) : kBackground.rgb());
        }
        QCOMPARE(std::as_const(*f.box).Picture().Kind(), TGraphicKind::None);
    }

    // Pixels and picture replace each other; Clear empties the box and keeps the buffer.
    void pixelsAndPictureAlternate()
    {
        Fixture f;
        const TBitmap bitmap = TBitmap::FromImage(Gradient(50, 50));
        f.box->Picture().Bitmap().Assign(&bitmap);
        QImage face(120, 170, QImage::Format_RGB32);
        face.fill(Qt::blue);
        f.box->CopyPixels(face);
        QCOMPARE(std::as_const(*f.box).Picture().Kind(), TGraphicKind::None);
        QCOMPARE(f.Shown().pixel(60, 100), qRgb(0, 0, 255));
        const uchar *bufferBits = f.box->Pixels().constBits();

        f.box->Clear();
        QVERIFY(f.box->Pixels().isNull());
        QCOMPARE(f.Shown().pixel(60, 100), kBackground.rgb());
        f.box->CopyPixels(face);
        QCOMPARE(f.box->Pixels().constBits(), bufferBits);

        f.box->Picture().Bitmap().Assign(&bitmap);
        QVERIFY(f.box->Pixels().isNull());
        QCOMPARE(f.Shown().pixel(5, 5), qRgb(5, 5, 0x55));
        QCOMPARE(f.Shown().pixel(60, 100), kBackground.rgb());

        f.box->CopyPixels(QImage());
        QCOMPARE(f.Shown().pixel(5, 5), kBackground.rgb());
    }

    // A card face covers the whole box: redrawing it leaves the parent unpainted (a preview
    // redrawn at every keystroke). Whatever lets the parent show through repaints it.
    void aFullFaceHidesTheParent()
    {
        Fixture f;
        int parentPaints = 0;
        struct PaintCounter : QObject
        {
            int *count;
            explicit PaintCounter(int *count) : count(count) {}
            bool eventFilter(QObject *, QEvent *event) override
            {
                *count += event->type() == QEvent::Paint;
                return false;
            }
        } counter(&parentPaints);
        f.parent.installEventFilter(&counter);
        f.parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.parent));
        QImage face(120, 170, QImage::Format_RGB32);
        face.fill(Qt::blue);
        const auto paintsAfter = [&](auto change) {
            QCoreApplication::processEvents();
            parentPaints = 0;
            change();
            QCoreApplication::processEvents();
            return parentPaints;
        };
        f.box->CopyPixels(face);
        QCOMPARE(paintsAfter([&] { f.box->CopyPixels(face); }), 0);
        QVERIFY(paintsAfter([&] { f.box->CopyPixels(Gradient(30, 40)); }) > 0);
        f.box->CopyPixels(face);
        QVERIFY(paintsAfter([&] { f.box->Clear(); }) > 0);
        f.box->CopyPixels(face);
        const TBitmap bitmap = TBitmap::FromImage(Gradient(50, 50));
        QVERIFY(paintsAfter([&] { f.box->Picture().Bitmap().Assign(&bitmap); }) > 0);
    }

    void iconAndMetafileShowAtTheirSize()
    {
        Fixture f;
        f.box->Picture().LoadFromFile(DataPath(u"picture/icon16.ico"_s));
        QImage shown = f.Shown();
        QCOMPARE(shown.pixel(15, 15), qRgb(0xC0, 0x40, 0x20));
        QCOMPARE(shown.pixel(16, 16), kBackground.rgb());

        f.box->Picture().LoadFromFile(DataPath(u"picture/sheet.wmf"_s));
        shown = f.Shown();
        QVERIFY(shown.pixel(95, 47) != kBackground.rgb());
        QCOMPARE(shown.pixel(96, 10), kBackground.rgb());
        QCOMPARE(shown.pixel(10, 48), kBackground.rgb());
        f.box->Picture().Bitmap(); // taken as a bitmap: blank
        QCOMPARE(f.Shown().pixel(10, 10), kBackground.rgb());
    }
};

QTEST_MAIN(TestImage)
#include "tst_image.moc"
