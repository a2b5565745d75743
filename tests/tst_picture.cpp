#include "errors.h"
#include "picture.h"
#include "stream.h"
#include "testutil.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

using namespace kartelo;
using namespace testutil;

namespace {

QString Fixture(const QString &name) { return DataPath(u"picture/"_s + name); }

// The message a load raises, or an empty string when it succeeds.
QString LoadError(TPicture &picture, const QString &path)
{
    try {
        picture.LoadFromFile(path);
    } catch (const KarteloError &e) {
        return e.Message();
    }
    return QString();
}

// A run-length-encoded 8-bit file of the given size in which every row is one colour,
// palette index y % 256, and the palette's entry i is grey i.
QByteArray RleRows(int width, int height)
{
    QByteArray rows;
    for (int y = height - 1; y >= 0; --y) { // stored bottom-up
        for (int left = width; left > 0; left -= 255) {
            rows.append(char(std::min(left, 255)));
            rows.append(char(y % 256));
        }
        rows.append(Hex("0000"));
    }
    rows.append(Hex("0001"));
    QByteArray palette;
    for (int i = 0; i < 256; ++i)
        palette.append(char(i)).append(char(i)).append(char(i)).append('\0');
    const quint32 offset = 14 + 40 + 1024;
    return QByteArray("BM") + Le32(offset + quint32(rows.size())) + Le32(0) + Le32(offset) + Le32(40)
        + Le32(quint32(width)) + Le32(quint32(height)) + Le16(1) + Le16(8) + Le32(1) + Le32(quint32(rows.size()))
        + Le32(0) + Le32(0) + Le32(0) + Le32(0) + palette + rows;
}

} // namespace

class TestPicture : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;

    QString Write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir_.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        WriteFile(path, bytes);
        return path;
    }

