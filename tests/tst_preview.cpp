/*
 * Checks the card preview pixel by pixel: the picture's top-left corner on white, with two lines
 * of values printed over it in opaque boxes. The helpers build the expected background, find the
 * first differing pixel and inspect the printed text cell by cell; CheckPreview() joins them and
 * the render tests lean on it. Text is not compared with stored glyph images, only for its
 * colours, its background and ink in the right cells, so the font tests at the top carry the rest.
 * The later tests cover decoding of BMP forms, number formatting, and which pixels or decodes are
 * shared between renders.
 */
#include "bmpfixture.h"
#include "cardmanager.h"
#include "errors.h"
#include "previewfont.h"
#include "stream.h"
#include "testutil.h"

#include <QDir>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImageReader>
#include <QtTest>

#include <climits>

using namespace Qt::Literals::StringLiterals;

using namespace kartelo;
using namespace testutil;

namespace {

const QRect kPreviewRect(0, 0, kCardWidth, kCardHeight);
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;

// A set holding one kind with one card, as the editor makes them.
struct Fixture
{
    // Members are initialised in the order they are declared, so the set exists before the kind
    // gets its address, and the kind before the card. Keep this order.
    TCardManager set;
    TCardHolder *kind = new TCardHolder(&set);
    TCard *card = new TCard(kind);
};

// The returned QImage shares its pixels with the source until one side is written to. A test that
// needs a frozen picture of this moment takes a copy() of it.
QImage Render(TCard &card) { return card.RenderPreview().Image(); }

// What the preview shows before any text: white, with the picture's top-left over it.
QImage Background(const QImage &picture)
{
    QImage image(kCardWidth, kCardHeight, QImage::Format_RGB32);
    image.fill(kWhite);
    // A null picture measures 0 by 0, so neither loop runs and the image stays white. A picture
    // larger than the card is cut at the card's edges, a smaller one leaves white to its right and
    // below.
    for (int y = 0; y < std::min(picture.height(), kCardHeight); ++y)
        for (int x = 0; x < std::min(picture.width(), kCardWidth); ++x)
            image.setPixel(x, y, picture.pixel(x, y) | 0xFF000000);
    return image;
}

// The box one printed line should cover: it starts at x = 10, is 12 rows high and one advance wide
// per character. With an advance of 6, say, 17 characters take 102 pixels, columns 10 to 111. The
// intersection cuts off what would pass the card's edge.
QRect TextBox(int top, const QString &text)
{
    const int advance = TPreviewFont::Instance().Advance();
    return QRect(10, top, advance * int(text.size()), 12) & kPreviewRect;
}

// The first pixel where two images differ inside the area and outside the excluded boxes;
// an empty string when they agree.
QString FirstDifference(const QImage &actual, const QImage &expected, const QRect &area,
                        const QList<QRect> &excluded = {})
{
    // QRect's right() and bottom() are the last column and row inside it, hence <=. Both images
    // must cover the whole area, since pixel() outside an image gives no real colour.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            bool skip = false;
            for (const QRect &r : excluded)
                skip = skip || r.contains(x, y);
            if (!skip && actual.pixel(x, y) != expected.pixel(x, y))
                return u"(%1, %2): %3 instead of %4"_s.arg(x)
                    .arg(y)
                    .arg(actual.pixel(x, y), 8, 16, QChar(u'0'))
                    .arg(expected.pixel(x, y), 8, 16, QChar(u'0'));
        }
    // Callers test the result with isEmpty(), and pass it on as the failure message otherwise.
    return QString();
}

