#include "bmpfixture.h"
#include "cardmanager.h"
#include "errors.h"
#include "setfilestart.h"
#include "stream.h"
#include "testutil.h"
#include "text.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

using namespace kartelo;
using namespace testutil;

namespace {

quint32 U32At(const QByteArray &bytes, qsizetype at)
{
    return quint32(uchar(bytes[at])) | quint32(uchar(bytes[at + 1])) << 8 | quint32(uchar(bytes[at + 2])) << 16
        | quint32(uchar(bytes[at + 3])) << 24;
}

const QByteArray kNewKind = Hex("90568B4B8EED97DE");
const QByteArray kNewCard = Hex("90568B4B834A815B8368");

// The set with one kind and one card, both fresh.
QByteArray Golden74()
{
    return Hex("0101") + Text(kNewKind) + Hex("0201") + Text(kNewCard)
        + Hex("0300000000 0400000000 0500000000 0600000000 0700000000 0800 0900 0A00 0B00000000 0C00000000 00 00 00");
}

QByteArray Save(const TCardManager &m)
{
    TMemoryStream s;
    m.SaveToStream(s);
    return s.Bytes();
}

void Load(TCardManager &m, const QByteArray &bytes)
{
    TMemoryStream s(bytes);
    m.LoadFromStream(s);
}

// The set of tests/data/rich-pictures.kar, a seed of the card set fuzzer: both set pictures,
// a card picture of every stored form and depth (bottom-up and top-down, bit fields, core
// headers, run-length data, one wider than a card), texts in the code page and bytes that are
// not text, extreme numbers, attribute bytes other than 0 and 1, and a kind without cards.
void FillRichSeed(TCardManager &set)
{
    auto picture = [](const char16_t *form, int width, int height) {
        return TBitmap::FromFileBytes(bmpfixture::File(bmpfixture::FormNamed(QString::fromUtf16(form)), width, height));
    };
    const TBitmap back = picture(u"rle8", 9, 7), mask = picture(u"core1", 17, 9);
    set.BackBitmap.Assign(&back);
    set.MaskBitmap.Assign(&mask);
    auto *forms = new TCardHolder(&set);
    forms->SetName(AnsiFromUtf8(u8"絵のいろいろ"));
    for (const bmpfixture::Form &form : bmpfixture::AllForms()) {
        auto *card = new TCard(forms);
        card->SetName(form.name.toStdString());
        const TBitmap bitmap = picture(reinterpret_cast<const char16_t *>(form.name.utf16()), 5, 3);
        card->Bitmap.Assign(&bitmap);
        card->SetAddRes(form.bitsPerPixel);
    }
    auto *wide = new TCard(forms);
    const TBitmap wider = picture(u"rle4", 130, 2);
    wide->Bitmap.Assign(&wider);

    auto *odd = new TCardHolder(&set);
    odd->SetName(AnsiString("\xFF\xFE") + "A");
    auto *card = new TCard(odd);
    card->SetName(AnsiString("\x81")); // a lone lead byte
    card->AddRes = -1;
    card->SetSerious(INT32_MIN);
    card->SetArashi(INT32_MAX);
    card->SetDqn(4);
    card->SetAori(5);
    card->SetMatari(6);
    card->SetSage(1);
    card->SetTrip(5);
    card->SetKotehan(255);
    card->SetMsg(AnsiFromUtf8(u8"一行目\r\n二行目"));
    new TCardHolder(&set); // no cards
}

} // namespace

class TestCardFile : public QObject
{
    Q_OBJECT
private slots:
    void emptySetIsOneZeroByte()
    {
        TCardManager m;
        QCOMPARE(Save(m), Hex("00"));
        for (const QByteArray &bytes : {Hex("00"), QByteArray()}) {
            TCardManager loaded;
            Load(loaded, bytes);
            QCOMPARE(loaded.Count(), 0);
            QVERIFY(loaded.BackBitmap.Empty());
        }
    }

