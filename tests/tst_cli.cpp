// kartelo-cli run as a separate program on card set files the library writes.
#include "clitest.h"
#include "fulldisk.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>
#include <csignal>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

using namespace kartelo;
using namespace testutil;
using namespace clitest;

namespace {

// Lowers the file size limit of a process about to start the tool, with the signal such a
// write raises at its default action (ending the process), as a shell leaves them.
void LimitFileSize()
{
    // The current limits are read first because setrlimit sets both values: the hard limit goes
    // back as it was, and the soft one drops to 65,536 bytes.
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 64 * 1024;
    setrlimit(RLIMIT_FSIZE, &limit);
    // An ignored signal stays ignored across exec. Without this reset the tool could inherit that
    // from whatever started the tests, and a pass would not show that the tool deals with the
    // signal itself.
    std::signal(SIGXFSZ, SIG_DFL);
}

// Stops the whole test program when the text is not a JSON object. A QVERIFY would not do here,
// since it returns without a value from the function it stands in.
QJsonObject ParseObject(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        qFatal("not a JSON object: %s", qPrintable(error.errorString()));
    return doc.object();
}

// Both indexes count from 0. A missing kind or card gives an undefined value and so an empty
// object, which makes the caller's comparison fail instead of crashing.
QJsonObject CardAt(const QJsonObject &json, int kind, int card)
{
    return json[u"Holders"_s][kind][u"Cards"_s][card].toObject();
}

// The object dump gives for a picture when it is run without --pictures. The size is that of the
// whole bitmap file, so the expected values below start with its 14-byte file header.
QJsonObject Describe(int width, int height, int bpp, const char16_t *form, qsizetype size)
{
    return QJsonObject{{u"width"_s, width},
                       {u"height"_s, height},
                       {u"bitsPerPixel"_s, bpp},
                       {u"form"_s, QString::fromUtf16(form)},
                       {u"size"_s, qint64(size)}};
}

// The form dump gives a name whose bytes do not read as text, such as FF FE 41 or a lone 81; build
// takes the same form back.
QJsonObject Hexed(const char16_t *hex) { return QJsonObject{{u"hex"_s, QString::fromUtf16(hex)}}; }

} // namespace

