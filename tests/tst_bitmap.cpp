#include "bitmap.h"
#include "errors.h"
#include "stream.h"
#include "testutil.h"

#include <QDir>
#include <QImage>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

using namespace kartelo;
using namespace testutil;

namespace {

QString Suite(const QString &name) { return SharedPath(u"bmpsuite/"_s + name); }

// Writes the picture as the card set file does, follows it with a record, and reads both back.
TBitmap StoreAndReload(const TBitmap &picture)
{
    TMemoryStream out;
    picture.WriteToStream(out);
    out.Write("\x0C\x07", 2);
    TMemoryStream in(out.Bytes());
    TBitmap back;
    back.ReadFromStream(in);
    char next[2] = {};
    in.Read(next, 2);
    if (next[0] != '\x0C' || next[1] != '\x07' || in.Remaining() != 0)
        qFatal("the reader did not stop where the picture ends");
    return back;
}

// An information-header BMP file built field by field.
QByteArray InfoBmp(int32_t w, int32_t h, uint16_t bpp, uint32_t compression, const QByteArray &extra,
                   const QByteArray &pixels, uint32_t imageSize = 0, uint32_t fileSize = 0)
{
    const uint32_t offset = 54 + uint32_t(extra.size());
    return Hex("424D") + Le32(fileSize ? fileSize : offset + uint32_t(pixels.size())) + Le32(0) + Le32(offset)
        + Le32(40) + Le32(uint32_t(w)) + Le32(uint32_t(h)) + Le16(1) + Le16(bpp) + Le32(compression) + Le32(imageSize)
        + Le32(0) + Le32(0) + Le32(0) + Le32(0) + extra + pixels;
}

int MaxChannelDifference(const QImage &a, const QImage &b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max(
                {worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

} // namespace

class TestBitmap : public QObject
{
    Q_OBJECT
private slots:
    // Every ordinary BMP imports at its full size, draws as a reference reader draws it, and
    // is stored so that reading it back gives the same bytes and pixels.
    void goodFilesImportAndStore_data()
    {
        KARTELO_NEEDS_BMPSUITE();
        QTest::addColumn<QString>("path");
        const QDir dir(Suite(u"g"_s));
        QVERIFY(dir.exists());
        for (const QString &name : dir.entryList({u"*.bmp"_s}, QDir::Files))
            QTest::newRow(qPrintable(name)) << dir.filePath(name);
    }
    void goodFilesImportAndStore()
    {
        QFETCH(QString, path);
        const TBitmap picture = TBitmap::FromFileBytes(ReadFile(path));
        const QImage reference = QImage(path).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(QSize(picture.Width(), picture.Height()), reference.size());
        const QImage decoded = picture.ToImage();
        // 16-bit channels are widened to 8 bits with full scaling; the reference shifts.
        QVERIFY(MaxChannelDifference(decoded, reference) <= (picture.BitsPerPixel() == 16 ? 7 : 0));

        const TBitmap back = StoreAndReload(picture);
        QCOMPARE(back.ToBytes(), picture.ToBytes());
        QCOMPARE(back.ToImage(), decoded);
    }

    // Unusual and broken files are refused with one of the picture errors or read as some
    // picture that stores and reloads; nothing crashes and nothing claims huge memory.
    void otherFilesNeverCrash_data()
    {
        KARTELO_NEEDS_BMPSUITE();
        QTest::addColumn<QString>("path");
        for (const QString &sub : {u"q"_s, u"b"_s, u"x"_s}) {
            const QDir dir(Suite(sub));
            for (const QString &name : dir.entryList(QDir::Files))
                QTest::newRow(qPrintable(sub + u'/' + name)) << dir.filePath(name);
        }
    }
    void otherFilesNeverCrash()
    {
        QFETCH(QString, path);
        const QByteArray bytes = ReadFile(path);
        TBitmap picture;
        try {
            picture = TBitmap::FromFileBytes(bytes);
        } catch (const EInvalidGraphic &) {
            return;
        } catch (const EReadError &) {
            return;
        }
        QVERIFY(!picture.Empty());
        QVERIFY(picture.ToBytes().size() <= 2 * bytes.size() + 2048);
        QCOMPARE(StoreAndReload(picture).ToBytes(), picture.ToBytes());
        QVERIFY(!picture.TopLeft().isNull());
    }

    void fileReaderErrors_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        const QString invalid = u"ビットマップイメージが不正です"_s;
        const QString read = u"ストリームからの読み込みエラー"_s;
        QTest::newRow("shorter than the file header") << Hex("424D00") << read;
        QTest::newRow("not BM") << QByteArray(60, 'x') << invalid;
        QTest::newRow("header size 20") << QByteArray(Hex("424D") + QByteArray(12, '\0') + Le32(20)
                                                      + QByteArray(40, '\0'))
                                        << invalid;
        QTest::newRow("cut colour table") << InfoBmp(1, 1, 8, 0, QByteArray(100, '\0'), {}).left(154) << read;
        QTest::newRow("30000 bits per pixel") << InfoBmp(1, 1, 30000, 0, {}, Hex("00000000")) << invalid;
        QTest::newRow("width 0") << InfoBmp(0, 1, 24, 0, {}, {}) << invalid;
        QTest::newRow("70000 wide") << InfoBmp(70000, 1, 8, 0, QByteArray(1024, '\0'), {}) << invalid;
        QTest::newRow("gigapixels") << InfoBmp(3000000, 2000000, 24, 0, {}, Hex("00000000")) << invalid;
        QTest::newRow("run-length top-down") << InfoBmp(2, -2, 8, 1, QByteArray(1024, '\0'), Hex("0001")) << invalid;
        QTest::newRow("jpeg inside") << InfoBmp(2, 2, 24, 4, {}, Hex("FFD8FFE0")) << invalid;
    }
    void fileReaderErrors()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        try {
            TBitmap::FromFileBytes(bytes);
            QFAIL("accepted");
        } catch (const EKarteloError &e) {
            QCOMPARE(e.Message(), message);
        }
    }

    void zeroBytesAreAnEmptyPicture() { QVERIFY(TBitmap::FromFileBytes(QByteArray()).Empty()); }

    void coreFormIsKept()
    {
        KARTELO_NEEDS_BMPSUITE();
        const TBitmap picture = TBitmap::FromFileBytes(ReadFile(Suite(u"g/pal8os2.bmp"_s)));
        QCOMPARE(picture.Data()->Form, BmpForm::Core);
        const QByteArray stored = picture.ToBytes();
        QCOMPARE(stored.mid(14, 4), Le32(12));
        QCOMPARE(stored.mid(10, 4), Le32(14 + 12 + 3 * 256));
        QCOMPARE(stored, ReadFile(Suite(u"g/pal8os2.bmp"_s)));
    }

    void bitFieldMasksHeldAsZeroAreWrittenAsDefaults_data()
    {
        QTest::addColumn<int>("bpp");
        QTest::addColumn<QByteArray>("masks");
        QTest::newRow("16") << 16 << QByteArray(Le32(0xF800) + Le32(0x07E0) + Le32(0x001F));
        QTest::newRow("32") << 32 << QByteArray(Le32(0xFF0000) + Le32(0xFF00) + Le32(0xFF));
    }
    void bitFieldMasksHeldAsZeroAreWrittenAsDefaults()
    {
        QFETCH(int, bpp);
        QFETCH(QByteArray, masks);
        const QByteArray file = InfoBmp(1, 1, uint16_t(bpp), 3, QByteArray(12, '\0'), Hex("FFFFFFFF"));
        const QByteArray stored = TBitmap::FromFileBytes(file).ToBytes();
        QCOMPARE(stored.mid(54, 12), masks);
        QCOMPARE(stored.mid(10, 4), Le32(66));
    }

    // In a card set file the picture ends where its header says; the bytes after it are the
    // next records, whatever the file header's total length claims.
    void cardStreamReaderStopsAtThePictureEnd_data()
    {
        QTest::addColumn<QByteArray>("picture");
        QTest::addColumn<int>("storedPixelBytes");
        const QByteArray rows = Hex("0000FF00 00FF0000"); // two 1-pixel rows of 24 bits
        QTest::newRow("image size given") << InfoBmp(1, 2, 24, 0, {}, rows, 8, 9999) << 8;
        QTest::newRow("image size 0") << InfoBmp(1, 2, 24, 0, {}, rows, 0, 0) << 8;
        QTest::newRow("image size larger than the rows") << InfoBmp(1, 2, 24, 0, {}, rows + Hex("AAAA"), 10) << 8;
        QByteArray v4 = InfoBmp(1, 2, 24, 0, {}, {});
        v4.replace(14, 4, Le32(108));
        v4.insert(54, QByteArray(68, '\x11'));
        v4.replace(10, 4, Le32(122));
        QTest::newRow("108-byte header") << QByteArray(v4 + rows) << 8;
    }
    void cardStreamReaderStopsAtThePictureEnd()
    {
        QFETCH(QByteArray, picture);
        QFETCH(int, storedPixelBytes);
        TMemoryStream in(picture + Hex("0C"));
        TBitmap bitmap;
        bitmap.ReadFromStream(in);
        QCOMPARE(in.Remaining(), 1);
        QCOMPARE(bitmap.Data()->Pixels.size(), storedPixelBytes);
        QCOMPARE(bitmap.ToImage().pixel(0, 0), qRgb(0, 0xFF, 0)); // rows stored bottom-up
        QCOMPARE(bitmap.ToImage().pixel(0, 1), qRgb(0xFF, 0, 0));
    }

    void pixelsCutByTheEndAreTakenAsPresent()
    {
        const QByteArray file = InfoBmp(2, 2, 24, 0, {}, Hex("0000FF 0000FF 0000 00FF00 00FF00 0000"));
        TMemoryStream in(file.left(file.size() - 4)); // the top row loses most of its second pixel
        TBitmap bitmap;
        bitmap.ReadFromStream(in);
        const QImage image = bitmap.ToImage();
        QCOMPARE(image.pixel(0, 1), qRgb(0xFF, 0, 0));
        QCOMPARE(image.pixel(0, 0), qRgb(0, 0xFF, 0));
        QCOMPARE(image.pixel(1, 0), qRgb(0, 0, 0));
        QCOMPARE(bitmap.ToBytes().size(), 54 + 16); // written whole again
    }

    // Run-length pictures are stored as their files' bytes and read back to the end code even
    // when the file's total length is 0 or wrong, with the following records intact. A total
    // past the file's end could carry a reader into the records after the picture: it is set
    // to the file's length.
    void runLengthPicturesFindTheirEnd_data()
    {
        KARTELO_NEEDS_BMPSUITE();
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("totalLength"); // -1: as the file has it; 1: past the file's end
        QTest::addColumn<int>("storedTotal"); // -1: as given
        for (const QString &name : {u"g/pal8rle.bmp"_s, u"g/pal4rle.bmp"_s}) {
            const int size = int(ReadFile(Suite(name)).size());
            QTest::addRow("%s as is", qPrintable(name)) << name << -1 << -1;
            QTest::addRow("%s total 0", qPrintable(name)) << name << 0 << -1;
            QTest::addRow("%s total too small", qPrintable(name)) << name << 100 << -1;
            QTest::addRow("%s total too large", qPrintable(name)) << name << 1 << size;
        }
    }
    void runLengthPicturesFindTheirEnd()
    {
        QFETCH(QString, file);
        QFETCH(int, totalLength);
        QFETCH(int, storedTotal);
        QByteArray bytes = ReadFile(Suite(file));
        if (totalLength >= 0)
            bytes.replace(2, 4, Le32(totalLength == 1 ? uint32_t(bytes.size() + 50) : uint32_t(totalLength)));
        const TBitmap picture = TBitmap::FromFileBytes(bytes);
        QCOMPARE(picture.Data()->Form, BmpForm::Compressed);
        QByteArray expected = bytes;
        if (storedTotal >= 0)
            expected.replace(2, 4, Le32(uint32_t(storedTotal)));
        QCOMPARE(picture.ToBytes(), expected);
        const QImage reference = TBitmap::FromFileBytes(ReadFile(Suite(file))).ToImage();
        QCOMPARE(picture.ToImage(), reference);
        QCOMPARE(StoreAndReload(picture).ToImage(), reference);
    }

    // Run-length data cut by the end of a card set file is completed with an end code, so that
    // stored and read back the picture keeps the records after it.
    void runLengthPictureCutByTheEndIsCompleted()
    {
        KARTELO_NEEDS_BMPSUITE();
        const QByteArray file = ReadFile(Suite(u"g/pal8rle.bmp"_s));
        const QByteArray cut = file.left(file.size() - 301);
        TMemoryStream in(cut);
        TBitmap picture;
        picture.ReadFromStream(in);
        QCOMPARE(picture.Data()->Form, BmpForm::Compressed);
        const QByteArray stored = picture.ToBytes();
        QVERIFY(stored.endsWith(QByteArray("\x00\x01", 2)));
        // The total length and the image size say how much there is now.
        QByteArray expected = cut + stored.right(stored.size() - cut.size());
        expected.replace(2, 4, Le32(uint32_t(stored.size())));
        expected.replace(34, 4, Le32(uint32_t(stored.size() - 1062)));
        QCOMPARE(stored, expected);
        QCOMPARE(StoreAndReload(picture).ToBytes(), stored);
        // The rows decode as the run-length data did, up to the cut; pixels never reached show
        // colour 0.
        const TBitmap whole = TBitmap::FromFileBytes(file);
        QCOMPARE(picture.ToImage().pixel(0, 63), whole.ToImage().pixel(0, 63));
        QCOMPARE(picture.ToImage().pixel(126, 0), whole.Data()->Palette[0] | 0xFF000000u);
    }

    // A picture whose pixels are cut short is stored with the rows it has, never grown to the
    // size its header claims; a core picture cut short is stored in the information form.
    void cutPicturesAreStoredWithTheRowsTheyHave_data()
    {
        QTest::addColumn<QByteArray>("picture");
        QTest::addColumn<int>("storedSize");
        QTest::newRow("1000 x 1000, 10 bytes")
            << QByteArray(InfoBmp(1000, 1000, 24, 0, {}, QByteArray(10, 'x'))) << 54 + 3000;
        QTest::newRow("1000 x 1000, no pixels") << InfoBmp(1000, 1000, 24, 0, {}, {}) << 54 + 3000;
        QTest::newRow("2 rows and a bit") << InfoBmp(1000, 1000, 24, 0, {}, QByteArray(6001, 'x')) << 54 + 9000;
        QByteArray core = Hex("424D") + Le32(0) + Le32(0) + Le32(26 + 768) + Le32(12) + Le16(100) + Le16(100) + Le16(1)
            + Le16(8) + QByteArray(768, '\x01') + QByteArray(250, 'p');
        QTest::newRow("core") << core << 54 + 1024 + 300;
    }
    void cutPicturesAreStoredWithTheRowsTheyHave()
    {
        QFETCH(QByteArray, picture);
        QFETCH(int, storedSize);
        for (const TBitmap &read : {TBitmap::FromFileBytes(picture), [&] {
                                        TMemoryStream in(picture);
                                        TBitmap b;
                                        b.ReadFromStream(in);
                                        return b;
                                    }()}) {
            const QByteArray stored = read.ToBytes();
            QCOMPARE(stored.size(), storedSize);
            QCOMPARE(stored.mid(14, 4), Le32(40));
            QCOMPARE(StoreAndReload(read).ToBytes(), stored);
        }
    }

    // A picture file with a gap before its run-length data and padding after its end code
    // that its total length covers and its image size does not.
    void runLengthPictureWithGapAndPadding()
    {
        QByteArray palette;
        for (int i = 0; i < 256; ++i)
            palette += Le32(uint32_t(i * 0x010101));
        const QByteArray rle = Hex("0305 0000 0209 0000 0001"); // 3 x 2 picture
        const uint32_t offset = 54 + 1024 + 6;
        QByteArray file = Hex("424D") + Le32(offset + uint32_t(rle.size()) + 2) + Le32(0) + Le32(offset) + Le32(40)
            + Le32(3) + Le32(2) + Le16(1) + Le16(8) + Le32(1) + Le32(uint32_t(rle.size())) + Le32(0) + Le32(0) + Le32(0)
            + Le32(0) + palette + QByteArray(6, '\x7F') + rle + Hex("0000");
        const TBitmap picture = TBitmap::FromFileBytes(file);
        QCOMPARE(picture.Data()->Form, BmpForm::Compressed);
        // Stored whole, with an image size that covers the padding, which a reader would
        // otherwise take for the records after the picture.
        QByteArray stored = file;
        stored.replace(34, 4, Le32(uint32_t(rle.size()) + 2));
        QCOMPARE(picture.ToBytes(), stored);
        QCOMPARE(StoreAndReload(picture).ToBytes(), stored);
        const QImage image = picture.ToImage();
        QCOMPARE(image.pixel(0, 1), qRgb(5, 5, 5));
        QCOMPARE(image.pixel(1, 0), qRgb(9, 9, 9));
        QCOMPARE(image.pixel(2, 0), qRgb(0, 0, 0)); // not reached by the runs: colour 0
    }

    // A colour table is kept only as long as the picture can use: 2, 16 or 256 entries for 1,
    // 4 and 8 bits per pixel, 256 above; no longer one is ever written. The pixels show the
    // same colours.
    void colourTablesAreKeptAsLongAsThePictureCanUse_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("kept");
        auto table = [](int entries) {
            QByteArray bytes;
            for (int i = 0; i < entries; ++i)
                bytes += Le32(uint32_t(0x010203 * (i + 1)));
            return bytes;
        };
        auto withCount = [](QByteArray file, int entries) {
            file.replace(46, 4, Le32(uint32_t(entries)));
            return file;
        };
        QTest::newRow("8 bits, 300 colours") << withCount(InfoBmp(2, 1, 8, 0, table(300), Hex("00FF0000")), 300) << 256;
        QTest::newRow("4 bits, 17 colours") << withCount(InfoBmp(2, 1, 4, 0, table(17), Hex("0F000000")), 17) << 16;
        QTest::newRow("1 bit, 16 colours") << withCount(InfoBmp(2, 1, 1, 0, table(16), Hex("40000000")), 16) << 2;
        QTest::newRow("24 bits, 300 colours")
            << withCount(InfoBmp(1, 1, 24, 0, table(300), Hex("030201 00")), 300) << 256;
        QTest::newRow("run-length 8 bits, 300 colours")
            << withCount(InfoBmp(2, 1, 8, 1, table(300), Hex("0100 01FF 0001"), 6), 300) << 256;
        QTest::newRow("run-length 4 bits, 20 colours")
            << withCount(InfoBmp(2, 1, 4, 2, table(20), Hex("020F 0001"), 4), 20) << 16;
    }
    void colourTablesAreKeptAsLongAsThePictureCanUse()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, kept);
        TMemoryStream in(file + Hex("0C"));
        TBitmap fromSet;
        fromSet.ReadFromStream(in);
        QCOMPARE(in.Remaining(), 1);
        for (const TBitmap &picture : {TBitmap::FromFileBytes(file), fromSet}) {
            QCOMPARE(picture.Data()->Palette.size(), kept);
            const QByteArray stored = picture.ToBytes();
            QCOMPARE(stored.mid(46, 4), Le32(uint32_t(kept)));
            QCOMPARE(stored.mid(10, 4), Le32(uint32_t(54 + 4 * kept)));
            QCOMPARE(stored.mid(2, 4), Le32(uint32_t(stored.size())));
            // The first pixel has the table's first colour (or the same as its own), the
            // second the last usable one.
            const QImage image = picture.ToImage();
            QCOMPARE(image.pixel(0, 0), qRgb(1, 2, 3));
            if (picture.BitsPerPixel() <= 8) {
                const uint32_t last = 0x010203u * uint32_t(kept);
                QCOMPARE(image.pixel(1, 0), qRgb(int(last >> 16) & 0xFF, int(last >> 8) & 0xFF, int(last) & 0xFF));
            }
            QCOMPARE(StoreAndReload(picture).ToBytes(), stored);
        }
    }

    void topLeftIsDecodedOncePerContents()
    {
        QImage big(400, 300, QImage::Format_RGB32);
        big.fill(Qt::green);
        big.setPixel(119, 169, qRgb(1, 2, 3));
        TBitmap picture = TBitmap::FromImage(big);
        const QImage &corner = picture.TopLeft();
        QCOMPARE(corner.size(), QSize(120, 170));
        QCOMPARE(corner.pixel(119, 169), qRgb(1, 2, 3));
        TBitmap copy;
        copy.Assign(&picture);
        QCOMPARE(copy.TopLeft().constBits(), corner.constBits()); // shared, not decoded again
        picture.Assign(nullptr);
        QVERIFY(picture.TopLeft().isNull());
        QCOMPARE(copy.Width(), 400);
    }
};

QTEST_MAIN(TestBitmap)
#include "tst_bitmap.moc"