    void goldenSetOfOneKindAndCard_data()
    {
        QTest::addColumn<int>("addRes");
        QTest::addColumn<QByteArray>("bytesAt30");
        QTest::newRow("0") << 0 << Hex("0300000000");
        QTest::newRow("5") << 5 << Hex("0305000000");
        QTest::newRow("256") << 256 << Hex("0300010000");
    }
    void goldenSetOfOneKindAndCard()
    {
        QFETCH(int, addRes);
        QFETCH(QByteArray, bytesAt30);
        TCardManager m;
        auto *kind = new TCardHolder(&m);
        auto *card = new TCard(kind);
        card->SetAddRes(addRes);
        const QByteArray bytes = Save(m);
        QByteArray expected = Golden74();
        expected.replace(30, 5, bytesAt30);
        QCOMPARE(bytes.size(), 74);
        QCOMPARE(bytes.toHex(' '), expected.toHex(' '));
        if (addRes == 0)
            QCOMPARE(bytes, ReadFile(DataPath(u"one-kind-one-card.kar"_s)));

        TCardManager back;
        Load(back, bytes);
        QCOMPARE(back.Count(), 1);
        QCOMPARE(back.Items(0)->Count(), 1);
        QCOMPARE(back.Items(0)->Items(0)->AddRes, addRes);
        QCOMPARE(Save(back), bytes);
    }

    void recordsInAnyOrderLastOneWins()
    {
        // One kind named twice; a card with only a name; a card whose records are repeated
        // and out of order, with an attribute byte 5 and a negative AddRes.
        const QByteArray bytes = Hex("01") + Hex("01") + Text("first") + Hex("01") + Text("second") + Hex("02")
            + Hex("01") + Text("only name") + Hex("00") + Hex("02") + Hex("0C") + Text("msg") + Hex("03FFFFFFFF")
            + Hex("0805") + Hex("0B07000000") + Hex("0401000000") + Hex("0402000000") + Hex("00") + Hex("00")
            + Hex("00");
        TCardManager m;
        Load(m, bytes);
        QCOMPARE(m.Count(), 1);
        TCardHolder *kind = m.Items(0);
        QCOMPARE(kind->Name, AnsiString("second"));
        QCOMPARE(kind->Count(), 2);
        const TCard *plain = kind->Items(0);
        QCOMPARE(plain->Name, AnsiString("only name"));
        QCOMPARE(plain->AddRes, 0);
        QVERIFY(plain->Msg.empty());
        const TCard *mixed = kind->Items(1);
        QCOMPARE(mixed->Name, ToAnsi(u"新規カード"_s));
        QCOMPARE(mixed->Msg, AnsiString("msg"));
        QCOMPARE(mixed->AddRes, -1);
        QCOMPARE(mixed->Sage, uint8_t(5));
        QCOMPARE(mixed->Matari, 7);
        QCOMPARE(mixed->Serious, 2);
        // Saved again in the canonical order, with the attribute byte as read.
        const QByteArray again = Save(m);
        QVERIFY(again.contains(Hex("0805 0900 0A00 0B07000000 0C") + Text("msg") + Hex("00")));
    }

    void unknownTagsAreSkippedAsOneByte()
    {
        // 04 at the set level, 04 at the kind level and 0D at the card level: each skipped,
        // and the byte after it read as the next tag.
        const QByteArray bytes = Hex("04") + Hex("01") + Hex("04") + Hex("01") + Text("k") + Hex("02") + Hex("0D")
            + Hex("01") + Text("c") + Hex("FF") + Hex("00") + Hex("00") + Hex("00");
        TCardManager m;
        Load(m, bytes);
        QCOMPARE(m.Count(), 1);
        QCOMPARE(m.Items(0)->Name, AnsiString("k"));
        QCOMPARE(m.Items(0)->Count(), 1);
        QCOMPARE(m.Items(0)->Items(0)->Name, AnsiString("c"));
    }

    void textsAreExactBytesAndShortCountsReadWhatIsLeft()
    {
        // Bytes that are not valid Shift-JIS survive; a count past the end reads what is left;
        // a count of 0 or less gives empty text.
        const QByteArray odd = Hex("8100FFFE41");
        TCardManager m;
        Load(m,
             Hex("01") + Hex("01") + Text(odd) + Hex("02") + Hex("0C") + Le32(quint32(-3)) + Hex("01") + Le32(100)
                 + "tail");
        TCardHolder *kind = m.Items(0);
        QCOMPARE(QByteArray::fromStdString(kind->Name), odd);
        QCOMPARE(kind->Items(0)->Msg, AnsiString());
        QCOMPARE(kind->Items(0)->Name, AnsiString("tail"));
        QVERIFY(Save(m).contains(Text(odd)));
    }