private slots:
    void formatsAndFilterEntries()
    {
        QStringList extensions;
        for (const TPictureFormat &f : RegisteredPictureFormats())
            extensions << f.Extension;
        QCOMPARE(extensions, (QStringList{u"wmf"_s, u"emf"_s, u"ico"_s, u"bmp"_s}));

        const QList<TPictureFilter> filters = PictureFilters();
        QStringList texts, patterns;
        for (const TPictureFilter &f : filters) {
            texts << f.Text;
            patterns << f.Pattern;
        }
        QCOMPARE(texts,
                 (QStringList{u"すべてのファイル (*.bmp;*.ico;*.emf;*.wmf)"_s, u"ビットマップ (*.bmp)"_s,
                              u"アイコン (*.ico)"_s, u"エンハンス メタファイル (*.emf)"_s, u"メタファイル (*.wmf)"_s}));
        QCOMPARE(patterns, (QStringList{u"*.bmp;*.ico;*.emf;*.wmf"_s, u"*.bmp"_s, u"*.ico"_s, u"*.emf"_s, u"*.wmf"_s}));
    }

    // Which format a file name selects, by the part after the last dot of the file name.
    void extensionRule_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("source"); // fixture copied under that name
        QTest::addColumn<int>("kind");       // TGraphicKind after the load, or -1
        QTest::addColumn<QString>("error");
        const int bitmap = int(TGraphicKind::Bitmap), icon = int(TGraphicKind::Icon);
        const int metafile = int(TGraphicKind::Metafile);
        QTest::newRow("lower case") << u"a.bmp"_s << u"small.bmp"_s << bitmap << QString();
        QTest::newRow("upper case") << u"A.BMP"_s << u"small.bmp"_s << bitmap << QString();
        QTest::newRow("mixed case icon") << u"a.Ico"_s << u"icon16.ico"_s << icon << QString();
        QTest::newRow("two dots") << u"a.tar.wmf"_s << u"sheet.wmf"_s << metafile << QString();
        QTest::newRow("emf") << u"a.EMF"_s << u"sheet.emf"_s << metafile << QString();
        QTest::newRow("hidden file") << u".bmp"_s << u"small.bmp"_s << bitmap << QString();
        QTest::newRow("no extension") << u"bitmap"_s << u"small.bmp"_s << -1
                                      << u"拡張子 . の画像形式は処理できません"_s;
        QTest::newRow("trailing dot") << u"bitmap."_s << u"small.bmp"_s << -1
                                      << u"拡張子 . の画像形式は処理できません"_s;
        QTest::newRow("jpg") << u"photo.jpg"_s << u"small.bmp"_s << -1 << u"拡張子 .jpg の画像形式は処理できません"_s;
        QTest::newRow("case kept in message")
            << u"photo.PnG"_s << u"small.bmp"_s << -1 << u"拡張子 .PnG の画像形式は処理できません"_s;
        QTest::newRow("dot in folder name")
            << u"pics.bmp/bitmap"_s << u"small.bmp"_s << -1 << u"拡張子 . の画像形式は処理できません"_s;
        QTest::newRow("unknown before a missing file")
            << u"missing.gif"_s << QString() << -1 << u"拡張子 .gif の画像形式は処理できません"_s;
    }
    void extensionRule()
    {
        QFETCH(QString, name);
        QFETCH(QString, source);
        QFETCH(int, kind);
        QFETCH(QString, error);
        const QByteArray bytes = source == u"small.bmp"_s ? TBitmap::FromImage(Gradient(3, 2)).ToBytes()
            : source.isEmpty()                            ? QByteArray()
                                                          : ReadFile(Fixture(source));
        const QString path = source.isEmpty() ? dir_.filePath(name) : Write(name, bytes);

        TPicture picture;
        QCOMPARE(LoadError(picture, path), error);
        QCOMPARE(int(picture.Kind()), kind < 0 ? int(TGraphicKind::None) : kind);
    }

    // Every failed load raises its exact message and leaves the picture as it was.
    void brokenFilesKeepThePicture_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("error");
        const QString bitmap = u"ビットマップイメージが不正です"_s, icon = u"アイコンイメージが不正です"_s;
        const QString metafile = u"メタファイルが不正です"_s, read = u"ストリームからの読み込みエラー"_s;
        QTest::newRow("not a bitmap") << u"text.bmp"_s << bitmap;
        QTest::newRow("two planes") << u"planes.bmp"_s << bitmap;
        QTest::newRow("cut in file header") << u"fileheader.bmp"_s << read;
        QTest::newRow("cut in colour table") << u"palette.bmp"_s << read;
        QTest::newRow("cursor") << u"type2.ico"_s << icon;
        QTest::newRow("cut in icon header") << u"short.ico"_s << read;
        QTest::newRow("emf cut before its end") << u"cut.emf"_s << read;
        QTest::newRow("text as emf") << u"text.emf"_s << metafile;
        QTest::newRow("wrong checksum") << u"checksum.wmf"_s << metafile;
    }
    void brokenFilesKeepThePicture()
    {
        QFETCH(QString, name);
        QFETCH(QString, error);
        TPicture picture;
        const TBitmap before = TBitmap::FromImage(Gradient(5, 4));
        picture.Bitmap().Assign(&before);
        QCOMPARE(LoadError(picture, Fixture(name)), error);
        QCOMPARE(picture.Kind(), TGraphicKind::Bitmap);
        QCOMPARE(picture.Bitmap().Data(), before.Data());

        // The same for an icon held before.
        picture.LoadFromFile(Fixture(u"icon16.ico"_s));
        QCOMPARE(LoadError(picture, Fixture(name)), error);
        QCOMPARE(picture.Kind(), TGraphicKind::Icon);
    }

    void filesThatCannotBeOpened()
    {
        TPicture picture;
        const QString missing = dir_.filePath(u"ない.bmp"_s);
        QCOMPARE(LoadError(picture, missing), u"ファイル %1 は開けません"_s.arg(missing));
        QDir().mkpath(dir_.filePath(u"folder.ico"_s));
        QCOMPARE(LoadError(picture, dir_.filePath(u"folder.ico"_s)),
                 u"ファイル %1 は開けません"_s.arg(dir_.filePath(u"folder.ico"_s)));
        QCOMPARE(LoadError(picture, u"/dev/null/x.wmf"_s), u"ファイル /dev/null/x.wmf は開けません"_s);
        QCOMPARE(picture.Kind(), TGraphicKind::None);
    }

    void zeroByteBitmapIsEmptyWithoutError()
    {
        TPicture picture;
        picture.LoadFromFile(Fixture(u"icon16.ico"_s));
        QCOMPARE(LoadError(picture, Fixture(u"empty.bmp"_s)), QString());
        QCOMPARE(picture.Kind(), TGraphicKind::Bitmap);
        QVERIFY(picture.Bitmap().Empty());
        QVERIFY(ImportPictureFile(Fixture(u"empty.bmp"_s)).Empty());
    }

    // Icons and metafiles load with their sizes but become empty bitmaps when taken as one.
    void iconsAndMetafilesBecomeEmptyBitmaps_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QSize>("size");
        QTest::newRow("icon") << u"icon16.ico"_s << int(TGraphicKind::Icon) << QSize(16, 16);
        QTest::newRow("enhanced") << u"sheet.emf"_s << int(TGraphicKind::Metafile) << QSize(96, 48);
        QTest::newRow("placeable") << u"sheet.wmf"_s << int(TGraphicKind::Metafile) << QSize(96, 48);
    }
    void iconsAndMetafilesBecomeEmptyBitmaps()
    {
        QFETCH(QString, name);
        QFETCH(int, kind);
        QFETCH(QSize, size);
        TPicture picture;
        picture.LoadFromFile(Fixture(name));
        QCOMPARE(int(picture.Kind()), kind);
        QCOMPARE(QSize(picture.Width(), picture.Height()), size);
        if (const TMetafile *m = picture.Metafile())
            QCOMPARE(m->Enhanced(), name.endsWith(u".emf"_s));

        QVERIFY(picture.Bitmap().Empty());
        QCOMPARE(picture.Kind(), TGraphicKind::Bitmap);
        QVERIFY(ImportPictureFile(Fixture(name)).Empty());
    }

    void bitmapsImportWhole()
    {
        const QImage image = Gradient(400, 300);
        const TBitmap bitmap = ImportPictureFile(Write(u"big.bmp"_s, TBitmap::FromImage(image).ToBytes()));
        QCOMPARE(QSize(bitmap.Width(), bitmap.Height()), QSize(400, 300));
        QCOMPARE(bitmap.ToImage(), image);
    }

    // Every file of the suite that an ordinary reader accepts loads at the size Qt reads.
    void suiteOfGoodBitmaps()
    {
        KARTELO_NEEDS_BMPSUITE();
        const QDir good(SharedPath(u"bmpsuite/g"_s));
        const QStringList names = good.entryList({u"*.bmp"_s}, QDir::Files);
        QVERIFY(names.size() > 20);
        for (const QString &name : names) {
            TPicture picture;
            const QString path = good.filePath(name);
            QCOMPARE(LoadError(picture, path), QString());
            QCOMPARE(QSize(picture.Width(), picture.Height()), QImage(path).size());
        }
    }

    void iconDecodesForDisplay()
    {
        TPicture picture;
        picture.LoadFromFile(Fixture(u"icon16.ico"_s));
        const QImage &image = picture.Icon()->Image();
        QCOMPARE(image.size(), QSize(16, 16));
        QCOMPARE(image.pixel(3, 3), qRgb(0xC0, 0x40, 0x20));
    }

    // An icon whose directory points past its bytes does not decode, without a word on the
    // console (Qt's reader seeks there; the buffer under it would warn of each seek).
    void iconPointingPastItsEndDecodesToNothingQuietly()
    {
        QTest::failOnWarning(QRegularExpression(u".*"_s));
        const QByteArray icon = Hex("000001000100") + Hex("10100000 0100 2000") + Le32(1000) + Le32(10000);
        QVERIFY(TIcon::FromFileBytes(icon).Image().isNull());
    }

    // Drawing shows the graphic unscaled at the top-left and nothing beyond it.
    void drawUnscaledAtTopLeft_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("reach");
        QTest::newRow("50 x 50 bitmap") << u"50.bmp"_s << QSize(50, 50);
        QTest::newRow("400 x 300 bitmap") << u"400.bmp"_s << QSize(120, 170);
        QTest::newRow("icon") << u"icon16.ico"_s << QSize(16, 16);
        QTest::newRow("metafile") << u"sheet.emf"_s << QSize(96, 48);
    }
    void drawUnscaledAtTopLeft()
    {
        QFETCH(QString, name);
        QFETCH(QSize, reach);
        Write(u"50.bmp"_s, TBitmap::FromImage(Gradient(50, 50)).ToBytes());
        Write(u"400.bmp"_s, TBitmap::FromImage(Gradient(400, 300)).ToBytes());
        TPicture picture;
        picture.LoadFromFile(name.endsWith(u".bmp"_s) ? dir_.filePath(name) : Fixture(name));

        const QColor background(1, 2, 3);
        QImage box(kCardWidth, kCardHeight, QImage::Format_ARGB32_Premultiplied);
        box.fill(background);
        QPainter painter(&box);
        picture.Draw(painter, box.rect());
        painter.end();
        for (int y = 0; y < kCardHeight; ++y) {
            for (int x = 0; x < kCardWidth; ++x) {
                const bool inside = x < reach.width() && y < reach.height();
                if (inside != (box.pixelColor(x, y) != background))
                    QFAIL(qPrintable(u"pixel %1,%2"_s.arg(x).arg(y)));
            }
        }
        if (picture.BitmapGraphic())
            QCOMPARE(box.pixel(49, 49), qRgb(49, 49, 0x55));
    }

    // Previews keep proportions, never enlarge, and sample large pictures of every form
    // at the right places.
    void scaledToFit_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QSize>("bound");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("small stays") << TBitmap::FromImage(Gradient(50, 40)).ToBytes() << QSize(200, 200)
                                     << QSize(50, 40);
        QTest::newRow("wide shrinks") << TBitmap::FromImage(Gradient(400, 300)).ToBytes() << QSize(200, 200)
                                      << QSize(200, 150);
        QTest::newRow("large plain") << TBitmap::FromImage(Gradient(2600, 1700)).ToBytes() << QSize(260, 260)
                                     << QSize(260, 170);
        QTest::newRow("large run-length") << RleRows(3000, 2000) << QSize(300, 300) << QSize(300, 200);
        QTest::newRow("tall run-length") << RleRows(2, 3000000) << QSize(100, 100) << QSize(1, 100);
    }
    void scaledToFit()
    {
        QFETCH(QByteArray, file);
        QFETCH(QSize, bound);
        QFETCH(QSize, expected);
        TPicture picture;
        picture.LoadFromFile(Write(u"fit.bmp"_s, file));
        const TBitmap &bitmap = *picture.BitmapGraphic();
        const QImage fit = picture.ScaledToFit(bound);
        QCOMPARE(fit.size(), expected);
        if (expected == QSize(bitmap.Width(), bitmap.Height())) {
            QCOMPARE(fit, bitmap.ToImage());
            return;
        }
        // Corners and centre come from the matching places of the picture.
        const QList<QPoint> points = {{0, 0},
                                      {expected.width() - 1, 0},
                                      {0, expected.height() - 1},
                                      {expected.width() - 1, expected.height() - 1},
                                      {expected.width() / 2, expected.height() / 2}};
        for (const QPoint &p : points) {
            const int sx = int(qint64(2 * p.x() + 1) * bitmap.Width() / (2 * expected.width()));
            const int sy = int(qint64(2 * p.y() + 1) * bitmap.Height() / (2 * expected.height()));
            const QColor want = bitmap.DecodeRegion(QRect(sx, sy, 1, 1)).pixelColor(0, 0);
            const QColor got = fit.pixelColor(p);
            if (qAbs(want.red() - got.red()) > 8 || qAbs(want.green() - got.green()) > 8)
                QFAIL(qPrintable(u"at %1,%2: %3 for %4"_s.arg(p.x()).arg(p.y()).arg(got.name(), want.name())));
        }
    }

    void metafileAndIconPreviews()
    {
        TPicture picture;
        picture.LoadFromFile(Fixture(u"sheet.wmf"_s));
        QCOMPARE(picture.ScaledToFit(QSize(48, 48)).size(), QSize(48, 24));
        picture.LoadFromFile(Fixture(u"icon16.ico"_s));
        QCOMPARE(picture.ScaledToFit(QSize(100, 100)).pixel(8, 8), qRgb(0xC0, 0x40, 0x20));
        QVERIFY(TPicture().ScaledToFit(QSize(100, 100)).isNull());
    }
};

QTEST_GUILESS_MAIN(TestPicture)
#include "tst_picture.moc"