// Checks one printed line: the box is opaque white with black text only, covers the
// picture in every one of its columns, and every character cell that shows holds ink
// exactly when its character is not a space.
void CheckLine(const QImage &preview, int top, const QString &text)
{
    const int advance = TPreviewFont::Instance().Advance();
    // With an advance of 0 the box and the first cell would both be empty, and the loops below
    // would pass without looking at a single pixel.
    QVERIFY2(advance > 0, "the preview font has no fixed advance");
    const QRect box = TextBox(top, text);
    for (int x = box.left(); x <= box.right(); ++x) {
        bool white = false;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            const QRgb c = preview.pixel(x, y);
            QVERIFY2(c == kWhite || c == kBlack, qPrintable(u"(%1, %2) is %3"_s.arg(x).arg(y).arg(c, 8, 16)));
            // Black alone proves nothing about the background, as it may be a glyph's stroke. One
            // white pixel in the column shows that the box was painted there.
            white = white || c == kWhite;
        }
        QVERIFY2(white, qPrintable(u"column %1 of the box has no background"_s.arg(x)));
    }
    for (int i = 0; i < text.size(); ++i) {
        // Character i starts at 10 + i * advance. Once a cell lies wholly past the card's edge, so
        // do those after it, and the loop ends. A cell cut by the edge is judged by the columns
        // that still show.
        const QRect cell = QRect(10 + i * advance, top, advance, 12) & kPreviewRect;
        if (cell.isEmpty())
            break;
        bool ink = false;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                ink = ink || preview.pixel(x, y) == kBlack;
        // Works both ways: a letter or digit without ink fails, and so does a space with ink in
        // it, which catches text shifted by a cell.
        QVERIFY2(ink == (text.at(i) != u' '),
                 qPrintable(u"cell %1 ('%2') of \"%3\""_s.arg(i).arg(text.at(i)).arg(text)));
    }
}

// The whole rule of a preview: the picture's top-left on white outside the two text
// boxes, and the two lines inside them.
void CheckPreview(const QImage &preview, const QImage &picture, const QString &line1, const QString &line2)
{
    // The size comes first because the comparison below reads the full card area. A failed check
    // returns from this helper only; the calling test is marked failed but runs on.
    QCOMPARE(preview.size(), QSize(kCardWidth, kCardHeight));
    // The boxes cover rows 120 to 131 and 132 to 143, so they touch without overlapping. Pixels
    // inside them are left to CheckLine().
    const QString diff =
        FirstDifference(preview, Background(picture), kPreviewRect, {TextBox(120, line1), TextBox(132, line2)});
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    CheckLine(preview, 120, line1);
    CheckLine(preview, 132, line2);
}

// Each value is padded to three places after its letter and colon, so a line of zeros has 5 + 1 +
// 5 + 1 + 5 = 17 characters.
const QString kZeros1 = u"R:  0 M:  0 I:  0"_s;
const QString kZeros2 = u"G:  0 D:  0 C:  0"_s;