    void loadingAppendsAndKeepsSetPicturesWithoutRecords()
    {
        TCardManager m;
        new TCardHolder(&m);
        new TCardHolder(&m);
        m.Items(0)->SetName("a");
        m.Items(1)->SetName("b");
        QImage image(2, 2, QImage::Format_RGB32);
        image.fill(Qt::red);
        const TBitmap red = TBitmap::FromImage(image);
        m.BackBitmap.Assign(&red);
        m.MaskBitmap.Assign(&red);
        Load(m, Hex("01") + Hex("01") + Text("c") + Hex("00") + Hex("00"));
        QCOMPARE(m.Count(), 3);
        QCOMPARE(m.Items(2)->Name, AnsiString("c"));
        QCOMPARE(m.BackBitmap.ToBytes(), red.ToBytes());
        QCOMPARE(m.MaskBitmap.ToBytes(), red.ToBytes());
        // A set-level picture tag as the file's last byte empties that picture.
        Load(m, Hex("02"));
        QVERIFY(m.BackBitmap.Empty());
        QVERIFY(!m.MaskBitmap.Empty());
    }

    void picturesAreStoredInTheirExactSizes()
    {
        QImage image(2, 2, QImage::Format_RGB32);
        image.fill(Qt::blue);
        const QByteArray small = TBitmap::FromImage(image).ToBytes();
        QCOMPARE(small.size(), 70);
        QCOMPARE(small.left(2), QByteArray("BM"));
        QCOMPARE(small.mid(2, 4), Le32(70));
        QCOMPARE(small.mid(10, 4), Le32(54));
        QCOMPARE(small.mid(34, 4), Le32(16)); // image size: rows of 6 bytes padded to 8
        QCOMPARE(small.mid(46, 4), Le32(0));  // no colour table

        // 1 x 1 at 8 bits with a full colour table, read from a file that gives no count.
        QByteArray file = Hex("424D") + Le32(0) + Le32(0) + Le32(1078) + Le32(40) + Le32(1) + Le32(1) + Le16(1)
            + Le16(8) + Le32(0) + Le32(0) + Le32(2835) + Le32(2835) + Le32(0) + Le32(0);
        for (int i = 0; i < 256; ++i)
            file += QByteArray(1, char(i)) + QByteArray(1, char(i)) + QByteArray(1, char(i)) + '\0';
        file += Hex("07000000");
        const QByteArray stored = TBitmap::FromFileBytes(file).ToBytes();
        QCOMPARE(stored.size(), 1082);
        QCOMPARE(stored.mid(2, 4), Le32(1082));
        QCOMPARE(stored.mid(10, 4), Le32(1078));
        QCOMPARE(stored.mid(46, 4), Le32(256));
        QCOMPARE(stored.mid(38, 8), Le32(2835) + Le32(2835)); // resolution kept
        QCOMPARE(stored.right(4), Hex("07000000"));
    }

