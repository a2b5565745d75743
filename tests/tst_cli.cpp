// kartelo-cli run as a separate program on card set files the library writes.
#include "clitest.h"
#include "fulldisk.h"

#include <QDir>
#include <QFileInfo>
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

using namespace kartelo;
using namespace testutil;
using namespace clitest;

namespace {

// Lowers the file size limit of a process about to start the tool, with the signal such a
// write raises at its default action (ending the process), as a shell leaves them.
void LimitFileSize()
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 64 * 1024;
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, SIG_DFL);
}

QJsonObject ParseObject(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        qFatal("not a JSON object: %s", qPrintable(error.errorString()));
    return doc.object();
}

QJsonObject CardAt(const QJsonObject &json, int kind, int card)
{
    return json[QStringLiteral(u"Holders")][kind][QStringLiteral(u"Cards")][card].toObject();
}

QJsonObject Describe(int width, int height, int bpp, const char16_t *form, qsizetype size)
{
    return QJsonObject{{QStringLiteral(u"width"), width},
                       {QStringLiteral(u"height"), height},
                       {QStringLiteral(u"bitsPerPixel"), bpp},
                       {QStringLiteral(u"form"), QString::fromUtf16(form)},
                       {QStringLiteral(u"size"), qint64(size)}};
}

QJsonObject Hexed(const char16_t *hex) { return QJsonObject{{QStringLiteral(u"hex"), QString::fromUtf16(hex)}}; }

} // namespace

