#include "errors.h"
#include "picture.h"
#include "picturebombs.h"
#include "picturesave.h"
#include "stream.h"
#include "testutil.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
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
    } catch (const EKarteloError &e) {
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

// A picture of width x height in blocks of `block` pixels, each block one colour, so that it
// scales down by the block size to known pixels.
QImage Blocks(int width, int height, int block, bool alpha = false)
{
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(
                x, y, qRgba((x / block) * 7 % 256, (y / block) * 5 % 256, 100, alpha ? (x / block) * 9 % 256 : 255));
    return image;
}

// A PNG of 1 bit a pixel, width x height, all black: a picture of any size in few bytes.
QByteArray BlackPng(int width, int height)
{
    const auto chunk = [](const QByteArray &type, const QByteArray &data) {
        QByteArray be;
        for (int shift : {24, 16, 8, 0})
            be.append(char(quint32(data.size()) >> shift));
        const QByteArray body = type + data;
        quint32 crc = 0xFFFFFFFF;
        for (char byte : body) {
            crc ^= uchar(byte);
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xEDB88320 & (0u - (crc & 1)));
        }
        crc ^= 0xFFFFFFFF;
        QByteArray tail;
        for (int shift : {24, 16, 8, 0})
            tail.append(char(crc >> shift));
        return be + body + tail;
    };
    QByteArray header;
    for (quint32 v : {quint32(width), quint32(height)})
        for (int shift : {24, 16, 8, 0})
            header.append(char(v >> shift));
    header.append(Hex("0100000000")); // depth 1, greyscale, deflate, no filter, no interlace
    const QByteArray raw(qsizetype(height) * (1 + (width + 7) / 8), '\0');
    const QByteArray zlib = qCompress(raw).mid(4); // qCompress puts the length before the stream
    return Hex("89504E470D0A1A0A") + chunk("IHDR", header) + chunk("IDAT", zlib) + chunk("IEND", {});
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
        QCOMPARE(
            extensions,
            (QStringList{u"webp"_s, u"gif"_s, u"jpeg"_s, u"jpg"_s, u"png"_s, u"wmf"_s, u"emf"_s, u"ico"_s, u"bmp"_s}));

        const QList<TPictureFilter> filters = PictureFilters();
        QStringList texts, patterns;
        for (const TPictureFilter &f : filters) {
            texts << f.Text;
            patterns << f.Pattern;
        }
        const QString all = u"*.bmp;*.ico;*.emf;*.wmf;*.png;*.jpg;*.jpeg;*.gif;*.webp"_s;
        QCOMPARE(texts,
                 (QStringList{u"すべてのファイル (%1)"_s.arg(all), u"ビットマップ (*.bmp)"_s, u"アイコン (*.ico)"_s,
                              u"エンハンス メタファイル (*.emf)"_s, u"メタファイル (*.wmf)"_s, u"PNG 画像 (*.png)"_s,
                              u"JPEG 画像 (*.jpg)"_s, u"JPEG 画像 (*.jpeg)"_s, u"GIF 画像 (*.gif)"_s,
                              u"WebP 画像 (*.webp)"_s}));
        QCOMPARE(patterns,
                 (QStringList{all, u"*.bmp"_s, u"*.ico"_s, u"*.emf"_s, u"*.wmf"_s, u"*.png"_s, u"*.jpg"_s, u"*.jpeg"_s,
                              u"*.gif"_s, u"*.webp"_s}));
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
        QTest::newRow("tif") << u"photo.tif"_s << u"small.bmp"_s << -1 << u"拡張子 .tif の画像形式は処理できません"_s;
        QTest::newRow("case kept in message")
            << u"photo.TiF"_s << u"small.bmp"_s << -1 << u"拡張子 .TiF の画像形式は処理できません"_s;
        QTest::newRow("dot in folder name")
            << u"pics.bmp/bitmap"_s << u"small.bmp"_s << -1 << u"拡張子 . の画像形式は処理できません"_s;
        QTest::newRow("unknown before a missing file")
            << u"missing.svg"_s << QString() << -1 << u"拡張子 .svg の画像形式は処理できません"_s;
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

    // An icon's header names an icon of at least one image, whose directory the file holds;
    // a file of zeros is no icon.
    void iconHeaders_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error"); // empty: an icon
        const QString icon = u"アイコンイメージが不正です"_s, read = u"ストリームからの読み込みエラー"_s;
        const QByteArray entry = Hex("10100000 0100 2000") + Le32(0) + Le32(22);
        QTest::newRow("one image") << Hex("000001000100") + entry << QString();
        QTest::newRow("type 0") << Hex("000000000100") + entry << QString();
        QTest::newRow("zeros") << QByteArray(64, '\0') << icon;
        QTest::newRow("no image") << Hex("000001000000") << icon;
        QTest::newRow("reserved word set") << Hex("010001000100") + entry << icon;
        QTest::newRow("directory cut short") << Hex("000001000200") + entry << read;
    }
    void iconHeaders()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        QString thrown;
        try {
            QCOMPARE(TIcon::FromFileBytes(bytes).Width(), 16);
        } catch (const EKarteloError &e) {
            thrown = e.Message();
        }
        QCOMPARE(thrown, error);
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

    // PNG, JPEG, GIF and WebP pictures load whole and become uncompressed 24-bit bitmaps of
    // the pixels Qt's own readers read, any alpha laid over white.
    void rasterPicturesBecomeBitmaps_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("writeAs"); // empty: a fixture of that name
        QTest::addColumn<QImage>("image");
        QTest::addColumn<int>("kind");
        const int raster = int(TGraphicKind::Raster);
        QTest::newRow("png") << u"opaque.png"_s << QByteArray("png") << Blocks(37, 23, 3) << raster;
        QTest::newRow("png with alpha") << u"alpha.PNG"_s << QByteArray("png") << Blocks(37, 23, 3, true) << raster;
        QTest::newRow("jpg") << u"photo.jpg"_s << QByteArray("jpeg") << Gradient(64, 48) << raster;
        QTest::newRow("jpeg") << u"photo.jpeg"_s << QByteArray("jpeg") << Blocks(40, 30, 8) << raster;
        QTest::newRow("webp") << u"opaque.webp"_s << QByteArray("webp") << Blocks(30, 20, 2) << raster;
        QTest::newRow("webp with alpha") << u"alpha.webp"_s << QByteArray("webp") << Blocks(30, 20, 2, true) << raster;
        QTest::newRow("gif with frames") << u"frames.gif"_s << QByteArray() << QImage() << raster;
        QTest::newRow("1 x 1 png") << u"dot.png"_s << QByteArray("png") << Blocks(1, 1, 1) << raster;
    }
    void rasterPicturesBecomeBitmaps()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, writeAs);
        QFETCH(QImage, image);
        QFETCH(int, kind);
        QString path = Fixture(name);
        if (!writeAs.isEmpty()) {
            path = dir_.filePath(name);
            QImageWriter writer(path, writeAs);
            writer.setQuality(100);
            QVERIFY2(writer.write(image), qPrintable(writer.errorString()));
        }
        const QImage expected = ReferenceOverWhite(path);
        QVERIFY(!expected.isNull());

        TPicture picture;
        picture.LoadFromFile(path);
        QCOMPARE(int(picture.Kind()), kind);
        QCOMPARE(QSize(picture.Width(), picture.Height()), expected.size());
        const TBitmap bitmap = picture.Bitmap();
        QCOMPARE(picture.Kind(), TGraphicKind::Bitmap);
        QCOMPARE(bitmap.Data()->Form, BmpForm::Uncompressed);
        QCOMPARE(bitmap.BitsPerPixel(), 24);
        QCOMPARE(bitmap.Data()->Compression, 0u);
        QVERIFY(Difference(bitmap.ToImage(), expected) <= 1);
        QVERIFY(Difference(ImportPictureFile(path).ToImage(), expected) <= 1);
        if (name == u"frames.gif"_s) { // the first frame: red, a transparent pixel, a lime one
            QCOMPARE(bitmap.ToImage().pixel(0, 0), qRgb(255, 0, 0));
            QCOMPARE(bitmap.ToImage().pixel(1, 1), qRgb(255, 255, 255));
            QCOMPARE(bitmap.ToImage().pixel(2, 2), qRgb(0, 255, 0));
        }
        // The card set file takes it as any bitmap: the bytes read back are the bytes written.
        QCOMPARE(TBitmap::FromFileBytes(bitmap.ToBytes()).ToBytes(), bitmap.ToBytes());
    }

    // A file that is not what its name says, or is damaged or cut short, is refused with the
    // bitmap error and leaves the picture as it was.
    void rasterFilesThatAreNotWhatTheySay_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QByteArray png, jpeg;
        {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(Gradient(64, 64).save(&buffer, "png"));
        }
        {
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(Gradient(64, 64).save(&buffer, "jpeg"));
        }
        QTest::newRow("png named jpg") << u"photo.jpg"_s << png;
        QTest::newRow("jpeg named png") << u"photo.png"_s << jpeg;
        QTest::newRow("gif named webp") << u"frames.webp"_s << ReadFile(Fixture(u"frames.gif"_s));
        QTest::newRow("bitmap named gif") << u"small.gif"_s << TBitmap::FromImage(Gradient(4, 4)).ToBytes();
        QTest::newRow("png cut short") << u"cut.png"_s << png.left(png.size() / 2);
        QTest::newRow("jpeg cut short") << u"cut.jpeg"_s << jpeg.left(jpeg.size() - 40);
        QTest::newRow("png header only") << u"head.png"_s << png.left(20);
        QTest::newRow("text") << u"text.webp"_s << QByteArray("not a picture\n");
        QTest::newRow("zero bytes") << u"empty.png"_s << QByteArray();
    }
    void rasterFilesThatAreNotWhatTheySay()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        const QString path = Write(name, bytes);
        TPicture picture;
        const TBitmap before = TBitmap::FromImage(Gradient(5, 4));
        picture.Bitmap().Assign(&before);
        QCOMPARE(LoadError(picture, path), u"ビットマップイメージが不正です"_s);
        QCOMPARE(picture.Bitmap().Data(), before.Data());
        try {
            ImportFittedPictureFile(path);
            QFAIL("the fitted import took it");
        } catch (const EInvalidGraphic &e) {
            QCOMPARE(e.Message(), u"ビットマップイメージが不正です"_s);
        }
    }

    // A photo stands as its orientation tag says: 8 x 4 turned right, its left columns on top.
    void photoTurnedByItsTag()
    {
        const TBitmap bitmap = ImportPictureFile(Fixture(u"turned.jpg"_s));
        QCOMPARE(QSize(bitmap.Width(), bitmap.Height()), QSize(4, 8));
        const QImage image = bitmap.ToImage();
        QVERIFY(qBlue(image.pixel(0, 0)) > 200 && qRed(image.pixel(0, 0)) < 60);
        QVERIFY(qRed(image.pixel(3, 7)) > 200 && qBlue(image.pixel(3, 7)) < 60);
        QCOMPARE(PlainImportSize(Fixture(u"turned.jpg"_s)), 54 + 96); // the same bytes either way up
    }

    // Bytes after a JPEG's end (cameras append their own data there) do not make it damaged.
    void jpegWithBytesAfterItsEnd()
    {
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(Blocks(40, 30, 8).save(&buffer, "jpeg"));
        const QString path = Write(u"trailer.jpg"_s, jpeg + QByteArray(300, '\x5A') + Hex("FFD8FF"));
        QCOMPARE(ImportPictureFile(path).Width(), 40);
    }

    // A picture too large for any bitmap the card set file reads back is refused as it is,
    // without being decoded, and taken scaled to the card.
    void hugePicture()
    {
        const QString path = Write(u"huge.png"_s, BlackPng(10000, 10000));
        QCOMPARE(QImageReader(path).size(), QSize(10000, 10000));
        QCOMPARE(PlainImportSize(path), 54 + qint64(30000) * 10000);
        TPicture picture;
        QCOMPARE(LoadError(picture, path), u"ビットマップイメージが不正です"_s);
        QCOMPARE(picture.Kind(), TGraphicKind::None);

        const QImage fitted = ImportFittedPictureFile(path).ToImage();
        QCOMPARE(fitted.size(), QSize(kCardWidth, kCardHeight));
        // 120 x 120 of black, centred: 25 rows of white above and below.
        QCOMPARE(fitted.pixel(60, 24), qRgb(255, 255, 255));
        QCOMPARE(fitted.pixel(0, 25), qRgb(0, 0, 0));
        QCOMPARE(fitted.pixel(119, 144), qRgb(0, 0, 0));
        QCOMPARE(fitted.pixel(60, 145), qRgb(255, 255, 255));
    }

    // Files of a few dozen bytes whose headers declare thousands of pixels a side, each loaded in
    // a process of its own that may take 384 MB more than it starts with: the fitted load decodes a JPEG or WebP at the
    // card's size and samples a bitmap, and refuses what it would have to decode whole beyond
    // its limit; the plain load refuses what can make no bitmap. Neither holds the size claimed.
    void pictureBombs_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("fitted");
        QTest::addColumn<QString>("plain");
        const QString refused = u"refused: ビットマップイメージが不正です"_s;
        QTest::newRow("webp 16383 x 16383")
            << u"bomb.webp"_s << picturebombs::Webp() << u"120x120 at (0, 25)"_s << refused;
        QTest::newRow("jpeg 16000 x 16000")
            << u"bomb.jpg"_s << picturebombs::Jpeg() << u"120x120 at (0, 25)"_s << refused;
        QTest::newRow("png 16000 x 16000") << u"bomb.png"_s << picturebombs::Png() << refused << refused;
        QTest::newRow("gif 65535 x 65535") << u"bomb.gif"_s << picturebombs::Gif() << refused << refused;
        // A bitmap holds the bytes its file has, however large it says it is.
        QTest::newRow("bmp 65535 x 32768")
            << u"bomb.bmp"_s << picturebombs::Bmp() << u"120x60 at (0, 55)"_s << u"65535x32768"_s;
        QTest::newRow("rle 65535 x 4096")
            << u"rle.bmp"_s << picturebombs::Rle() << u"120x7 at (0, 81)"_s << u"65535x4096"_s;
    }
    void pictureBombs()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, fitted);
        QFETCH(QString, plain);
        QVERIFY(bytes.size() < 1000);
        const QString path = Write(name, bytes);
        const auto outcome = [&path](bool fit) {
            QProcess load;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(u"MALLOC_ARENA_MAX"_s, u"2"_s); // no 64 MB of address space a thread
            load.setProcessEnvironment(environment);
            load.start(QStringLiteral(KARTELO_PICTURELOAD), {u"384"_s, fit ? u"fitted"_s : u"plain"_s, path});
            if (!load.waitForFinished(300000))
                return u"did not finish"_s;
            if (load.exitStatus() != QProcess::NormalExit)
                return u"crashed"_s;
            return QString::fromUtf8(load.readAllStandardOutput());
        };
        QCOMPARE(outcome(true), fitted);
        QCOMPARE(outcome(false), plain);
    }

    // A GIF of a hundred bytes whose frame lies far past its logical screen: measured by walking
    // its blocks (Qt's reader makes a picture of 1081 x 131070 pixels just to measure it) and
    // refused by the plain load without being decoded.
    void gifFramePastItsScreen()
    {
        const QByteArray bytes = ReadFile(DataPath(u"fuzz-regressions/picturefile-gif-frame-past-screen.gif"_s));
        QCOMPARE(TRasterImage::HeaderSize(bytes, "gif"), QSize(65535, 131070));
        QCOMPARE(TRasterImage::HeaderSize(bytes.left(12), "gif"), QSize());
        QCOMPARE(TRasterImage::HeaderSize(ReadFile(Fixture(u"frames.gif"_s)), "gif"),
                 QImageReader(Fixture(u"frames.gif"_s)).size());
        TPicture picture;
        QCOMPARE(LoadError(picture, Write(u"past.gif"_s, bytes)), u"ビットマップイメージが不正です"_s);
    }

    // The fitted import: scaled down with proportions kept, centred on white, never enlarged,
    // against pictures whose scaled pixels are known.
    void fittedImport_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QImage>("image");
        QTest::addColumn<QRect>("place"); // where the picture lands on the card
        QTest::addColumn<int>("factor");  // each card pixel is a factor x factor block
        QTest::newRow("card's proportions") << u"twice.png"_s << Blocks(240, 340, 2) << QRect(0, 0, 120, 170) << 2;
        QTest::newRow("wide") << u"wide.png"_s << Blocks(480, 340, 4) << QRect(0, 42, 120, 85) << 4;
        QTest::newRow("tall") << u"tall.bmp"_s << Blocks(180, 510, 3) << QRect(0, 0, 60, 170).translated(30, 0) << 3;
        QTest::newRow("small not enlarged") << u"small.png"_s << Blocks(50, 30, 1) << QRect(35, 70, 50, 30) << 1;
        QTest::newRow("alpha over white") << u"alpha.png"_s << Blocks(240, 340, 2, true) << QRect(0, 0, 120, 170) << 2;
    }
    void fittedImport()
    {
        QFETCH(QString, name);
        QFETCH(QImage, image);
        QFETCH(QRect, place);
        QFETCH(int, factor);
        const QString path = dir_.filePath(name);
        if (name.endsWith(u".bmp"_s))
            WriteFile(path, TBitmap::FromImage(image).ToBytes());
        else
            QVERIFY(image.save(path, "png"));

        const TBitmap bitmap = ImportFittedPictureFile(path);
        QCOMPARE(bitmap.BitsPerPixel(), 24);
        QCOMPARE(bitmap.Data()->Form, BmpForm::Uncompressed);
        const QImage card = bitmap.ToImage();
        QCOMPARE(card.size(), QSize(kCardWidth, kCardHeight));

        const QImage source = ReferenceOverWhite(path);
        QImage expected(kCardWidth, kCardHeight, QImage::Format_RGB32);
        expected.fill(Qt::white);
        for (int y = 0; y < place.height(); ++y)
            for (int x = 0; x < place.width(); ++x)
                expected.setPixel(place.x() + x, place.y() + y, source.pixel(x * factor, y * factor));
        QVERIFY2(Difference(card, expected) <= 1, qPrintable(u"differs by %1"_s.arg(Difference(card, expected))));
    }

    // Scaled down smoothly: each card pixel weighs the pixels it stands for, so a checkerboard
    // of single black and white pixels becomes an even grey. Taking one pixel of each block
    // would give black or white.
    void fittedImportResamples()
    {
        QImage board(240, 340, QImage::Format_RGB32);
        for (int y = 0; y < board.height(); ++y)
            for (int x = 0; x < board.width(); ++x)
                board.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
        const QString path = dir_.filePath(u"board.png"_s);
        QVERIFY(board.save(path, "png"));
        const QImage card = ImportFittedPictureFile(path).ToImage();
        QCOMPARE(card.size(), QSize(kCardWidth, kCardHeight));
        for (int y = 1; y < kCardHeight - 1; ++y)
            for (int x = 1; x < kCardWidth - 1; ++x)
                QVERIFY2(qAbs(qGray(card.pixel(x, y)) - 128) <= 24, qPrintable(u"(%1, %2)"_s.arg(x).arg(y)));
    }

    // Saved as BMP, a picture is the bytes the card set file stores; as PNG, its pixels.
    void savePictureRoundTrips_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("type");
        const QByteArray plain = TBitmap::FromImage(Gradient(130, 90)).ToBytes();
        const QByteArray rle = RleRows(300, 20);
        QTest::newRow("24-bit as bmp") << plain << int(TPictureFileType::Bmp);
        QTest::newRow("run-length as bmp") << rle << int(TPictureFileType::Bmp);
        QTest::newRow("24-bit as png") << plain << int(TPictureFileType::Png);
        QTest::newRow("run-length as png") << rle << int(TPictureFileType::Png);
    }
    void savePictureRoundTrips()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, type);
        const TBitmap bitmap = TBitmap::FromFileBytes(stored);
        const QString path = dir_.filePath(u"saved.out"_s);
        WriteFile(path, "old contents");
        QVERIFY(SavePictureFile(bitmap, path, TPictureFileType(type)));
        if (TPictureFileType(type) == TPictureFileType::Bmp) {
            QCOMPARE(ReadFile(path), stored);
        } else {
            QImageReader reader(path, "png");
            reader.setAutoDetectImageFormat(false);
            QCOMPARE(reader.read().convertToFormat(QImage::Format_RGB32), bitmap.ToImage());
        }
        QCOMPARE(QDir(dir_.path()).entryList({u"saved*"_s}, QDir::Files), QStringList{u"saved.out"_s});
        QVERIFY(!SavePictureFile(bitmap, dir_.path(), TPictureFileType(type)));
        QCOMPARE(PictureFileTypeOf(u"PnG"_s), TPictureFileType::Png);
        QCOMPARE(PictureFileTypeOf(u"bmp"_s), TPictureFileType::Bmp);
        QVERIFY(!PictureFileTypeOf(u"jpg"_s));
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