    // A run-length picture ends after its image size's count of pixel bytes when that covers
    // the data's end code, else at the end code; a total length that disagrees (0, or past the
    // picture but inside the file) never decides it, so the records after the picture are read.
    void runLengthPictureKeepsTheRecordsAfterIt_data()
    {
        QTest::addColumn<int>("totalLength"); // past the picture's exact length; -1: 0
        QTest::addColumn<int>("imageSize");   // past the run-length data's length; -1: 0; 1: 1 MB
        QTest::newRow("total length 0") << -1 << 0;
        QTest::newRow("total length exact") << 0 << 0;
        QTest::newRow("total length exact + 1000") << 1000 << 0;
        QTest::newRow("image size 0, total length exact + 1000") << 1000 << -1;
        QTest::newRow("image size past the file, total length exact + 1000") << 1000 << 1;
    }
    void runLengthPictureKeepsTheRecordsAfterIt()
    {
        QFETCH(int, totalLength);
        QFETCH(int, imageSize);
        const QByteArray file = bmpfixture::File(bmpfixture::FormNamed(u"rle8"_s), 33, 21);
        const quint32 dataSize = U32At(file, 34);
        QByteArray picture = file;
        picture.replace(2, 4, Le32(totalLength < 0 ? 0u : quint32(file.size() + totalLength)));
        picture.replace(34, 4, Le32(imageSize < 0 ? 0u : imageSize == 1 ? 1u << 20 : dataSize + quint32(imageSize)));
        const QByteArray first(700, 'a'), second(600, 'b');
        const QByteArray bytes = Hex("02") + picture + Hex("0101") + Text(first) + Hex("00") + Hex("0101")
            + Text(second) + Hex("00") + Hex("00");
        TCardManager m;
        Load(m, bytes);
        QCOMPARE(m.Count(), 2);
        QCOMPARE(m.Items(0)->Name, AnsiString(first.constData(), size_t(first.size())));
        QCOMPARE(m.Items(1)->Name, AnsiString(second.constData(), size_t(second.size())));
        QCOMPARE(m.BackBitmap.ToImage(), TBitmap::FromFileBytes(file).ToImage());
        // Saved, the picture says where it ends and reads back the same.
        TCardManager again;
        Load(again, Save(m));
        QCOMPARE(again.Count(), 2);
        QCOMPARE(Save(again), Save(m));
    }

    // A picture record whose bytes do not begin with "BM" is an invalid picture however few
    // bytes follow, as long as there is a whole file header to look at.
    void pictureWithoutBMIsInvalidHoweverShort_data()
    {
        QTest::addColumn<QByteArray>("picture");
        QTest::addColumn<QString>("message");
        const QString invalid = u"ビットマップイメージが不正です"_s;
        const QString read = u"ストリームからの読み込みエラー"_s;
        QTest::newRow("13 bytes") << QByteArray(13, 'x') << read;
        for (int n = 14; n <= 17; ++n)
            QTest::addRow("%d bytes", n) << QByteArray(n, 'x') << invalid;
        QTest::newRow("BM and 15 bytes") << QByteArray("BM" + QByteArray(15, '\0')) << read;
    }
    void pictureWithoutBMIsInvalidHoweverShort()
    {
        QFETCH(QByteArray, picture);
        QFETCH(QString, message);
        TCardManager m;
        try {
            Load(m, Hex("02") + picture);
            QFAIL("no error");
        } catch (const EKarteloError &e) {
            QCOMPARE(e.Message(), message);
        }
    }

    // The rich seed of the card set fuzzer is this set as the library writes it, and loads
    // back into the same bytes.
    void richSeedIsTheSetItStandsFor()
    {
        TCardManager set;
        FillRichSeed(set);
        const QByteArray saved = Save(set);
        QCOMPARE(ReadFile(DataPath(u"rich-pictures.kar"_s)), saved);
        TCardManager loaded;
        Load(loaded, saved);
        QCOMPARE(loaded.Count(), 3);
        QCOMPARE(loaded.Items(0)->Count(), bmpfixture::AllForms().size() + 1);
        QCOMPARE(Save(loaded), saved);
    }