// The cases build a set in memory or write the input bytes by hand, run the tool as a child
// process and compare its exit status, its two outputs and the files it leaves. Status 1 stands
// for content that is refused or a write that fails, 2 for a file or folder that cannot be opened
// or made.
class TestCli : public Fixture
{
    Q_OBJECT
private slots:
    void check_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        TCardManager rich;
        FillRich(rich);
        TMemoryStream s;
        rich.SaveToStream(s);
        const QByteArray richBytes = s.Bytes();
        // An empty err column makes check() ask for an empty standard error, not merely skip the
        // comparison.
        const QString none;
        QTest::newRow("empty set") << Hex("00") << 0 << u"0 kinds, 0 cards"_s << none;
        QTest::newRow("zero bytes") << QByteArray("") << 0 << u"0 kinds, 0 cards"_s << none;
        // Pictures larger than the card are named, the largest first.
        QTest::newRow("rich set") << richBytes << 0
                                  << u"3 kinds, 3 cards\n"
                                     "1 picture is larger than the card (120 x 170), the largest first:\n"
                                     "  %1 bytes  130 x 180  kind 1 \"コテハン\", card 1 \"新規カード\""_s.arg(
                                         Picture(u"rgb8"_s, 130, 180).ToBytes().size())
                                  << none;
        // One picture is too wide, one too high, and the one of exactly 120 x 170 is not to be
        // listed. At 3 bytes a pixel the wide one takes about 120,000 bytes and the tall one about
        // 90,000, so the order in the report goes by size and not by the place in the set, where
        // the card back would come first.
        TCardManager large;
        const TBitmap wide = TBitmap::FromImage(Gradient(400, 100));
        const TBitmap tall = TBitmap::FromImage(Gradient(100, 300));
        const TBitmap fits = TBitmap::FromImage(Gradient(120, 170));
        large.BackBitmap.Assign(&tall);
        auto *kind = new TCardHolder(&large);
        (new TCard(kind))->Bitmap.Assign(&fits);
        auto *card = new TCard(kind);
        card->Bitmap.Assign(&wide);
        card->SetName("x");
        TMemoryStream largeStream;
        large.SaveToStream(largeStream);
        QTest::newRow("two large pictures") << largeStream.Bytes() << 0
                                            << u"1 kinds, 2 cards\n"
                                               "2 pictures are larger than the card (120 x 170), the largest first:\n"
                                               "  %1 bytes  400 x 100  kind 1 \"新規種類\", card 2 \"x\"\n"
                                               "  %2 bytes  100 x 300  card back"_s.arg(wide.ToBytes().size())
                                                   .arg(tall.ToBytes().size())
                                            << none;
        // Tags the reader skips before the first record, at the set and the kind level: taken as
        // the editor takes the file.
        QTest::newRow("unknown tags first") << Hex("04FF") + Hex("0104") + Hex("01") + Text("k") + Hex("02000000") << 0
                                            << u"1 kinds, 1 cards"_s << none;
        // A kind's record without its name record first: no file the system writes begins so.
        QTest::newRow("picture without BM") << Hex("010201") + Text("x") + Hex("02") + QByteArray(20, 'x') << 1 << none
                                            << u"not a card set file (it does not begin as one)"_s;
        // The cut falls 20 bytes after the start of a bitmap: its 14-byte file header is whole,
        // and 6 bytes of the header that follows are left.
        const qsizetype inHeader = richBytes.indexOf("BM", 10) + 20;
        QTest::newRow("cut in a picture header")
            << richBytes.left(inHeader) << 1 << none << u"ストリームからの読み込みエラー"_s;
    }
    void check()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, code);
        QFETCH(QString, out);
        QFETCH(QString, err);
        // The rows share this path, so a row's file replaces the one before it.
        const QString path = Path(u"check.kar"_s);
        WriteFile(path, bytes);
        const Result r = Run({u"check"_s, path});
        QCOMPARE(r.code, code);
        // Trimming drops the line end after the report; the indentation of the inner lines stays
        // part of the comparison.
        QCOMPARE(QString::fromUtf8(r.out).trimmed(), out);
        if (!err.isEmpty())
            QVERIFY2(r.Says(err), r.err.constData());
        else
            QCOMPARE(r.err, QByteArray());
    }

    void checkReportsAFileThatCannotBeOpened()
    {
        // The second path is the test folder itself: it exists, but a folder cannot be read as a
        // set, and it has to give the same status and message as a missing file.
        for (const QString &path : {Path(u"missing.kar"_s), dir_.path()}) {
            const Result r = Run({u"check"_s, path});
            QCOMPARE(r.code, 2);
            QCOMPARE(r.out, QByteArray());
            QVERIFY(r.Says(u"ファイルがオープンできませんでした。"_s));
        }
    }

    // check and dump start with the core library alone: a platform that does not exist
    // would stop any program that starts the graphical side of Qt.
    void checkAndDumpNeedNoGraphics()
    {
        TCardManager set;
        FillRich(set);
        const QString path = SaveSet(set, Path(u"nographics.kar"_s));
        // An entry with "=" gives the variable a value; the render test passes bare names for
        // variables that are to be absent.
        const QStringList env{u"QT_QPA_PLATFORM=no-such-platform"_s};
        QCOMPARE(Run({u"check"_s, path}, env).code, 0);
        QCOMPARE(Run({u"dump"_s, path}, env).code, 0);
    }

    void dumpDescribesTheSet()
    {
        TCardManager set;
        FillRich(set);
        const Result r = Run({u"dump"_s, SaveSet(set, Path(u"dump.kar"_s))});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.err, QByteArray());
        const QJsonObject json = ParseObject(r.out);

        QCOMPARE(json[u"BackBitmap"_s].toObject(),
                 Describe(30, 20, 24, u"uncompressed", set.BackBitmap.ToBytes().size()));
        // A core bitmap has a 12-byte header and palette entries of 3 bytes, so two colours take
        // 6. A row of 17 one-bit pixels needs 3 bytes and is padded to 4, which makes 14 + 12 + 6
        // + 36 = 68 bytes.
        QCOMPARE(json[u"MaskBitmap"_s].toObject(), Describe(17, 9, 1, u"core", 14 + 12 + 6 + 4 * 9));
        const QJsonArray holders = json[u"Holders"_s].toArray();
        QCOMPARE(holders.size(), 3);
        QCOMPARE(holders[0][u"Name"_s].toString(), u"コテハン"_s);
        QCOMPARE(holders[1][u"Name"_s].toObject(), Hexed(u"fffe41"));
        // A kind without cards still has its Cards key, with an empty array.
        QCOMPARE(holders[2][u"Cards"_s].toArray(), QJsonArray());

        const QJsonObject first = CardAt(json, 0, 0);
        // The whole object is compared, so a key that dump adds, drops or renames fails here too.
        // The picture has 256 palette entries of 4 bytes and rows of 130 bytes padded to 132: 14 +
        // 40 + 1024 + 23,760 = 24,838. The message has a line break, quotes and a backslash, which
        // must survive the JSON escaping.
        QCOMPARE(first,
                 (QJsonObject{
                     {u"Name"_s, u"新規カード"_s},
                     {u"Bitmap"_s, Describe(130, 180, 8, u"uncompressed", 14 + 40 + 1024 + 132 * 180)},
                     {u"AddRes"_s, 1},
                     {u"Serious"_s, 2},
                     {u"Arashi"_s, 3},
                     {u"Dqn"_s, 4},
                     {u"Aori"_s, 5},
                     {u"Matari"_s, 6},
                     {u"Sage"_s, 1},
                     {u"Trip"_s, 0},
                     {u"Kotehan"_s, 0},
                     {u"Msg"_s, u"一行目\r\n二行目 \"引用\" \\"_s},
                 }));
        const QJsonObject second = CardAt(json, 0, 1);
        // 81 is the first half of a two-byte character in code page 932. Alone it has no text
        // form, so the name comes out as hex.
        QCOMPARE(second[u"Name"_s].toObject(), Hexed(u"81"));
        QCOMPARE(second[u"Bitmap"_s][u"form"_s].toString(), u"compressed"_s);
        QCOMPARE(second[u"AddRes"_s].toInt(), -1);
        // The two ends of the signed 32-bit range have to come through the JSON numbers unchanged.
        QCOMPARE(second[u"Serious"_s].toInteger(), qint64(INT_MIN));
        QCOMPARE(second[u"Arashi"_s].toInteger(), qint64(INT_MAX));
        QCOMPARE(second[u"Trip"_s].toInt(), 5);
        // 255 has to come out as such and not as -1: the attributes are unsigned bytes.
        QCOMPARE(second[u"Kotehan"_s].toInt(), 255);
        QCOMPARE(second[u"Msg"_s].toString(), QString());
        // A row of 9 pixels at 2 bytes takes 18 bytes and is padded to 20; with 12 bytes between
        // header and pixels the file comes to 206.
        QCOMPARE(CardAt(json, 1, 0)[u"Bitmap"_s].toObject(),
                 Describe(9, 7, 16, u"uncompressed", 14 + 40 + 12 + 20 * 7));
    }

    void dumpWritesPicturesAsStored()
    {
        TCardManager set;
        FillRich(set);
        const QString path = SaveSet(set, Path(u"pictures.kar"_s));
        const QString folder = Path(u"pictures/new"_s); // made when missing
        const Result r = Run({u"dump"_s, path, u"--pictures"_s, folder});
        QCOMPARE(r.code, 0);
        const QJsonObject json = ParseObject(r.out);
        // The pairs stand in the same order as the names below, since the loop goes through both
        // with one index. The file names count kind and card from 1, while Items() and CardAt()
        // count from 0.
        const std::pair<QJsonValue, const TBitmap *> pictures[] = {
            {json[u"BackBitmap"_s], &set.BackBitmap},
            {json[u"MaskBitmap"_s], &set.MaskBitmap},
            {CardAt(json, 0, 0)[u"Bitmap"_s], &set.Items(0)->Items(0)->Bitmap},
            {CardAt(json, 0, 1)[u"Bitmap"_s], &set.Items(0)->Items(1)->Bitmap},
            {CardAt(json, 1, 0)[u"Bitmap"_s], &set.Items(1)->Items(0)->Bitmap},
        };
        const QStringList names{u"back"_s, u"mask"_s, u"1-1"_s, u"1-2"_s, u"2-1"_s};
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(pictures[i].first.toString(), folder + u'/' + names[i] + u".bmp"_s);
            // The file must hold the stored bytes themselves: a picture decoded and encoded again
            // could look the same and still fail here.
            QCOMPARE(ReadFile(pictures[i].first.toString()), pictures[i].second->ToBytes());
        }
        // The third kind has no cards, so two set pictures and three card pictures make the five
        // files and nothing else may lie in the folder.
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 5);
    }

    void dumpOfAnEmptyPictureIsNull()
    {
        TCardManager set;
        // The set owns the kind and the kind owns the card through these constructor arguments, so
        // no pointer is kept here. The card's picture, the back and the mask stay empty.
        new TCard(new TCardHolder(&set));
        const QString path = SaveSet(set, Path(u"nopictures.kar"_s));
        for (const QStringList &extra : {QStringList{}, QStringList{u"--pictures"_s, Path(u"none"_s)}}) {
            const Result r = Run(QStringList{u"dump"_s, path} + extra);
            QCOMPARE(r.code, 0);
            const QJsonObject json = ParseObject(r.out);
            QVERIFY(json[u"BackBitmap"_s].isNull());
            QVERIFY(json[u"MaskBitmap"_s].isNull());
            QVERIFY(CardAt(json, 0, 0)[u"Bitmap"_s].isNull());
        }
        // The list is empty whether or not the tool made the folder, so this asks for no picture
        // file and leaves the folder itself open.
        QCOMPARE(QDir(Path(u"none"_s)).entryList(QDir::Files), QStringList());
    }

    void dumpStopsAtALoadError()
    {
        // These are the bytes of check's row "picture without BM". There the message is that the
        // file is no card set; dump passes on the loading error about the picture. Standard output
        // has to stay empty, so that a caller does not take half a set for JSON.
        const QString path = Path(u"broken.kar"_s);
        WriteFile(path, Hex("010201") + Text("x") + Hex("02") + QByteArray(20, 'x'));
        const Result r = Run({u"dump"_s, path});
        QCOMPARE(r.code, 1);
        QCOMPARE(r.out, QByteArray());
        QVERIFY(r.Says(u"ビットマップイメージが不正です"_s));
        QCOMPARE(Run({u"dump"_s, Path(u"missing.kar"_s)}).code, 2);
    }

    // The enum goes through the table as an int, which needs no meta type of its own, and is cast
    // back in the test.
    void buildOfDumpGivesTheSameBytes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("empty set") << int(SetKind::Empty);
        QTest::newRow("one kind, one card") << int(SetKind::OneKindOneCard);
        QTest::newRow("rich") << int(SetKind::Rich);
        QTest::newRow("every picture form") << int(SetKind::EveryForm);
        QTest::newRow("bmpsuite") << int(SetKind::Bmpsuite);
        QTest::newRow("cut and saved") << int(SetKind::CutAndSaved);
    }
    void buildOfDumpGivesTheSameBytes()
    {
        QFETCH(int, kind);
        if (SetKind(kind) == SetKind::Bmpsuite)
            KARTELO_NEEDS_BMPSUITE();
        TCardManager set;
        Fill(set, SetKind(kind));
        QTemporaryDir work;
        const QString original = SaveSet(set, work.filePath(u"original.kar"_s));

        // The JSON and its picture folder side by side, the folder named relatively; build
        // runs from elsewhere and finds the pictures beside the JSON.
        QVERIFY(QDir(work.path()).mkpath(u"dumped"_s));
        QProcess dump;
        // The relative folder "pics" is resolved against this directory and so becomes
        // dumped/pics. build is later run without this setting.
        dump.setWorkingDirectory(work.filePath(u"dumped"_s));
        dump.start(Program(), {u"dump"_s, original, u"--pictures"_s, u"pics"_s});
        QVERIFY(dump.waitForFinished(60000));
        QCOMPARE(dump.exitCode(), 0);
        const QString json = work.filePath(u"dumped/set.json"_s);
        // The JSON is written into the folder dump ran in, next to pics.
        WriteFile(json, dump.readAllStandardOutput());

        const QString rebuilt = work.filePath(u"rebuilt.kar"_s);
        const Result r = Run({u"build"_s, json, rebuilt});
        QVERIFY2(r.code == 0, r.err.constData());
        // Equal bytes are a stronger demand than equal sets: the order of records, picture forms
        // and names that are not text must come back exactly as they were.
        QCOMPARE(ReadFile(rebuilt), ReadFile(original));
    }

    // The JSON names the pictures so that build finds them wherever the JSON is written:
    // relative to the folder of --output's file (so the two can move together), by absolute
    // paths on standard output.
    void dumpAndBuildAgreeFromAnyFolder_data()
    {
        // There is no row with standard output and a move, because that JSON holds absolute paths,
        // which would still point into the old tree.
        QTest::addColumn<bool>("toFile");
        QTest::addColumn<bool>("moved");
        QTest::newRow("standard output kept in another folder") << false << false;
        QTest::newRow("--output in another folder") << true << false;
        QTest::newRow("--output, then the whole tree moved") << true << true;
    }
    void dumpAndBuildAgreeFromAnyFolder()
    {
        QFETCH(bool, toFile);
        QFETCH(bool, moved);
        TCardManager set;
        FillRich(set);
        QTemporaryDir work;
        const QString original = SaveSet(set, work.filePath(u"original.kar"_s));
        QVERIFY(QDir(work.path()).mkpath(u"tree/sub"_s));
        QProcess dump;
        dump.setWorkingDirectory(work.filePath(u"tree"_s));
        QStringList args{u"dump"_s, original, u"--pictures"_s, u"pics"_s};
        // dump runs in tree, so the pictures go to tree/pics and the JSON to tree/sub. Seen from
        // the JSON's folder the back is then ../pics/back.bmp, as checked below.
        if (toFile)
            args << u"--output"_s << u"sub/x.json"_s;
        dump.start(Program(), args);
        QVERIFY(dump.waitForFinished(60000));
        QCOMPARE(dump.exitCode(), 0);
        QString json = work.filePath(u"tree/sub/x.json"_s);
        if (toFile) {
            QCOMPARE(dump.readAllStandardOutput(), QByteArray());
            QCOMPARE(ParseObject(ReadFile(json))[u"BackBitmap"_s].toString(), u"../pics/back.bmp"_s);
        } else {
            // The output is kept in tree/sub although dump ran in tree; a path relative to dump's
            // own folder would lead build to tree/sub/pics, which does not exist.
            WriteFile(json, dump.readAllStandardOutput());
        }
        if (moved) {
            // After the rename nothing is left under the old name, so a build that succeeds has
            // found the pictures by their relative paths.
            QVERIFY(QDir(work.path()).rename(u"tree"_s, u"elsewhere"_s));
            json = work.filePath(u"elsewhere/sub/x.json"_s);
        }
        const QString rebuilt = work.filePath(u"rebuilt.kar"_s);
        const Result r = Run({u"build"_s, json, rebuilt});
        QVERIFY2(r.code == 0, r.err.constData());
        QCOMPARE(ReadFile(rebuilt), ReadFile(original));
    }

    void buildFillsMissingKeysWithDefaults()
    {
        const QString json = Path(u"defaults.json"_s);
        const QString out = Path(u"defaults.kar"_s);
        // One kind and one card, neither with a key of its own, so each of their values has to be
        // filled in. The result must equal a set whose kind and card were just constructed.
        WriteFile(json, R"({"Holders": [{"Cards": [{}]}]})");
        QCOMPARE(Run({u"build"_s, json, out}).code, 0);
        TCardManager fresh;
        new TCard(new TCardHolder(&fresh));
        TMemoryStream s;
        fresh.SaveToStream(s);
        // Comparing the two files alone would still pass if a default changed for both together;
        // the fixed size catches a change that makes the record longer or shorter.
        QCOMPARE(s.Bytes().size(), 74);
        QCOMPARE(ReadFile(out), s.Bytes());

        WriteFile(json, "{}");
        QCOMPARE(Run({u"build"_s, json, out}).code, 0);
        // An object without keys gives the one-byte file that check reads as 0 kinds and 0 cards.
        QCOMPARE(ReadFile(out), Hex("00"));
    }

    void buildTakesValuesAndPicturesAsGiven()
    {
        const QString folder = Path(u"given"_s);
        QVERIFY(QDir().mkpath(folder + u"/sub"_s));
        const QByteArray bmp = bmpfixture::File(bmpfixture::FormNamed(u"rle8"_s), 33, 21);
        // The extension is in capitals on purpose: build has to recognise it regardless of case.
        WriteFile(folder + u"/sub/P.BMP"_s, bmp);
        // An icon is read and checked, and gives an empty picture.
        WriteFile(folder + u"/icon.ico"_s, Hex("000001000100 10100000 0100 2000 00000000 16000000"));
        const QString json = folder + u"/set.json"_s;
        // The back is named relative to the JSON's folder and the mask by the path put in for %1,
        // so both ways of naming a picture are used. In the raw string \r\n stays as typed and is
        // turned into a line break by the tool's JSON reader.
        WriteFile(json,
                  uR"({"BackBitmap": "sub/P.BMP", "MaskBitmap": "%1",
            "Holders": [{"Name": {"hex": "8140"}, "Cards": [{"Name": "ＡＢ", "Bitmap": "icon.ico",
            "AddRes": -3, "Matari": 2147483647, "Aori": -2147483648, "Kotehan": 200, "Msg": "a\r\nb"}]}]})"_s
                      .arg(folder + u"/sub/P.BMP"_s)
                      .toUtf8());
        const QString out = Path(u"given.kar"_s);
        const Result r = Run({u"build"_s, json, out});
        QVERIFY2(r.code == 0, r.err.constData());

        // The result is read back with the library, so the checks below concern what was stored
        // and not how the tool writes it.
        TCardManager set;
        QVERIFY(set.LoadFromFile(out));
        QCOMPARE(set.BackBitmap.ToBytes(), bmp); // run-length pictures keep the file's bytes
        QCOMPARE(set.MaskBitmap.ToBytes(), bmp);
        QCOMPARE(set.Count(), 1);
        QCOMPARE(set.Items(0)->Name, Bytes(Hex("8140")));
        const TCard &card = *set.Items(0)->Items(0);
        QCOMPARE(card.Name, AnsiFromUtf8(u8"ＡＢ"));
        QVERIFY(card.Bitmap.Empty());
        QCOMPARE(card.AddRes, -3);
        QCOMPARE(card.Matari, INT_MAX);
        QCOMPARE(card.Aori, INT_MIN);
        // 200 does not fit a signed byte; it has to come back as 200 and not as -56. Sage, which
        // the JSON leaves out, comes back as 0.
        QCOMPARE(card.Kotehan, uint8_t(200));
        QCOMPARE(card.Sage, uint8_t(0));
        QCOMPARE(card.Msg, AnsiString("a\r\nb"));
    }

    // build imports PNG, JPEG, GIF and WebP pictures as the editor does: uncompressed 24-bit
    // bitmaps of the pixels Qt's own reader reads, alpha laid over white; a file that is not
    // what its name says, is cut short or is too large for a bitmap stops it.
    void buildImportsPicturesOfEachFormat_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        // Encodes an image in memory. The loss of JPEG does no harm, because the test reads its
        // expected pixels from the same encoded file and not from the image given here.
        const auto encoded = [](const QImage &image, const char *format) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, format);
            writer.setQuality(100);
            writer.write(image);
            return bytes;
        };
        // Alpha grows with x from 0 to 19 * 13 = 247, so the picture runs from fully transparent
        // to nearly opaque; the colour factors also stay below 256, at most 228 and 225.
        QImage alpha(20, 10, QImage::Format_ARGB32);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x)
                alpha.setPixel(x, y, qRgba(x * 12, y * 25, 90, x * 13));
        const QString none;
        QTest::newRow("png") << u"a.png"_s << encoded(Gradient(30, 20), "png") << none;
        QTest::newRow("png with alpha") << u"b.png"_s << encoded(alpha, "png") << none;
        QTest::newRow("jpeg") << u"c.JPG"_s << encoded(Gradient(30, 20), "jpeg") << none;
        QTest::newRow("webp with alpha") << u"d.webp"_s << encoded(alpha, "webp") << none;
        QTest::newRow("gif with frames") << u"e.gif"_s << ReadFile(DataPath(u"picture/frames.gif"_s)) << none;
        // The smallest picture: its row has 3 bytes of pixel and one of padding.
        QTest::newRow("1 x 1") << u"f.png"_s << encoded(Gradient(1, 1), "png") << none;
        const QString invalid = u"ビットマップイメージが不正です"_s;
        QTest::newRow("png named jpg") << u"g.jpg"_s << encoded(Gradient(30, 20), "png") << invalid;
        // The signature and header chunk of a PNG take 33 bytes, so at 60 bytes the size can still
        // be read but the pixels are not complete.
        QTest::newRow("png cut short") << u"h.png"_s << encoded(Gradient(30, 20), "png").left(60) << invalid;
        // 10,000 x 10,000 is 300 MB at 24 bits a pixel, more than any set file's picture.
        QImage huge(10000, 10000, QImage::Format_Mono);
        // At one bit a pixel the image takes 12.5 MB here, and being uniform it makes a small PNG.
        // It is the size named in the file's header that build has to refuse, not the length of
        // the file.
        huge.fill(0);
        QTest::newRow("10000 x 10000") << u"i.png"_s << encoded(huge, "png") << invalid;
    }
    void buildImportsPicturesOfEachFormat()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        const QString picture = Path(name);
        WriteFile(picture, bytes);
        const QString json = Path(u"formats.json"_s);
        WriteFile(json, u"{\"Holders\": [{\"Cards\": [{\"Bitmap\": \"%1\"}]}]}"_s.arg(name).toUtf8());
        const QString out = Path(u"formats.kar"_s);
        // The rows share this path. A file left by an earlier row would make the check that a
        // failed build leaves nothing fail.
        QFile::remove(out);
        const Result r = Run({u"build"_s, json, out});
        if (!error.isEmpty()) {
            QCOMPARE(r.code, 1);
            QVERIFY2(r.Says(error), r.err.constData());
            QVERIFY(!QFileInfo::exists(out));
            return;
        }
        QVERIFY2(r.code == 0, r.err.constData());
        TCardManager set;
        QVERIFY(set.LoadFromFile(out));
        const TBitmap &bitmap = set.Items(0)->Items(0)->Bitmap;
        QCOMPARE(bitmap.BitsPerPixel(), 24);
        QCOMPARE(bitmap.Data()->Form, BmpForm::Uncompressed);
        // A difference of 1 is let through, which leaves room for rounding where alpha is laid
        // over white.
        QVERIFY(Difference(bitmap.ToImage(), ReferenceOverWhite(picture)) <= 1);
    }

    void buildReportsWhatStopsIt_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message"); // a whole line of standard error; empty: any
        const QString any;
        QTest::newRow("unknown extension")
            << QByteArray(R"({"BackBitmap": "picture.tif"})") << 1 << u"拡張子 .tif の画像形式は処理できません"_s;
        QTest::newRow("broken bitmap") << QByteArray(R"({"Holders": [{"Cards": [{"Bitmap": "broken.bmp"}]}]})") << 1
                                       << u"ビットマップイメージが不正です"_s;
        QTest::newRow("broken icon") << QByteArray(R"({"MaskBitmap": "broken.ico"})") << 1
                                     << u"アイコンイメージが不正です"_s;
        // The folder is made anew in the test function, so the path is not known yet; the test
        // puts it in for %1.
        QTest::newRow("missing picture") << QByteArray(R"({"BackBitmap": "missing.bmp"})") << 1
                                         << u"ファイル %1 は開けません"_s;
        QTest::newRow("not JSON") << QByteArray("{\"Holders\": [") << 1 << any;
        QTest::newRow("not an object") << QByteArray("[]") << 1 << any;
        // The message gives the way to the faulty place, with kinds and cards counted from 0,
        // unlike the picture file names of dump, which count from 1.
        QTest::newRow("unknown key") << QByteArray(R"({"Holders": [{"Cards": [{"Addres": 1}]}]})") << 1
                                     << u"Holders[0].Cards[0].Addres: unknown key"_s;
        QTest::newRow("fraction") << QByteArray(R"({"Holders": [{"Cards": [{}, {"Dqn": 1.5}]}]})") << 1
                                  << u"Holders[0].Cards[1].Dqn: a signed 32-bit integer is expected"_s;
        // 2147483648 is one more than the largest signed 32-bit value.
        QTest::newRow("beyond 32 bits") << QByteArray(R"({"Holders": [{"Cards": [{"AddRes": 2147483648}]}]})") << 1
                                        << u"Holders[0].Cards[0].AddRes: a signed 32-bit integer is expected"_s;
        // 256 is one more than a byte holds; cut down to a byte it would silently become 0.
        QTest::newRow("attribute 256") << QByteArray(R"({"Holders": [{"Cards": [{"Sage": 256}]}]})") << 1
                                       << u"Holders[0].Cards[0].Sage: an attribute byte from 0 to 255 is expected"_s;
        QTest::newRow("attribute true") << QByteArray(R"({"Holders": [{"Cards": [{"Trip": true}]}]})") << 1 << any;
        // The two escapes are one character outside the 16-bit range, for which code page 932 has
        // no bytes.
        QTest::newRow("text outside code page 932")
            << QByteArray(R"({"Holders": [{"Name": "\ud83d\ude00"}]})") << 1 << any;
        // Three digits make one byte and a half.
        QTest::newRow("odd hex") << QByteArray(R"({"Holders": [{"Name": {"hex": "814"}}]})") << 1 << any;
        QTest::newRow("hex with another key")
            << QByteArray(R"({"Holders": [{"Name": {"hex": "81", "x": 1}}]})") << 1 << any;
        // This is what dump writes for a picture without --pictures. It has no pixels, so build
        // cannot make a picture of it and has to stop instead of leaving the back empty.
        QTest::newRow("picture by its description") << QByteArray(
            R"({"BackBitmap": {"width": 1, "height": 1, "bitsPerPixel": 24, "form": "uncompressed", "size": 58}})")
                                                    << 1 << any;
        QTest::newRow("Holders not an array") << QByteArray(R"({"Holders": {}})") << 1 << any;
        QTest::newRow("unknown key of the set") << QByteArray(R"({"Kinds": []})") << 1 << u"Kinds: unknown key"_s;
        QTest::newRow("unknown key of a kind")
            << QByteArray(R"({"Holders": [{"Cards": [], "Nam": "k"}]})") << 1 << u"Holders[0].Nam: unknown key"_s;
        QTest::newRow("kind not an object")
            << QByteArray(R"({"Holders": [{}, 1]})") << 1 << u"Holders[1]: an object is expected"_s;
        QTest::newRow("Cards not an array")
            << QByteArray(R"({"Holders": [{"Cards": 1}]})") << 1 << u"Holders[0].Cards: an array is expected"_s;
        QTest::newRow("card not an object")
            << QByteArray(R"({"Holders": [{"Cards": [[]]}]})") << 1 << u"Holders[0].Cards[0]: an object is expected"_s;
        QTest::newRow("cut short in a card") << QByteArray(R"({"Holders": [{"Cards": [{"Name": "c")") << 1 << any;
        QTest::newRow("missing comma") << QByteArray(R"({"Holders": [{"Cards": [{} {}]}]})") << 1 << any;
        QTest::newRow("text after the object") << QByteArray(R"({"Holders": []} x)") << 1 << any;
    }
    void buildReportsWhatStopsIt()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, code);
        QFETCH(QString, message);
        QTemporaryDir work;
        WriteFile(work.filePath(u"picture.tif"_s), "II*\0");
        // A bitmap begins with "BM"; the other second letter is enough to have the file refused.
        WriteFile(work.filePath(u"broken.bmp"_s), "BA" + QByteArray(60, '\0'));
        WriteFile(work.filePath(u"broken.ico"_s), Hex("000002000000"));
        const QString path = work.filePath(u"set.json"_s);
        WriteFile(path, json);
        const QString out = work.filePath(u"out.kar"_s);
        const Result r = Run({u"build"_s, path, out});
        QCOMPARE(r.code, code);
        QVERIFY(!r.err.isEmpty());
        if (!message.isEmpty()) {
            // Only a message with a place marker goes through arg(), which prints a warning of its
            // own when it finds none.
            const QString line = message.contains(u"%1"_s) ? message.arg(work.filePath(u"missing.bmp"_s)) : message;
            QVERIFY2(r.Says(line), r.err.constData());
        }
        QVERIFY(!QFileInfo::exists(out)); // nothing written
    }

    // The JSON file is read as a JSON document reads: a key given twice counts with its last
    // value, keys come in any order, and a byte order mark and escapes are understood.
    void buildReadsJsonAsADocumentReads()
    {
        const QString json = Path(u"twice.json"_s);
        // Written with ' for ", which the file holds.
        QByteArray text = "\xEF\xBB\xBF {'BackBitmap': 'missing.bmp',"
                          " 'Holders': [{'Cards': [{'Name': 'first'}], 'Name': 'gone'}, {'Name': 'gone too'}],"
                          " 'Holders': [{'Cards': [{'Name': 'dropped'}], 'Name': 'k\\u0041\\n',"
                          " 'Cards': [{'Name': 'x\\'y', 'Serious': -1e0, 'Serious': 7, 'Msg': '\\u3042\\/'}, {}]}],"
                          " 'BackBitmap': null} ";
        // The replacement also takes the quote after the backslash: 'x\'y' becomes "x\"y" in the
        // file and so the name x"y.
        WriteFile(json, text.replace('\'', '"'));
        const QString out = Path(u"twice.kar"_s);
        const Result r = Run({u"build"_s, json, out});
        QVERIFY2(r.code == 0, r.err.constData());
        TCardManager set;
        QVERIFY(set.LoadFromFile(out));
        // The first BackBitmap names a file that does not exist. The build succeeds because that
        // value is replaced by the later null before a picture is looked for.
        QVERIFY(set.BackBitmap.Empty());
        // The later Holders array replaces the earlier one as a whole, and in its kind the later
        // Cards array does the same: one kind with two cards remains, and nothing is merged.
        QCOMPARE(set.Count(), 1);
        QCOMPARE(set.Items(0)->Name, AnsiString("kA\n"));
        QCOMPARE(set.Items(0)->Count(), 2);
        const TCard &card = *set.Items(0)->Items(0);
        QCOMPARE(card.Name, AnsiString("x\"y"));
        QCOMPARE(card.Serious, 7);
        QCOMPARE(card.Msg, ToAnsi(u"あ/"_s));
    }

    void buildReportsFilesItCannotOpen()
    {
        const QString json = Path(u"ok.json"_s);
        WriteFile(json, "{}");
        const QString missing = Path(u"missing.json"_s);
        const Result noJson = Run({u"build"_s, missing, Path(u"x.kar"_s)});
        QCOMPARE(noJson.code, 2);
        QVERIFY(noJson.Says(u"ファイルがオープンできませんでした。"_s));
        // The folder for the result is not made when missing, unlike the folders that dump
        // --pictures and render write to.
        const Result noFolder = Run({u"build"_s, json, Path(u"no/such/folder.kar"_s)});
        QCOMPARE(noFolder.code, 2);
        QVERIFY(noFolder.Says(u"ファイルがオープンできませんでした。"_s));
        // A pipe at the output is not replaced by a file.
        const QString pipe = Path(u"pipe.kar"_s);
        QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0666), 0);
        // A plain open of a pipe for writing waits for a reader, and there is none here, so the
        // tool has to refuse the pipe without such an open or this run would hang.
        const Result toPipe = Run({u"build"_s, json, pipe});
        QCOMPARE(toPipe.code, 2);
        QVERIFY(toPipe.Says(u"ファイルがオープンできませんでした。"_s));
        QVERIFY(!QFileInfo(pipe).isFile() && QFileInfo(pipe).exists());
    }

    // A write past the file size limit is a write error like any other: reported, status 1,
    // no file left. The editor ignores the signal such a write raises in the same way, so a
    // save it cannot finish shows its error instead of ending the program.
    void fileSizeLimitIsAWriteError()
    {
        QTemporaryDir work;
        // Well above the 65,536 bytes that LimitFileSize() allows, so the limit is met in the
        // middle of the write.
        const TBitmap big = TBitmap::FromImage(Gradient(400, 300)); // 360 KB
        WriteFile(work.filePath(u"big.bmp"_s), big.ToBytes());
        const QString json = work.filePath(u"big.json"_s);
        WriteFile(json, R"({"BackBitmap": "big.bmp"})");
        const QString out = work.filePath(u"big.kar"_s);
        const Result r = Run({u"build"_s, json, out}, {}, LimitFileSize);
        // A process ended by the signal would give neither this status nor the message below.
        QCOMPARE(r.code, 1);
        QVERIFY2(r.Says(u"ストリームへの書き込みエラー"_s), r.err.constData());
        QVERIFY(!QFileInfo::exists(out));
    }
    void editorIgnoresTheFileSizeSignal()
    {
        QProcess editor;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The editor needs a platform to start on; this one works without a display.
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        editor.setProcessEnvironment(environment);
        // The editor starts with the signal at its default, so an ignored signal found below is
        // the editor's own doing and not inherited from the test.
        editor.setChildProcessModifier([] { std::signal(SIGXFSZ, SIG_DFL); });
        editor.start(QString::fromUtf8(KARTELO_EDITOR), QStringList{});
        QVERIFY(editor.waitForStarted());
        // In the signal masks of /proc signal n is bit n - 1. Where SIGXFSZ is 25, that is bit 24,
        // or 1000000 in hex.
        const quint64 bit = quint64(1) << (SIGXFSZ - 1);
        bool ignored = false;
        // waitForStarted() returns once the program is running, which may be before it has set up
        // its signals. So the state is polled, up to 400 times 50 ms or about 20 seconds, and the
        // loop ends early when the editor exits.
        for (int i = 0; i < 400 && !ignored && editor.state() == QProcess::Running; ++i) {
            QFile status(u"/proc/%1/status"_s.arg(editor.processId()));
            // The file is opened anew in each round, as it shows the state at the time of reading.
            // The line wanted is "SigIgn:", 7 characters long, followed by the mask in hex.
            if (status.open(QIODevice::ReadOnly))
                for (const QByteArray &line : status.readAll().split('\n'))
                    if (line.startsWith("SigIgn:"))
                        ignored = (line.mid(7).trimmed().toULongLong(nullptr, 16) & bit) != 0;
            if (!ignored)
                QTest::qWait(50);
        }
        // The editor is ended before the check, because a failing QVERIFY returns at once and
        // would skip this.
        editor.kill();
        editor.waitForFinished();
        QVERIFY(ignored);
    }

    // Results that cannot be written are errors: a message, status 1, and no file left as
    // if it were done.
    void writeErrorsAreReported_data()
    {
        QTest::addColumn<QStringList>("args"); // %SET, %OUT: the set and a folder on a full disk
        QTest::addColumn<bool>("fullOutput");  // standard output goes to /dev/full
        const QString set = u"%SET"_s, out = u"%OUT"_s;
        QTest::newRow("check to a full standard output") << QStringList{u"check"_s, set} << true;
        QTest::newRow("dump to a full standard output") << QStringList{u"dump"_s, set} << true;
        QTest::newRow("help to a full standard output") << QStringList{u"--help"_s} << true;
        QTest::newRow("version to a full standard output") << QStringList{u"--version"_s} << true;
        QTest::newRow("dump pictures to a full disk") << QStringList{u"dump"_s, set, u"--pictures"_s, out} << false;
        QTest::newRow("dump output to a full disk")
            << QStringList{u"dump"_s, set, u"--output"_s, out + u"/x.json"_s} << false;
        QTest::newRow("render to a full disk") << QStringList{u"render"_s, set, out} << false;
        const QString csv = u"csv"_s, format = u"--format"_s;
        QTest::newRow("sheet dump to a full standard output") << QStringList{u"dump"_s, set, format, csv} << true;
        QTest::newRow("sheet dump pictures to a full disk")
            << QStringList{u"dump"_s, set, format, csv, u"--pictures"_s, out} << false;
        QTest::newRow("sheet dump output to a full disk")
            << QStringList{u"dump"_s, set, format, csv, u"--output"_s, out + u"/x.csv"_s} << false;
        QTest::newRow("deck sheets to a full disk") << QStringList{u"sheet"_s, set, out} << false;
        QTest::newRow("print to a full disk") << QStringList{u"print"_s, set, out + u"/x.pdf"_s} << false;
        QTest::newRow("tabletop to a full disk") << QStringList{u"tabletop"_s, set, out} << false;
        QTest::newRow("gallery to a full disk") << QStringList{u"gallery"_s, set, out} << false;
        // The second set differs from the one the test builds, so there are differences to print
        // and the full output is really written to.
        QTest::newRow("differences to a full standard output")
            << QStringList{u"diff"_s, set, DataPath(u"one-kind-one-card.kar"_s)} << true;
    }
    void writeErrorsAreReported()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, fullOutput);
        // Small pictures, which a buffered writer would hold until its file is closed.
        TCardManager set;
        const TBitmap small = TBitmap::FromImage(Gradient(4, 4));
        set.BackBitmap.Assign(&small);
        auto *kind = new TCardHolder(&set);
        for (int i = 0; i < 2; ++i)
            (new TCard(kind))->Bitmap.Assign(&small);
        QTemporaryDir work;
        const QString path = SaveSet(set, work.filePath(u"set.kar"_s));
        const QString out = work.filePath(u"full"_s);
        QVERIFY(QDir().mkdir(out));
        // The replacement works inside longer arguments too, so "%OUT/x.json" becomes a path in
        // the full folder.
        args.replaceInStrings(u"%SET"_s, path);
        args.replaceInStrings(u"%OUT"_s, out);

        // The mount is tried just for the rows that write files; for the others the test needs no
        // full disk.
        const bool mounted = !fullOutput && fulldisk::MountSmall(out);
        // Used as a scope guard: the deleter unmounts the folder on any return, including a failed
        // check, and does not run for a null pointer. It must be declared after work, since locals
        // are destroyed in reverse order and the folder has to be unmounted before the temporary
        // directory is removed.
        const std::unique_ptr<const QString, void (*)(const QString *)> unmount(
            mounted ? &out : nullptr, [](const QString *folder) { fulldisk::Unmount(*folder); });
        if (mounted)
            fulldisk::FillUp(out);
        else if (!fullOutput)
            qInfo("full disk: writes fail with ENOSPC (mounting not allowed)");
        // Listed after the disk was filled, so whatever the filling left there is in both lists
        // and does not count as a file of the tool.
        const QStringList before = QDir(out).entryList(QDir::Files | QDir::Hidden);
        // Runs in the child process before the tool starts. Either standard output is replaced by
        // /dev/full, or, when no small disk could be mounted, writes are made to fail in another
        // way; on a mounted full disk there is nothing to do.
        const Result r = Run(args, {}, [fullOutput, mounted] {
            if (fullOutput) {
                const int full = open("/dev/full", O_WRONLY);
                dup2(full, STDOUT_FILENO);
            } else if (!mounted && !fulldisk::FailWrites()) {
                // If the writes cannot be made to fail, the child ends with a status the test does
                // not accept, so the row fails instead of passing untested. _exit also leaves out
                // the exit handlers copied from the test program.
                _exit(90);
            }
        });
        const QStringList after = QDir(out).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(r.code, 1);
        QVERIFY(!r.err.isEmpty());
        // The last line of the error must begin with what could not be written: standard output,
        // or a path below the full folder.
        if (fullOutput)
            QVERIFY2(r.ErrorLines().last().startsWith(u"standard output: "_s), r.err.constData());
        else
            QVERIFY2(r.ErrorLines().last().startsWith(out + u'/'), r.err.constData());
        QCOMPARE(after, before);
    }

    void renderWritesEveryPreview()
    {
        TCardManager set;
        FillRich(set);
        const QString path = SaveSet(set, Path(u"render.kar"_s));
        const QString out = Path(u"previews/deeper"_s);
        // No display and no platform chosen: the tool picks the offscreen one itself.
        const Result r = Run({u"render"_s, path, out}, {u"QT_QPA_PLATFORM"_s, u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s});
        QCOMPARE(r.code, 0);
        // The file names count kind and card from 1, and the third kind, which has no cards, gives
        // no file.
        QCOMPARE(QDir(out).entryList(QDir::Files, QDir::Name), (QStringList{u"1-1.png"_s, u"1-2.png"_s, u"2-1.png"_s}));

        // The expected previews come from the set read back from the file, so both sides draw the
        // same stored data.
        TCardManager loaded;
        QVERIFY(loaded.LoadFromFile(path));
        const std::pair<const char16_t *, TCard *> cards[] = {{u"1-1.png", loaded.Items(0)->Items(0)},
                                                              {u"1-2.png", loaded.Items(0)->Items(1)},
                                                              {u"2-1.png", loaded.Items(1)->Items(0)}};
        for (const auto &[name, card] : cards) {
            QImage png(QDir(out).filePath(QString::fromUtf16(name)));
            QCOMPARE(png.size(), QSize(kCardWidth, kCardHeight));
            // Images of different formats do not compare equal in Qt, and the PNG reader chooses
            // its own, so the format is brought in line first.
            QCOMPARE(png.convertToFormat(QImage::Format_RGB32), card->RenderPreview().Image());
        }
    }

    // render lets each preview go once written, so its memory does not grow with the number
    // of cards: a set whose previews and decoded pictures together would take about 100 MB
    // renders under a data limit of 48 MB (it needs about a tenth of that).
    void renderDoesNotKeepThePreviews()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the sanitizer's shadow memory counts against a data limit");
