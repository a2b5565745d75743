// kartelo-cli run as a separate program on card set files the library writes.
#include "bmpfixture.h"
#include "cardmanager.h"
#include "errors.h"
#include "stream.h"
#include "testutil.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>

using namespace kartelo;
using namespace testutil;

namespace {

struct Result
{
    int code = -1;
    QByteArray out;
    QByteArray err;
    // The lines of standard error (Qt may add warnings of its own around ours).
    QStringList ErrorLines() const { return QString::fromUtf8(err).split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
};

// Runs the tool; env lists changes to the environment ("NAME=value", or "NAME" to unset).
Result Run(const QStringList &args, const QStringList &env = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString &change : env) {
        const qsizetype eq = change.indexOf(QLatin1Char('='));
        if (eq < 0)
            environment.remove(change);
        else
            environment.insert(change.left(eq), change.mid(eq + 1));
    }
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(KARTELO_CLI), args);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        qFatal("kartelo-cli did not finish normally");
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

AnsiString Bytes(const QByteArray &bytes) { return AnsiString(bytes.constData(), size_t(bytes.size())); }

Bitmap Picture(const QString &form, int width, int height)
{
    return Bitmap::FromFileBytes(bmpfixture::File(bmpfixture::FormNamed(form), width, height));
}

// A set with something of everything the file holds: both set pictures, pictures of the
// three stored forms and top-down rows, texts that do and do not survive conversion,
// extreme values, attribute bytes other than 0 and 1, and a kind without cards.
void FillRich(TCardManager &set)
{
    const Bitmap back = Picture(QStringLiteral(u"rgb24"), 30, 20);
    const Bitmap mask = Picture(QStringLiteral(u"core1"), 17, 9);
    set.BackBitmap.Assign(&back);
    set.MaskBitmap.Assign(&mask);

    auto *people = new TCardHolder(&set);
    people->SetName(AnsiFromUtf8(u8"コテハン"));
    auto *first = new TCard(people);
    const Bitmap rows = Picture(QStringLiteral(u"rgb8"), 130, 180);
    first->Bitmap.Assign(&rows);
    first->SetAddRes(1);
    first->SetSerious(2);
    first->SetArashi(3);
    first->SetDqn(4);
    first->SetAori(5);
    first->SetMatari(6);
    first->SetSage(1);
    first->SetMsg(AnsiFromUtf8(u8"一行目\r\n二行目 \"引用\" \\"));
    auto *second = new TCard(people);
    second->SetName(Bytes(Hex("81")));             // a lone lead byte
    const Bitmap rle = Picture(QStringLiteral(u"rle4"), 41, 23);
    second->Bitmap.Assign(&rle);
    second->AddRes = -1;
    second->SetSerious(INT_MIN);
    second->SetArashi(INT_MAX);
    second->SetTrip(5);
    second->SetKotehan(255);

    auto *odd = new TCardHolder(&set);
    odd->SetName(Bytes(Hex("fffe41")));
    auto *third = new TCard(odd);
    const Bitmap topDown = Picture(QStringLiteral(u"bf16-565-topdown"), 9, 7);
    third->Bitmap.Assign(&topDown);
    third->SetMsg(AnsiString());
    new TCardHolder(&set); // no cards
}

QString SaveSet(const TCardManager &set, const QString &path)
{
    if (!set.SaveToFile(path))
        qFatal("cannot save %s", qPrintable(path));
    return path;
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
        QTest::newRow("help") << QStringList{QStringLiteral(u"--help")} << 0;
    }
    void usage()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        const Result r = Run(args);
        QCOMPARE(r.code, code);
        QVERIFY((code == 0 ? r.out : r.err).contains("usage: kartelo-cli check SET"));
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