    void badPicturesStopLoadingAndKeepWhatCameBefore_data()
    {
        QTest::addColumn<QByteArray>("picture");
        QTest::addColumn<QString>("message");
        const QString invalid = u"ビットマップイメージが不正です"_s;
        const QString read = u"ストリームからの読み込みエラー"_s;
        const QByteArray header = Hex("424D") + Le32(0) + Le32(0) + Le32(0);
        QTest::newRow("not BM") << QByteArray("XY" + QByteArray(40, '\0')) << invalid;
        QTest::newRow("planes 2") << QByteArray(header + Le32(40) + Le32(1) + Le32(1) + Le16(2) + Le16(24)
                                                + QByteArray(24, '\0'))
                                  << invalid;
        QTest::newRow("cut in file header") << Hex("424D0000") << read;
        QTest::newRow("cut in bitmap header") << QByteArray(header + Le32(40) + Le32(1)) << read;
        QTest::newRow("cut in colour table") << QByteArray(header + Le32(40) + Le32(1) + Le32(1) + Le16(1) + Le16(8)
                                                           + QByteArray(24, '\0') + QByteArray(100, 'p'))
                                             << read;
    }
    void badPicturesStopLoadingAndKeepWhatCameBefore()
    {
        QFETCH(QByteArray, picture);
        QFETCH(QString, message);
        const QByteArray bytes = Hex("01") + Hex("01") + Text("k") + Hex("02") + Hex("00") + Hex("02") + Hex("01")
            + Text("broken") + Hex("0309000000") + Hex("02") + picture + Hex("0C") + Text("never read");
        TCardManager m;
        try {
            Load(m, bytes);
            QFAIL("no error");
        } catch (const EKarteloError &e) {
            QCOMPARE(e.Message(), message);
        }
        QCOMPARE(m.Count(), 1);
        QCOMPARE(m.Items(0)->Count(), 2);
        const TCard *card = m.Items(0)->Items(1);
        QCOMPARE(card->Name, AnsiString("broken"));
        QCOMPARE(card->AddRes, 9);
        QVERIFY(card->Bitmap.Empty());
        QVERIFY(card->Msg.empty());
    }

    // Whether a file begins as a set, the question of `kartelo-cli check` and of the editor's
    // Open and drops, follows the reader: past the unknown tags it skips (a bounded number), the
    // first record must be a kind beginning with its name, or a picture. Every file of the
    // format's edge cases that holds a kind or a picture is taken (and loads, or stops with the
    // error its case names); files of other kinds are refused.
    void setFileStartFollowsTheReader_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("loadError"); // the reader's error for a taken file, or none

        const QString none;
        const QByteArray golden = Golden74();
        const qsizetype cardAt = 14; // the kind's tag 2 before the card's records
        const auto withAt = [](QByteArray bytes, qsizetype at, qsizetype length, const QByteArray &by) {
            return bytes.replace(at, length, by);
        };
        QImage image(2, 2, QImage::Format_RGB32);
        image.fill(Qt::blue);
        const QByteArray picture2x2 = TBitmap::FromImage(image).ToBytes();
        QByteArray file1x1 = Hex("424D") + Le32(0) + Le32(0) + Le32(1078) + Le32(40) + Le32(1) + Le32(1) + Le16(1)
            + Le16(8) + Le32(0) + Le32(0) + Le32(2835) + Le32(2835) + Le32(0) + Le32(0);
        for (int i = 0; i < 256; ++i)
            file1x1 += QByteArray(3, char(i)) + '\0';
        file1x1 += Hex("07000000");
        const QByteArray picture1x1 = TBitmap::FromFileBytes(file1x1).ToBytes();
        const QByteArray kind = Hex("0101") + Text("k");

        QTest::newRow("empty set") << Hex("00") << true << none;
        QTest::newRow("zero bytes") << QByteArray() << true << none;
        QTest::newRow("one kind, one card") << golden << true << none;
        QTest::newRow("AddRes 5") << withAt(golden, 30, 5, Hex("0305000000")) << true << none;
        QTest::newRow("AddRes 256") << withAt(golden, 30, 5, Hex("0300010000")) << true << none;
        QTest::newRow("AddRes -1") << withAt(golden, 30, 5, Hex("03FFFFFFFF")) << true << none;
        QTest::newRow("attribute byte 5") << withAt(golden, 55, 2, Hex("0805")) << true << none;
        QTest::newRow("2 x 2 back picture") << Hex("02") + picture2x2 + golden << true << none;
        QTest::newRow("1 x 1 mask picture, full colour table") << Hex("03") + picture1x1 + Hex("00") << true << none;
        QTest::newRow("card of a name alone") << kind + Hex("0201") + Text("c") + Hex("000000") << true << none;
        QTest::newRow("kind named twice") << kind + Hex("01") + Text("second") + Hex("0000") << true << none;
        QTest::newRow("byte 13 among a card's records") << withAt(golden, cardAt + 1, 0, Hex("0D")) << true << none;
        QTest::newRow("byte 4 at the set level") << Hex("04") + golden << true << none;
        QTest::newRow("byte 4 first in the kind") << withAt(golden, 1, 0, Hex("04")) << true << none;
        QTest::newRow("byte 4 at both levels") << Hex("04") + withAt(golden, 1, 0, Hex("04")) << true << none;
        QTest::newRow("any unknown tags, as many as taken") << QByteArray(kSkippedTagsAtMost, '\xff') + Hex("01")
                + QByteArray(kSkippedTagsAtMost, '\x03')
                + golden.mid(1) << true << none;
        QTest::newRow("last byte a back picture's tag") << kind + Hex("00") + Hex("02") << true << none;
        QTest::newRow("card picture without BM") << kind + Hex("0201") + Text("c") + Hex("02") + QByteArray(40, 'x')
                                                 << true << u"ビットマップイメージが不正です"_s;