QImage Solid(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

class TestPreview : public QObject
{
    Q_OBJECT
private slots:
    void fontIsIpaGothicWithTwelvePixelCell()
    {
        const TPreviewFont &font = TPreviewFont::Instance();
        QVERIFY(font.Exact());
        QCOMPARE(QFontInfo(font.Font()).family(), u"IPAGothic"_s);
        // Twelve is also the height of a text box and the distance between the two lines, so a
        // taller font would not fit its row.
        QCOMPARE(QFontMetrics(font.Font()).height(), 12);
        // The strategy is a set of flags, so the one of interest is masked out. Smoothed glyphs
        // would have grey edges, which CheckLine() refuses.
        QCOMPARE(font.Font().styleStrategy() & QFont::NoAntialias, QFont::NoAntialias);
        QVERIFY(!font.Font().bold() && !font.Font().italic() && !font.Font().underline() && !font.Font().strikeOut());
        const QFontMetrics metrics(font.Font());
        // TextBox() multiplies one advance by the number of characters, which holds only if each
        // printed character is equally wide.
        for (const QChar c : QString::fromUtf16(TPreviewFont::kPrinted))
            QCOMPARE(metrics.horizontalAdvance(c), font.Advance());
    }

    void fontFallsBackToAFixedPitchFont()
    {
        const TPreviewFont missing = TPreviewFont::Choose({u"No Such Family Here"_s});
        QVERIFY(missing.Advance() > 0);
        QVERIFY(missing.CellHeight() <= 12);
        const QFontMetrics metrics(missing.Font());
        // Both strings have four characters, one with a minus and a digit, the other with spaces.
        // In a proportional font their widths would normally differ.
        QCOMPARE(metrics.horizontalAdvance(u"R:-1"_s), metrics.horizontalAdvance(u"M:  "_s));

        // An unknown family at the head of the list is passed over for the next one, and the
        // result still counts as exact.
        const TPreviewFont second = TPreviewFont::Choose({u"No Such Family Here"_s, u"IPAGothic"_s});
        QVERIFY(second.Exact());
        QCOMPARE(QFontInfo(second.Font()).family(), u"IPAGothic"_s);
    }

    void newCardIsWhiteWithTwoLines()
    {
        Fixture f;
        QVERIFY(!f.card->Preview.Allocated());
        const TRaster &preview = f.card->RenderPreview();
        // Comparing addresses shows that the call returns the card's own raster, not a copy.
        QCOMPARE(&preview, &f.card->Preview);
        QVERIFY(preview.Allocated());
        CheckPreview(preview.Image(), QImage(), kZeros1, kZeros2);
        // Comparing with the uncut width proves that a line of 17 characters fits on the card:
        // TextBox() would otherwise have shortened the box.
        QCOMPARE(TextBox(120, kZeros1), QRect(10, 120, 17 * TPreviewFont::Instance().Advance(), 12));
    }

    void pictureForms_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<QSize>("size");
        // Rows carry the form's index, and the test looks it up in AllForms() again, so that list
        // must come back in the same order.
        const QList<bmpfixture::Form> forms = bmpfixture::AllForms();
        // The 50 by 50 picture ends above row 120, so the text lies on white; those 170 and 300
        // high reach behind both lines.
        for (int i = 0; i < forms.size(); ++i)
            for (const QSize size : {QSize(50, 50), QSize(120, 170), QSize(400, 300)})
                QTest::addRow("%s-%dx%d", qPrintable(forms[i].name), size.width(), size.height()) << i << size;
    }
    void pictureForms()
    {
        QFETCH(int, form);
        QFETCH(QSize, size);
        const bmpfixture::Form f = bmpfixture::AllForms().at(form);
        const QByteArray file = bmpfixture::File(f, size.width(), size.height());
        const QImage expected = bmpfixture::ExpectedImage(f, size.width(), size.height());

        Fixture fx;
        const TBitmap picture = TBitmap::FromFileBytes(file);
        fx.card->Bitmap.Assign(&picture);
        // Taken before rendering, to show afterwards that drawing the preview left the stored
        // picture alone.
        const QByteArray stored = fx.card->Bitmap.ToBytes();
        QCOMPARE(fx.card->Bitmap.Width(), size.width());
        QCOMPARE(fx.card->Bitmap.Height(), size.height());

        // The decode is checked by itself first, so that a wrong colour is reported as a decoding
        // error rather than as a preview error.
        const QString decodeDiff = FirstDifference(fx.card->Bitmap.ToImage(), expected, QRect(QPoint(0, 0), size));
        QVERIFY2(decodeDiff.isEmpty(), qPrintable(u"decode: "_s + decodeDiff));

        const QImage preview = Render(*fx.card);
        CheckPreview(preview, expected, kZeros1, kZeros2);
        // The picture itself stays whole.
        QCOMPARE(fx.card->Bitmap.Width(), size.width());
        QCOMPARE(fx.card->Bitmap.ToBytes(), stored);

        // The same card after a trip through the card set file renders the same pixels.
        TMemoryStream s;
        fx.card->SaveToStream(s);
        // Reading has to start at the beginning of what was just written.
        s.SetPosition(0);
        Fixture back;
        back.card->LoadFromStream(s);
        QCOMPARE(Render(*back.card), preview);
    }

    // Every file of the suite the reader accepts: the good ones, and those of the
    // questionable and bad ones it takes (cut short, odd masks, run-length deltas, ...).
    void bmpsuite_data()
    {
        KARTELO_NEEDS_BMPSUITE();
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("good");
        for (const QString &folder : {u"g"_s, u"q"_s, u"b"_s}) {
            const QDir dir(SharedPath(u"bmpsuite/"_s + folder));
            const QStringList names = dir.entryList({u"*.bmp"_s}, QDir::Files, QDir::Name);
            // Without this a folder with no files would simply add no rows, and the test would
            // pass having checked less.
            QVERIFY(!names.isEmpty());
            for (const QString &name : names) {
                const bool good = folder == u"g"_s;
                // Only the questionable and bad files are tried here and left out when refused. A
                // good file gets its row untried, so a refusal makes bmpsuite() fail.
                if (!good) {
                    try {
                        TBitmap::FromFileBytes(ReadFile(dir.filePath(name)));
                    } catch (const EKarteloError &) {
                        continue;
                    }
                }
                QTest::newRow(qPrintable(folder + u'/' + name)) << dir.filePath(name) << good;
            }
        }
    }
    void bmpsuite()
    {
        QFETCH(QString, path);
        QFETCH(bool, good);
        const QByteArray bytes = ReadFile(path);
        Fixture f;
        const TBitmap picture = TBitmap::FromFileBytes(bytes);
        f.card->Bitmap.Assign(&picture);
        const QImage decoded = picture.ToImage();
        QCOMPARE(decoded.size(), QSize(picture.Width(), picture.Height()));

        if (good) {
            // Qt's own BMP reader as a second opinion on the decode. It scales channels of
            // fewer than 8 bits by shifting (31 of 5 bits gives 248, not 255).
            QImage qt = QImage::fromData(bytes, "BMP");
            QVERIFY(!qt.isNull());
            qt = qt.convertToFormat(QImage::Format_RGB32);
            QCOMPARE(decoded.size(), qt.size());
            // The largest gap between the two scalings is 255 - 248 = 7, at the top of a 5-bit
            // channel. At other depths the colours must match exactly.
            const int tolerance = picture.BitsPerPixel() == 16 ? 7 : 0;
            for (int y = 0; y < qt.height(); ++y)
                for (int x = 0; x < qt.width(); ++x) {
                    const QRgb a = decoded.pixel(x, y), b = qt.pixel(x, y);
                    if (std::abs(qRed(a) - qRed(b)) > tolerance || std::abs(qGreen(a) - qGreen(b)) > tolerance
                        || std::abs(qBlue(a) - qBlue(b)) > tolerance)
                        QFAIL(qPrintable(u"(%1, %2): %3, Qt reads %4"_s.arg(x).arg(y).arg(a, 8, 16).arg(b, 8, 16)));
                }
        }

        // The expected picture here is the card's own decode, so for files not in the good folder
        // this checks the drawing, not whether the colours were read correctly.
        CheckPreview(Render(*f.card), decoded, kZeros1, kZeros2);
    }

    void values_data()
    {
        QTest::addColumn<QList<int>>("values"); // AddRes, Serious, Arashi, Aori, Dqn, Matari
        QTest::addColumn<QString>("line1");
        QTest::addColumn<QString>("line2");
        // Six different numbers, so that two swapped fields show up.
        QTest::newRow("order") << QList<int>{1, 2, 3, 4, 5, 6} << u"R:  1 M:  2 I:  3"_s << u"G:  4 D:  5 C:  6"_s;
        // Three places are a minimum, not a limit: 999 just fills them, while 1000 takes four and
        // pushes the rest of its line to the right.
        QTest::newRow("1000") << QList<int>{1000, 0, 999, 0, 1000, 0} << u"R:1000 M:  0 I:999"_s
                              << u"G:  0 D:1000 C:  0"_s;
        // The minus sign counts towards the three places, so -5 gets one space before it.
        QTest::newRow("-5") << QList<int>{-5, -5, 0, -5, 0, -5} << u"R: -5 M: -5 I:  0"_s << u"G: -5 D:  0 C: -5"_s;
        QTest::newRow("INT_MAX") << QList<int>{INT_MAX, 0, 0, 0, INT_MAX, 0} << u"R:2147483647 M:  0 I:  0"_s
                                 << u"G:  0 D:2147483647 C:  0"_s;
        QTest::newRow("INT_MIN") << QList<int>{INT_MIN, INT_MIN, INT_MIN, 0, 0, INT_MIN}
                                 << u"R:-2147483648 M:-2147483648 I:-2147483648"_s << u"G:  0 D:  0 C:-2147483648"_s;
    }
    void values()
    {
        QFETCH(QList<int>, values);
        QFETCH(QString, line1);
        QFETCH(QString, line2);
        Fixture f;
        // The colour is neither white nor black, so a spot of the picture showing through a text
        // box is caught.
        const QImage picture = Solid(kCardWidth, kCardHeight, qRgb(200, 40, 90));
        const TBitmap bitmap = TBitmap::FromImage(picture);
        f.card->Bitmap.Assign(&bitmap);
        // Straight into the fields, as the loader stores them.
        f.card->AddRes = values[0], f.card->Serious = values[1], f.card->Arashi = values[2];
        f.card->Aori = values[3], f.card->Dqn = values[4], f.card->Matari = values[5];
        const QImage preview = Render(*f.card);
        CheckPreview(preview, picture, line1, line2);
        // Left of x = 10 and from y = 144 down the picture shows whatever the values.
        QVERIFY(FirstDifference(preview, picture, QRect(0, 0, 10, kCardHeight)).isEmpty());
        // These two areas are written out as numbers instead of coming from TextBox(), so an error
        // in that helper cannot hide a difference here. Row 144 is 132 + 12, the first below the
        // second line.
        QVERIFY(FirstDifference(preview, picture, QRect(0, 144, kCardWidth, kCardHeight - 144)).isEmpty());
    }

    void fieldsOutsideTheValuesLeaveThePixels()
    {
        Fixture f;
        const TBitmap bitmap =
            TBitmap::FromImage(bmpfixture::ExpectedImage(bmpfixture::FormNamed(u"rgb24"_s), 130, 180));
        f.card->Bitmap.Assign(&bitmap);
        f.card->SetAddRes(12);
        f.card->SetDqn(-7);
        // A deep copy, because an image sharing the preview's pixels might be compared with itself
        // below.
        const QImage before = Render(*f.card).copy();
        f.card->SetName(AnsiFromUtf8(u8"名前"));
        f.card->SetSage(1);
        f.card->SetTrip(5);
        f.card->SetKotehan(255);
        f.card->SetMsg(AnsiFromUtf8(u8"ぼやき\r\n二行目"));
        f.set.BackBitmap.Assign(&bitmap);
        f.set.MaskBitmap.Assign(&bitmap);
        QCOMPARE(Render(*f.card), before);
        // Rendering again with nothing changed must not alter the pixels either, as drawing over
        // old text could.
        QCOMPARE(Render(*f.card), before);
    }

    void heldCopyKeepsItsPixels()
    {
        Fixture f;
        const QImage held = Render(*f.card);
        const QImage snapshot = held.copy();
        f.card->SetAddRes(7);
        const TBitmap bitmap = TBitmap::FromImage(Solid(60, 60, qRgb(1, 2, 3)));
        f.card->Bitmap.Assign(&bitmap);
        const QImage after = Render(*f.card);
        QCOMPARE(held, snapshot);
        // Shows that the second render did draw something else; otherwise the unchanged held image
        // would prove nothing.
        QVERIFY(after != held);
        CheckPreview(after, bitmap.ToImage(), u"R:  7 M:  0 I:  0"_s, kZeros2);
    }

    void rendersReuseTheirPixelsAndThePictureDecode()
    {
        Fixture f;
        const TBitmap bitmap = TBitmap::FromFileBytes(bmpfixture::File(bmpfixture::FormNamed(u"rgb8"_s), 400, 300));
        f.card->Bitmap.Assign(&bitmap);
        // Only the address is kept, never a QImage: a second holder of the pixels would make the
        // next drawing detach into a new buffer. constBits() is used because bits() could detach
        // as well.
        const uchar *pixels = f.card->RenderPreview().Image().constBits();
        // A QImage's cache key stays the same while its contents are shared and unmodified, so an
        // equal key later means that the picture was not decoded again.
        const qint64 decoded = f.card->Bitmap.TopLeft().cacheKey();
        QCOMPARE(f.card->Bitmap.TopLeft().size(), QSize(kCardWidth, kCardHeight));
        f.card->SetSerious(3);
        QCOMPARE(f.card->RenderPreview().Image().constBits(), pixels);
        QCOMPARE(f.card->Bitmap.TopLeft().cacheKey(), decoded);
        QCOMPARE(bitmap.TopLeft().cacheKey(), decoded); // shared with every copy of the picture

        // A new picture brings its own decode; emptying the picture leaves white.
        const QImage other = Solid(80, 90, qRgb(10, 200, 30));
        const TBitmap replacement = TBitmap::FromImage(other);
        f.card->Bitmap.Assign(&replacement);
        QVERIFY(f.card->Bitmap.TopLeft().cacheKey() != decoded);
        CheckPreview(Render(*f.card), other, u"R:  0 M:  3 I:  0"_s, kZeros2);
        f.card->Bitmap.Assign(nullptr);
        // Serious was set to 3 before the pictures were exchanged, and its value must survive both
        // the replacement and the emptying.
        CheckPreview(Render(*f.card), QImage(), u"R:  0 M:  3 I:  0"_s, kZeros2);
    }
};

// The macro creates the application object before the tests run, which Qt's font classes need.
QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