class TestCli : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir dir_;
    QString Path(const QString &name) const { return dir_.filePath(name); }

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void usage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::newRow("nothing") << QStringList{} << 64;
        QTest::newRow("unknown verb") << QStringList{QStringLiteral(u"show"), QStringLiteral(u"x")} << 64;
        QTest::newRow("check without set") << QStringList{QStringLiteral(u"check")} << 64;
        QTest::newRow("check two sets") << QStringList{QStringLiteral(u"check"), QStringLiteral(u"a"), QStringLiteral(u"b")} << 64;
        QTest::newRow("dump --pictures without folder")
            << QStringList{QStringLiteral(u"dump"), QStringLiteral(u"a"), QStringLiteral(u"--pictures")} << 64;
        QTest::newRow("dump unknown option")
            << QStringList{QStringLiteral(u"dump"), QStringLiteral(u"a"), QStringLiteral(u"--all")} << 64;
        QTest::newRow("render without folder") << QStringList{QStringLiteral(u"render"), QStringLiteral(u"a")} << 64;
        QTest::newRow("dump --output without file")
            << QStringList{QStringLiteral(u"dump"), QStringLiteral(u"a"), QStringLiteral(u"--output")} << 64;
        QTest::newRow("help") << QStringList{QStringLiteral(u"--help")} << 0;
    }
    // A usage error prints the usage alone, even for a verb that draws: nothing of what Qt's
    // graphical side says when it starts (here: no runtime folder) comes before it.
    void usage()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        const Result r = Run(args, {QStringLiteral(u"XDG_RUNTIME_DIR")});
        QCOMPARE(r.code, code);
        QVERIFY((code == 0 ? r.out : r.err).startsWith("usage: kartelo-cli check SET\n"));
        if (code != 0) {
            QCOMPARE(r.out, QByteArray());
            for (const QString &line : r.ErrorLines())
                QVERIFY2(line.startsWith(QStringLiteral(u"usage: kartelo-cli "))
                             || line.startsWith(QStringLiteral(u"       kartelo-cli ")),
                         qPrintable(line));
        }
    }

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
        const QString none;
        QTest::newRow("empty set") << Hex("00") << 0 << QStringLiteral(u"0 kinds, 0 cards") << none;
        QTest::newRow("zero bytes") << QByteArray("") << 0 << QStringLiteral(u"0 kinds, 0 cards") << none;
        QTest::newRow("rich set") << richBytes << 0 << QStringLiteral(u"3 kinds, 3 cards") << none;
        QTest::newRow("picture without BM") << Hex("010201") + Text("x") + Hex("02") + QByteArray(20, 'x') << 1
                                            << none << QStringLiteral(u"ビットマップイメージが不正です");
        const qsizetype inHeader = richBytes.indexOf("BM", 10) + 20;
        QTest::newRow("cut in a picture header") << richBytes.left(inHeader) << 1 << none
                                                 << QStringLiteral(u"ストリームからの読み込みエラー");
    }
    void check()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, code);
        QFETCH(QString, out);
        QFETCH(QString, err);
        const QString path = Path(QStringLiteral(u"check.kar"));
        WriteFile(path, bytes);
        const Result r = Run({QStringLiteral(u"check"), path});
        QCOMPARE(r.code, code);
        QCOMPARE(QString::fromUtf8(r.out).trimmed(), out);
        if (!err.isEmpty())
            QVERIFY2(r.ErrorLines().contains(err), r.err.constData());
        else
            QCOMPARE(r.err, QByteArray());
    }

    void checkReportsAFileThatCannotBeOpened()
    {
        for (const QString &path : {Path(QStringLiteral(u"missing.kar")), dir_.path()}) {
            const Result r = Run({QStringLiteral(u"check"), path});
            QCOMPARE(r.code, 2);
            QCOMPARE(r.out, QByteArray());
            QVERIFY(r.ErrorLines().contains(QStringLiteral(u"ファイルがオープンできませんでした。")));
        }
    }

    // check and dump start with the core library alone: a platform that does not exist
    // would stop any program that starts the graphical side of Qt.
    void checkAndDumpNeedNoGraphics()
    {
        TCardManager set;
        FillRich(set);
        const QString path = SaveSet(set, Path(QStringLiteral(u"nographics.kar")));
        const QStringList env{QStringLiteral(u"QT_QPA_PLATFORM=no-such-platform")};
        QCOMPARE(Run({QStringLiteral(u"check"), path}, env).code, 0);
        QCOMPARE(Run({QStringLiteral(u"dump"), path}, env).code, 0);
    }

    void dumpDescribesTheSet()
    {
        TCardManager set;
        FillRich(set);
        const Result r = Run({QStringLiteral(u"dump"), SaveSet(set, Path(QStringLiteral(u"dump.kar")))});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.err, QByteArray());
        const QJsonObject json = ParseObject(r.out);

        QCOMPARE(json[QStringLiteral(u"BackBitmap")].toObject(),
                 Describe(30, 20, 24, u"uncompressed", set.BackBitmap.ToBytes().size()));
        QCOMPARE(json[QStringLiteral(u"MaskBitmap")].toObject(),
                 Describe(17, 9, 1, u"core", 14 + 12 + 6 + 4 * 9));
        const QJsonArray holders = json[QStringLiteral(u"Holders")].toArray();
        QCOMPARE(holders.size(), 3);
        QCOMPARE(holders[0][QStringLiteral(u"Name")].toString(), QStringLiteral(u"コテハン"));
        QCOMPARE(holders[1][QStringLiteral(u"Name")].toObject(),
                 Hexed(u"fffe41"));
        QCOMPARE(holders[2][QStringLiteral(u"Cards")].toArray(), QJsonArray());

        const QJsonObject first = CardAt(json, 0, 0);
        QCOMPARE(first, (QJsonObject{
            {QStringLiteral(u"Name"), QStringLiteral(u"新規カード")},
            {QStringLiteral(u"Bitmap"), Describe(130, 180, 8, u"uncompressed", 14 + 40 + 1024 + 132 * 180)},
            {QStringLiteral(u"AddRes"), 1}, {QStringLiteral(u"Serious"), 2}, {QStringLiteral(u"Arashi"), 3},
            {QStringLiteral(u"Dqn"), 4}, {QStringLiteral(u"Aori"), 5}, {QStringLiteral(u"Matari"), 6},
            {QStringLiteral(u"Sage"), 1}, {QStringLiteral(u"Trip"), 0}, {QStringLiteral(u"Kotehan"), 0},
            {QStringLiteral(u"Msg"), QStringLiteral(u"一行目\r\n二行目 \"引用\" \\")},
        }));
        const QJsonObject second = CardAt(json, 0, 1);
        QCOMPARE(second[QStringLiteral(u"Name")].toObject(), Hexed(u"81"));
        QCOMPARE(second[QStringLiteral(u"Bitmap")][QStringLiteral(u"form")].toString(), QStringLiteral(u"compressed"));
        QCOMPARE(second[QStringLiteral(u"AddRes")].toInt(), -1);
        QCOMPARE(second[QStringLiteral(u"Serious")].toInteger(), qint64(INT_MIN));
        QCOMPARE(second[QStringLiteral(u"Arashi")].toInteger(), qint64(INT_MAX));
        QCOMPARE(second[QStringLiteral(u"Trip")].toInt(), 5);
        QCOMPARE(second[QStringLiteral(u"Kotehan")].toInt(), 255);
        QCOMPARE(second[QStringLiteral(u"Msg")].toString(), QString());
        QCOMPARE(CardAt(json, 1, 0)[QStringLiteral(u"Bitmap")].toObject(),
                 Describe(9, 7, 16, u"uncompressed", 14 + 40 + 12 + 20 * 7));
    }

    void dumpWritesPicturesAsStored()
    {
        TCardManager set;
        FillRich(set);
        const QString path = SaveSet(set, Path(QStringLiteral(u"pictures.kar")));
        const QString folder = Path(QStringLiteral(u"pictures/new")); // made when missing
        const Result r = Run({QStringLiteral(u"dump"), path, QStringLiteral(u"--pictures"), folder});
        QCOMPARE(r.code, 0);
        const QJsonObject json = ParseObject(r.out);
        const std::pair<QJsonValue, const Bitmap *> pictures[] = {
            {json[QStringLiteral(u"BackBitmap")], &set.BackBitmap},
            {json[QStringLiteral(u"MaskBitmap")], &set.MaskBitmap},
            {CardAt(json, 0, 0)[QStringLiteral(u"Bitmap")], &set.Items(0)->Items(0)->Bitmap},
            {CardAt(json, 0, 1)[QStringLiteral(u"Bitmap")], &set.Items(0)->Items(1)->Bitmap},
            {CardAt(json, 1, 0)[QStringLiteral(u"Bitmap")], &set.Items(1)->Items(0)->Bitmap},
        };
        const QStringList names{QStringLiteral(u"back"), QStringLiteral(u"mask"), QStringLiteral(u"1-1"),
                                QStringLiteral(u"1-2"), QStringLiteral(u"2-1")};
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(pictures[i].first.toString(), folder + QLatin1Char('/') + names[i] + QStringLiteral(u".bmp"));
            QCOMPARE(ReadFile(pictures[i].first.toString()), pictures[i].second->ToBytes());
        }
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 5);
    }

    void dumpOfAnEmptyPictureIsNull()
    {
        TCardManager set;
        new TCard(new TCardHolder(&set));
        const QString path = SaveSet(set, Path(QStringLiteral(u"nopictures.kar")));
        for (const QStringList &extra : {QStringList{}, QStringList{QStringLiteral(u"--pictures"), Path(QStringLiteral(u"none"))}}) {
            const Result r = Run(QStringList{QStringLiteral(u"dump"), path} + extra);
            QCOMPARE(r.code, 0);
            const QJsonObject json = ParseObject(r.out);
            QVERIFY(json[QStringLiteral(u"BackBitmap")].isNull());
            QVERIFY(json[QStringLiteral(u"MaskBitmap")].isNull());
            QVERIFY(CardAt(json, 0, 0)[QStringLiteral(u"Bitmap")].isNull());
        }
        QCOMPARE(QDir(Path(QStringLiteral(u"none"))).entryList(QDir::Files), QStringList());
    }

    void dumpStopsAtALoadError()
    {
        const QString path = Path(QStringLiteral(u"broken.kar"));
        WriteFile(path, Hex("010201") + Text("x") + Hex("02") + QByteArray(20, 'x'));
        const Result r = Run({QStringLiteral(u"dump"), path});
        QCOMPARE(r.code, 1);
        QCOMPARE(r.out, QByteArray());
        QVERIFY(r.ErrorLines().contains(QStringLiteral(u"ビットマップイメージが不正です")));
        QCOMPARE(Run({QStringLiteral(u"dump"), Path(QStringLiteral(u"missing.kar"))}).code, 2);
    }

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
        const QString original = SaveSet(set, work.filePath(QStringLiteral(u"original.kar")));

        // The JSON and its picture folder side by side, the folder named relatively; build
        // runs from elsewhere and finds the pictures beside the JSON.
        QVERIFY(QDir(work.path()).mkpath(QStringLiteral(u"dumped")));
        QProcess dump;
        dump.setWorkingDirectory(work.filePath(QStringLiteral(u"dumped")));
        dump.start(QStringLiteral(KARTELO_CLI),
                   {QStringLiteral(u"dump"), original, QStringLiteral(u"--pictures"), QStringLiteral(u"pics")});
        QVERIFY(dump.waitForFinished(60000));
        QCOMPARE(dump.exitCode(), 0);
        const QString json = work.filePath(QStringLiteral(u"dumped/set.json"));
        WriteFile(json, dump.readAllStandardOutput());

        const QString rebuilt = work.filePath(QStringLiteral(u"rebuilt.kar"));
        const Result r = Run({QStringLiteral(u"build"), json, rebuilt});
        QVERIFY2(r.code == 0, r.err.constData());
        QCOMPARE(ReadFile(rebuilt), ReadFile(original));
    }

    // The JSON names the pictures so that build finds them wherever the JSON is written:
    // relative to the folder of --output's file (so the two can move together), by absolute
    // paths on standard output.
    void dumpAndBuildAgreeFromAnyFolder_data()
    {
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
        const QString original = SaveSet(set, work.filePath(QStringLiteral(u"original.kar")));
        QVERIFY(QDir(work.path()).mkpath(QStringLiteral(u"tree/sub")));
        QProcess dump;
        dump.setWorkingDirectory(work.filePath(QStringLiteral(u"tree")));
        QStringList args{QStringLiteral(u"dump"), original, QStringLiteral(u"--pictures"), QStringLiteral(u"pics")};
        if (toFile)
            args << QStringLiteral(u"--output") << QStringLiteral(u"sub/x.json");
        dump.start(QStringLiteral(KARTELO_CLI), args);
        QVERIFY(dump.waitForFinished(60000));
        QCOMPARE(dump.exitCode(), 0);
        QString json = work.filePath(QStringLiteral(u"tree/sub/x.json"));
        if (toFile) {
            QCOMPARE(dump.readAllStandardOutput(), QByteArray());
            QCOMPARE(ParseObject(ReadFile(json))[QStringLiteral(u"BackBitmap")].toString(),
                     QStringLiteral(u"../pics/back.bmp"));
        } else {
            WriteFile(json, dump.readAllStandardOutput());
        }
        if (moved) {
            QVERIFY(QDir(work.path()).rename(QStringLiteral(u"tree"), QStringLiteral(u"elsewhere")));
            json = work.filePath(QStringLiteral(u"elsewhere/sub/x.json"));
        }
        const QString rebuilt = work.filePath(QStringLiteral(u"rebuilt.kar"));
        const Result r = Run({QStringLiteral(u"build"), json, rebuilt});
        QVERIFY2(r.code == 0, r.err.constData());
        QCOMPARE(ReadFile(rebuilt), ReadFile(original));
    }

    void buildFillsMissingKeysWithDefaults()
    {
        const QString json = Path(QStringLiteral(u"defaults.json"));
        const QString out = Path(QStringLiteral(u"defaults.kar"));
        WriteFile(json, R"({"Holders": [{"Cards": [{}]}]})");
        QCOMPARE(Run({QStringLiteral(u"build"), json, out}).code, 0);
        TCardManager fresh;
        new TCard(new TCardHolder(&fresh));
        TMemoryStream s;
        fresh.SaveToStream(s);
        QCOMPARE(s.Bytes().size(), 74);
        QCOMPARE(ReadFile(out), s.Bytes());

        WriteFile(json, "{}");
        QCOMPARE(Run({QStringLiteral(u"build"), json, out}).code, 0);
        QCOMPARE(ReadFile(out), Hex("00"));
    }

    void buildTakesValuesAndPicturesAsGiven()
    {
        const QString folder = Path(QStringLiteral(u"given"));
        QVERIFY(QDir().mkpath(folder + QStringLiteral(u"/sub")));
        const QByteArray bmp = bmpfixture::File(bmpfixture::FormNamed(QStringLiteral(u"rle8")), 33, 21);
        WriteFile(folder + QStringLiteral(u"/sub/P.BMP"), bmp);
        // An icon is read and checked, and gives an empty picture.
        WriteFile(folder + QStringLiteral(u"/icon.ico"), Hex("000001000000"));
        const QString json = folder + QStringLiteral(u"/set.json");
        WriteFile(json, QStringLiteral(uR"({"BackBitmap": "sub/P.BMP", "MaskBitmap": "%1",
            "Holders": [{"Name": {"hex": "8140"}, "Cards": [{"Name": "ＡＢ", "Bitmap": "icon.ico",
            "AddRes": -3, "Matari": 2147483647, "Aori": -2147483648, "Kotehan": 200, "Msg": "a\r\nb"}]}]})")
                            .arg(folder + QStringLiteral(u"/sub/P.BMP"))
                            .toUtf8());
        const QString out = Path(QStringLiteral(u"given.kar"));
        const Result r = Run({QStringLiteral(u"build"), json, out});
        QVERIFY2(r.code == 0, r.err.constData());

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
        QCOMPARE(card.Kotehan, uint8_t(200));
        QCOMPARE(card.Sage, uint8_t(0));
        QCOMPARE(card.Msg, AnsiString("a\r\nb"));
    }

    void buildReportsWhatStopsIt_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message"); // a whole line of standard error; empty: any
        const QString any;
        QTest::newRow("unknown extension") << QByteArray(R"({"BackBitmap": "picture.jpg"})") << 1
                                           << QStringLiteral(u"拡張子 .jpg の画像形式は処理できません");
        QTest::newRow("broken bitmap") << QByteArray(R"({"Holders": [{"Cards": [{"Bitmap": "broken.bmp"}]}]})")
                                       << 1 << QStringLiteral(u"ビットマップイメージが不正です");
        QTest::newRow("broken icon") << QByteArray(R"({"MaskBitmap": "broken.ico"})") << 1
                                     << QStringLiteral(u"アイコンイメージが不正です");
        QTest::newRow("missing picture") << QByteArray(R"({"BackBitmap": "missing.bmp"})") << 1
                                         << QStringLiteral(u"ファイル %1 は開けません");
        QTest::newRow("not JSON") << QByteArray("{\"Holders\": [") << 1 << any;
        QTest::newRow("not an object") << QByteArray("[]") << 1 << any;
        QTest::newRow("unknown key") << QByteArray(R"({"Holders": [{"Cards": [{"Addres": 1}]}]})") << 1
                                     << QStringLiteral(u"Holders[0].Cards[0].Addres: unknown key");
        QTest::newRow("fraction")
            << QByteArray(R"({"Holders": [{"Cards": [{}, {"Dqn": 1.5}]}]})") << 1
            << QStringLiteral(u"Holders[0].Cards[1].Dqn: a signed 32-bit integer is expected");
        QTest::newRow("beyond 32 bits")
            << QByteArray(R"({"Holders": [{"Cards": [{"AddRes": 2147483648}]}]})") << 1
            << QStringLiteral(u"Holders[0].Cards[0].AddRes: a signed 32-bit integer is expected");
        QTest::newRow("attribute 256")
            << QByteArray(R"({"Holders": [{"Cards": [{"Sage": 256}]}]})") << 1
            << QStringLiteral(u"Holders[0].Cards[0].Sage: an attribute byte from 0 to 255 is expected");
        QTest::newRow("attribute true") << QByteArray(R"({"Holders": [{"Cards": [{"Trip": true}]}]})") << 1 << any;
        QTest::newRow("text outside code page 932")
            << QByteArray(R"({"Holders": [{"Name": "\ud83d\ude00"}]})") << 1 << any;
        QTest::newRow("odd hex") << QByteArray(R"({"Holders": [{"Name": {"hex": "814"}}]})") << 1 << any;
        QTest::newRow("hex with another key")
            << QByteArray(R"({"Holders": [{"Name": {"hex": "81", "x": 1}}]})") << 1 << any;
        QTest::newRow("picture by its description")
            << QByteArray(R"({"BackBitmap": {"width": 1, "height": 1, "bitsPerPixel": 24, "form": "uncompressed", "size": 58}})")
            << 1 << any;
        QTest::newRow("Holders not an array") << QByteArray(R"({"Holders": {}})") << 1 << any;
    }
    void buildReportsWhatStopsIt()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, code);
        QFETCH(QString, message);
        QTemporaryDir work;
        WriteFile(work.filePath(QStringLiteral(u"picture.jpg")), "\xFF\xD8\xFF");
        WriteFile(work.filePath(QStringLiteral(u"broken.bmp")), "BA" + QByteArray(60, '\0'));
        WriteFile(work.filePath(QStringLiteral(u"broken.ico")), Hex("000002000000"));
        const QString path = work.filePath(QStringLiteral(u"set.json"));
        WriteFile(path, json);
        const QString out = work.filePath(QStringLiteral(u"out.kar"));
        const Result r = Run({QStringLiteral(u"build"), path, out});
        QCOMPARE(r.code, code);
        QVERIFY(!r.err.isEmpty());
        if (!message.isEmpty()) {
            const QString line = message.contains(QStringLiteral(u"%1"))
                ? message.arg(work.filePath(QStringLiteral(u"missing.bmp")))
                : message;
            QVERIFY2(r.ErrorLines().contains(line), r.err.constData());
        }
        QVERIFY(!QFileInfo::exists(out)); // nothing written
    }

    void buildReportsFilesItCannotOpen()
    {
        const QString json = Path(QStringLiteral(u"ok.json"));
        WriteFile(json, "{}");
        const QString missing = Path(QStringLiteral(u"missing.json"));
        const Result noJson = Run({QStringLiteral(u"build"), missing, Path(QStringLiteral(u"x.kar"))});
        QCOMPARE(noJson.code, 2);
        QVERIFY(noJson.ErrorLines().contains(QStringLiteral(u"ファイル %1 は開けません").arg(missing)));
        const Result noFolder = Run({QStringLiteral(u"build"), json, Path(QStringLiteral(u"no/such/folder.kar"))});
        QCOMPARE(noFolder.code, 2);
        QVERIFY(noFolder.ErrorLines().contains(QStringLiteral(u"ファイルがオープンできませんでした。")));
        // A pipe at the output is not replaced by a file.
        const QString pipe = Path(QStringLiteral(u"pipe.kar"));
        QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0666), 0);
        const Result toPipe = Run({QStringLiteral(u"build"), json, pipe});
        QCOMPARE(toPipe.code, 2);
        QVERIFY(toPipe.ErrorLines().contains(QStringLiteral(u"ファイルがオープンできませんでした。")));
        QVERIFY(!QFileInfo(pipe).isFile() && QFileInfo(pipe).exists());
    }

    // A write past the file size limit is a write error like any other: reported, status 1,
    // no file left. The editor ignores the signal such a write raises in the same way, so a
    // save it cannot finish shows its error instead of ending the program.
    void fileSizeLimitIsAWriteError()
    {
        QTemporaryDir work;
        const Bitmap big = Bitmap::FromImage(Gradient(400, 300)); // 360 KB
        WriteFile(work.filePath(QStringLiteral(u"big.bmp")), big.ToBytes());
        const QString json = work.filePath(QStringLiteral(u"big.json"));
        WriteFile(json, R"({"BackBitmap": "big.bmp"})");
        const QString out = work.filePath(QStringLiteral(u"big.kar"));
        const Result r = Run({QStringLiteral(u"build"), json, out}, {}, LimitFileSize);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.ErrorLines().contains(QStringLiteral(u"ストリームへの書き込みエラー")), r.err.constData());
        QVERIFY(!QFileInfo::exists(out));
    }
    void editorIgnoresTheFileSizeSignal()
    {
        QProcess editor;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral(u"QT_QPA_PLATFORM"), QStringLiteral(u"offscreen"));
        editor.setProcessEnvironment(environment);
        editor.setChildProcessModifier([] { std::signal(SIGXFSZ, SIG_DFL); });
        editor.start(QStringLiteral(KARTELO_EDITOR), QStringList{});
        QVERIFY(editor.waitForStarted());
        const quint64 bit = quint64(1) << (SIGXFSZ - 1);
        bool ignored = false;
        for (int i = 0; i < 400 && !ignored && editor.state() == QProcess::Running; ++i) {
            QFile status(QStringLiteral(u"/proc/%1/status").arg(editor.processId()));
            if (status.open(QIODevice::ReadOnly))
                for (const QByteArray &line : status.readAll().split('\n'))
                    if (line.startsWith("SigIgn:"))
                        ignored = (line.mid(7).trimmed().toULongLong(nullptr, 16) & bit) != 0;
            if (!ignored)
                QTest::qWait(50);
        }
        editor.kill();
        editor.waitForFinished();
        QVERIFY(ignored);
    }

    // Results that cannot be written are errors: a message, status 1, and no file left as
    // if it were done.
    void writeErrorsAreReported_data()
    {
        QTest::addColumn<QStringList>("args"); // %SET, %OUT: the set and a folder on a full disk
        QTest::addColumn<bool>("fullOutput"); // standard output goes to /dev/full
        const QString set = QStringLiteral(u"%SET"), out = QStringLiteral(u"%OUT");
        QTest::newRow("check to a full standard output") << QStringList{QStringLiteral(u"check"), set} << true;
        QTest::newRow("dump to a full standard output") << QStringList{QStringLiteral(u"dump"), set} << true;
        QTest::newRow("help to a full standard output") << QStringList{QStringLiteral(u"--help")} << true;
        QTest::newRow("dump pictures to a full disk")
            << QStringList{QStringLiteral(u"dump"), set, QStringLiteral(u"--pictures"), out} << false;
        QTest::newRow("dump output to a full disk")
            << QStringList{QStringLiteral(u"dump"), set, QStringLiteral(u"--output"), out + QStringLiteral(u"/x.json")}
            << false;
        QTest::newRow("render to a full disk") << QStringList{QStringLiteral(u"render"), set, out} << false;
        const QString csv = QStringLiteral(u"csv"), format = QStringLiteral(u"--format");
        QTest::newRow("sheet dump to a full standard output")
            << QStringList{QStringLiteral(u"dump"), set, format, csv} << true;
        QTest::newRow("sheet dump pictures to a full disk")
            << QStringList{QStringLiteral(u"dump"), set, format, csv, QStringLiteral(u"--pictures"), out} << false;
        QTest::newRow("sheet dump output to a full disk")
            << QStringList{QStringLiteral(u"dump"), set, format, csv, QStringLiteral(u"--output"), out + QStringLiteral(u"/x.csv")}
            << false;
        QTest::newRow("deck sheets to a full disk") << QStringList{QStringLiteral(u"sheet"), set, out} << false;
        QTest::newRow("print to a full disk")
            << QStringList{QStringLiteral(u"print"), set, out + QStringLiteral(u"/x.pdf")} << false;
        QTest::newRow("differences to a full standard output")
            << QStringList{QStringLiteral(u"diff"), set, DataPath(QStringLiteral(u"one-kind-one-card.kar"))} << true;
    }
    void writeErrorsAreReported()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, fullOutput);
        // Small pictures, which a buffered writer would hold until its file is closed.
        TCardManager set;
        const Bitmap small = Bitmap::FromImage(Gradient(4, 4));
        set.BackBitmap.Assign(&small);
        auto *kind = new TCardHolder(&set);
        for (int i = 0; i < 2; ++i)
            (new TCard(kind))->Bitmap.Assign(&small);
        QTemporaryDir work;
        const QString path = SaveSet(set, work.filePath(QStringLiteral(u"set.kar")));
        const QString out = work.filePath(QStringLiteral(u"full"));
        QVERIFY(QDir().mkdir(out));
        args.replaceInStrings(QStringLiteral(u"%SET"), path);
        args.replaceInStrings(QStringLiteral(u"%OUT"), out);

        const bool mounted = !fullOutput && fulldisk::MountSmall(out);
        const std::unique_ptr<const QString, void (*)(const QString *)> unmount(
            mounted ? &out : nullptr, [](const QString *folder) { fulldisk::Unmount(*folder); });
        if (mounted)
            fulldisk::FillUp(out);
        else if (!fullOutput)
            qInfo("full disk: writes fail with ENOSPC (mounting not allowed)");
        const QStringList before = QDir(out).entryList(QDir::Files | QDir::Hidden);
        const Result r = Run(args, {}, [fullOutput, mounted] {
            if (fullOutput) {
                const int full = open("/dev/full", O_WRONLY);
                dup2(full, STDOUT_FILENO);
            } else if (!mounted && !fulldisk::FailWrites()) {
                _exit(90);
            }
        });
        const QStringList after = QDir(out).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(r.code, 1);
        QVERIFY(!r.err.isEmpty());
        if (fullOutput)
            QVERIFY2(r.ErrorLines().last().startsWith(QStringLiteral(u"standard output: ")), r.err.constData());
        else
            QVERIFY2(r.ErrorLines().last().startsWith(out + QLatin1Char('/')), r.err.constData());
        QCOMPARE(after, before);
    }

    void renderWritesEveryPreview()
    {
        TCardManager set;
        FillRich(set);
        const QString path = SaveSet(set, Path(QStringLiteral(u"render.kar")));
        const QString out = Path(QStringLiteral(u"previews/deeper"));
        // No display and no platform chosen: the tool picks the offscreen one itself.
        const Result r = Run({QStringLiteral(u"render"), path, out},
                             {QStringLiteral(u"QT_QPA_PLATFORM"), QStringLiteral(u"DISPLAY"),
                              QStringLiteral(u"WAYLAND_DISPLAY")});
        QCOMPARE(r.code, 0);
        QCOMPARE(QDir(out).entryList(QDir::Files, QDir::Name),
                 (QStringList{QStringLiteral(u"1-1.png"), QStringLiteral(u"1-2.png"), QStringLiteral(u"2-1.png")}));

        TCardManager loaded;
        QVERIFY(loaded.LoadFromFile(path));
        const std::pair<const char16_t *, TCard *> cards[] = {{u"1-1.png", loaded.Items(0)->Items(0)},
                                                              {u"1-2.png", loaded.Items(0)->Items(1)},
                                                              {u"2-1.png", loaded.Items(1)->Items(0)}};
        for (const auto &[name, card] : cards) {
            QImage png(QDir(out).filePath(QString::fromUtf16(name)));
            QCOMPARE(png.size(), QSize(kCardWidth, kCardHeight));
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
        constexpr int kCards = 600;
        TCardManager set;
        auto *kind = new TCardHolder(&set);
        const QByteArray file = bmpfixture::File(bmpfixture::FormNamed(QStringLiteral(u"rle4")), kCardWidth, kCardHeight);
        for (int i = 0; i < kCards; ++i) {
            const Bitmap picture = Bitmap::FromFileBytes(file); // a picture of its own
            (new TCard(kind))->Bitmap.Assign(&picture);
        }
        QTemporaryDir work;
        const QString path = SaveSet(set, work.filePath(QStringLiteral(u"many.kar")));
        const QString out = work.filePath(QStringLiteral(u"previews"));
        const Result r = Run({QStringLiteral(u"render"), path, out}, {}, [] {
            const rlimit limit{48 << 20, 48 << 20};
            setrlimit(RLIMIT_DATA, &limit);
        });
        QVERIFY2(r.code == 0, r.err.constData());
        QCOMPARE(QDir(out).entryList(QDir::Files).size(), kCards);
    }

    void renderReportsWhatStopsIt()
    {
        const QString blocker = Path(QStringLiteral(u"a-file"));
        WriteFile(blocker, "x");
        TCardManager set;
        new TCard(new TCardHolder(&set));
        const QString path = SaveSet(set, Path(QStringLiteral(u"one.kar")));
        const Result r = Run({QStringLiteral(u"render"), path, blocker + QStringLiteral(u"/out")});
        QCOMPARE(r.code, 1);
        QVERIFY(!r.err.isEmpty());
        QCOMPARE(Run({QStringLiteral(u"render"), Path(QStringLiteral(u"missing.kar")), Path(QStringLiteral(u"x"))}).code, 2);
    }
};

QTEST_MAIN(TestCli)
#include "tst_cli.moc"