        // Nothing held, or too many unknown bytes before it: no set begins so, though the reader
        // would take some.
        QTest::newRow("unknown tags, then the end of the set") << Hex("0400") << false << none;
        QTest::newRow("unknown tags alone") << Hex("0405") << false << none;
        QTest::newRow("too many unknown tags") << QByteArray(kSkippedTagsAtMost + 1, '\x04') + golden << false << none;
        QTest::newRow("too many in the kind")
            << withAt(golden, 1, 0, QByteArray(kSkippedTagsAtMost + 1, '\x04')) << false << none;
        QTest::newRow("kind without its name first")
            << Hex("0102") + Hex("01") + Text("c") + Hex("000000") << false << none;
        QTest::newRow("kind name longer than the file") << Hex("0101") + Le32(1000) + "short" << false << none;
        QTest::newRow("back picture without BM") << Hex("02") + QByteArray(40, 'x') << false << none;
        QTest::newRow("kind tag alone") << Hex("01") << false << none;

        // Files of other kinds.
        QTest::newRow("text") << QByteArray("sage\nあげ\r\n") << false << none;
        QTest::newRow("text, Shift-JIS") << Hex("90568B4B8EED97DE0D0A") << false << none;
        QTest::newRow("text, UTF-16") << QByteArray("\xff\xfe"
                                                    "s\0a\0g\0e\0",
                                                    10)
                                      << false << none;
        QTest::newRow("sheet, UTF-8 with BOM") << QByteArray("\xef\xbb\xbfKind,Name,AddRes\r\n") << false << none;
        QByteArray png;
        QBuffer pngBuffer(&png);
        pngBuffer.open(QIODevice::WriteOnly);
        QVERIFY(image.save(&pngBuffer, "PNG"));
        QTest::newRow("png") << png << false << none;
        QTest::newRow("gif, width 257") << Hex("474946383961 0101 0200 800000") + QByteArray(30, '\0') << false << none;
        QTest::newRow("zip (a workbook)") << ReadFile(DataPath(u"sheets/rich-pictures.xlsx"_s)) << false << none;
        QTest::newRow("zip, empty") << QByteArray("PK\x05\x06") + QByteArray(18, '\0') << false << none;
        QTest::newRow("pdf") << QByteArray("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\n"
                                           "endobj\n2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n"
                                           "trailer\n<< /Root 1 0 R >>\n%%EOF\n")
                             << false << none;
    }
    void setFileStartFollowsTheReader()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, taken);
        QFETCH(QString, loadError);
        QVERIFY(!bytes.isNull() || QTest::currentDataTag() == QByteArray("zero bytes"));
        QCOMPARE(StartsAsCardSetFile(bytes.left(kSetFileStartBytes), bytes.size()), taken);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"start"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        QCOMPARE(StartsAsCardSetFile(path), taken);
        if (!taken)
            return;
        // What is taken is what the reader takes.
        TCardManager m;
        QString error;
        try {
            Load(m, bytes);
        } catch (const EKarteloError &e) {
            error = e.Message();
        }
        QCOMPARE(error, loadError);
        QVERIFY(bytes.size() <= 1 || m.Count() > 0 || !m.BackBitmap.Empty() || !m.MaskBitmap.Empty());
    }
};

QTEST_GUILESS_MAIN(TestCardFile)
#include "tst_cardfile.moc"