#endif
        // A preview of 120 x 170 pixels at 4 bytes takes 81,600 bytes, so 600 of them take about
        // 49 MB and the decoded pictures as much again.
        constexpr int kCards = 600;
        TCardManager set;
        auto *kind = new TCardHolder(&set);
        const QByteArray file = bmpfixture::File(bmpfixture::FormNamed(u"rle4"_s), kCardWidth, kCardHeight);
        for (int i = 0; i < kCards; ++i) {
            // Reading the bytes anew in the loop, instead of assigning one bitmap to the 600
            // cards, keeps the cards from sharing one picture's data.
            const TBitmap picture = TBitmap::FromFileBytes(file); // a picture of its own
            (new TCard(kind))->Bitmap.Assign(&picture);
        }
        QTemporaryDir work;
        const QString path = SaveSet(set, work.filePath(u"many.kar"_s));
        const QString out = work.filePath(u"previews"_s);
        const Result r = Run({u"render"_s, path, out}, {}, [] {
            // Soft and hard limit are both 50,331,648 bytes, so the tool cannot raise its own
            // limit again.
            const rlimit limit{48 << 20, 48 << 20};
            setrlimit(RLIMIT_DATA, &limit);
        });
        QVERIFY2(r.code == 0, r.err.constData());
        QCOMPARE(QDir(out).entryList(QDir::Files).size(), kCards);
    }

    void renderReportsWhatStopsIt()
    {
        // A folder cannot be made below a regular file. This holds for root as well, which a
        // folder without write permission would not stop.
        const QString blocker = Path(u"a-file"_s);
        WriteFile(blocker, "x");
        TCardManager set;
        new TCard(new TCardHolder(&set));
        const QString path = SaveSet(set, Path(u"one.kar"_s));
        const Result r = Run({u"render"_s, path, blocker + u"/out"_s});
        QCOMPARE(r.code, 2);
        QVERIFY(!r.err.isEmpty());
        QCOMPARE(Run({u"render"_s, Path(u"missing.kar"_s), Path(u"x"_s)}).code, 2);
    }
};

// renderWritesEveryPreview() draws previews in this process too, so the test needs a graphical
// application object and not the guiless one.
QTEST_MAIN(TestCli)
#include "tst_cli.moc"
