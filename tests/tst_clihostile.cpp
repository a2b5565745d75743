// kartelo-cli given what a careless or hostile hand gives it: file names that are not UTF-8,
// control characters in the names and cells its messages quote, and huge texts and pictures,
// under a limit of its address space.
#include "clitest.h"
#include "picturebombs.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

using namespace kartelo;
using namespace testutil;
using namespace clitest;

namespace {

// Runs the tool in the folder with arguments given as bytes, as a shell passes them; with a
// limit, its address space is capped as `prlimit --as` caps it.
Result RunBytes(const QString &folder, const QList<QByteArray> &args, qint64 addressSpace = 0)
{
    QList<QByteArray> argv{Program().toUtf8()};
    argv += args;
    std::vector<char *> raw;
    for (QByteArray &arg : argv)
        raw.push_back(arg.data());
    raw.push_back(nullptr);
    const QByteArray where = QFile::encodeName(folder);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    process.setProcessEnvironment(environment);
    // Started with the bytes themselves: QProcess would pass its arguments as UTF-8.
    process.setChildProcessModifier([&] {
        if (addressSpace > 0) {
            const rlimit limit{rlim_t(addressSpace), rlim_t(addressSpace)};
            setrlimit(RLIMIT_AS, &limit);
        }
        if (::chdir(where.constData()) == 0)
            ::execv(raw[0], raw.data());
        ::_exit(127);
    });
    process.start(Program(), {});
    if (!process.waitForFinished(300000))
        qFatal("kartelo-cli did not finish");
    const int code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return {code, process.readAllStandardOutput(), process.readAllStandardError()};
}

QByteArray FileBytes(const QString &folder, const QByteArray &name)
{
    QFile file;
    const int handle = ::open((QFile::encodeName(folder) + '/' + name).constData(), O_RDONLY | O_CLOEXEC);
    if (handle < 0 || !file.open(handle, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return QByteArray("(none)");
    return file.readAll();
}

bool Exists(const QString &folder, const QByteArray &name)
{
    return ::access((QFile::encodeName(folder) + '/' + name).constData(), F_OK) == 0;
}

// A set of one kind whose name is `length` bytes of zeros, with `mark` at `at` when given,
// written sparse: the zeros cost no disk.
void WriteKindNamed(const QString &path, qint64 length, qint64 at = -1, char mark = 'x')
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    const auto n = uint32_t(length);
    const char head[] = {1, 1, char(n), char(n >> 8), char(n >> 16), char(n >> 24)};
    file.write(head, sizeof head);
    if (at >= 0) {
        file.seek(sizeof head + at);
        file.write(&mark, 1);
    }
    file.seek(sizeof head + length);
    file.write(QByteArray(2, '\0')); // the kind's end, the set's end
}

// A run-length (8 bits) picture of the size, white, with a red run of `run` pixels from x in
// the row `row` counted from the bottom; the rows below are skipped by delta escapes, so that the
// file stays a few bytes whatever its size.
QByteArray RunLengthPicture(int width, int height, int row, int x, int run)
{
    QByteArray data;
    for (int at = 0; at < row;) {
        const int step = std::min(255, row - at);
        data += QByteArray::fromRawData("\0\2", 2) + char(0) + char(step);
        at += step;
    }
    data += QByteArray::fromRawData("\0\2", 2) + char(x) + char(0);
    data += char(run) + QByteArray(1, '\1') + QByteArray::fromRawData("\0\1", 2);
    const auto u32 = [](uint32_t v) {
        const char bytes[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
        return QByteArray(bytes, 4);
    };
    const auto u16 = [](uint16_t v) {
        const char bytes[2] = {char(v), char(v >> 8)};
        return QByteArray(bytes, 2);
    };
    const QByteArray palette = u32(0xFFFFFF) + u32(0xFF0000);
    const uint32_t offset = 14 + 40 + uint32_t(palette.size());
    return "BM" + u32(offset + uint32_t(data.size())) + u32(0) + u32(offset) + u32(40) + u32(uint32_t(width))
        + u32(uint32_t(height)) + u16(1) + u16(8) + u32(1) + u32(uint32_t(data.size())) + u32(0) + u32(0) + u32(2)
        + u32(0) + palette + data;
}

// A set holding only the picture as its back.
QByteArray SetWithBack(const QByteArray &picture) { return '\2' + picture + '\0'; }

// The address space the tool may take: what it needs to start, and a small multiple of what
// it reads.
qint64 LimitFor(qint64 inputBytes, int times = 2) { return (qint64(128) << 20) + times * inputBytes; }

} // namespace

class TestCliHostile : public QObject
{
    Q_OBJECT
private:
    ByteNamedDir dir_;

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    // Every verb reaches files and folders by the bytes of their names, never by the name that
    // Qt's UTF-8 would make of them (a U+FFFD in place of each foreign byte, which names another
    // file: the decoy below).
    void fileNamesAreTheirBytes_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("UTF-8") << QByteArray("\xe3\x82\xab\xe3\x83\xbc\xe3\x83\x89"); // カード
        QTest::newRow("Shift-JIS") << QByteArray("\x83\x4a\x81\x5b\x83\x68");         // カード
        QTest::newRow("Latin-1") << QByteArray("caf\xe9");
        QTest::newRow("invalid byte") << QByteArray("bad\xff");
        QTest::newRow("control character") << QByteArray("esc\x1b[2J");
    }
    void fileNamesAreTheirBytes()
    {
        QFETCH(QByteArray, name);
        ByteNamedDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.path();
        // The decoy: what the name reads as once decoded by Qt and encoded again.
        const QByteArray decoy = QFile::encodeName(QFile::decodeName(name));
        if (decoy != name) {
            TCardManager other;
            new TCardHolder(&other);
            new TCardHolder(&other);
            for (const char *suffix : {".kar", ".json", ".csv", ".pdf", "2.kar"})
                clitest::SaveSet(other, folder + u'/' + QFile::decodeName(decoy + suffix));
        }
        WriteFile(folder + u"/in.json"_s, R"({"Holders": [{"Name": "k", "Cards": [{"Name": "c"}]}]})");
        TCardManager rich;
        FillRich(rich);
        clitest::SaveSet(rich, folder + u"/rich.kar"_s);

        const QByteArray set = name + ".kar";
        const auto ok = [&](const QList<QByteArray> &args, int code = 0) {
            const Result r = RunBytes(folder, args);
            if (r.code != code)
                qWarning("%s: %d, %s", args.join(' ').constData(), r.code, r.err.constData());
            return r.code == code;
        };
        QVERIFY(ok({"build", "in.json", set}));
        QVERIFY(Exists(folder, set));
        const Result check = RunBytes(folder, {"check", set});
        QCOMPARE(check.code, 0);
        QCOMPARE(check.out, QByteArray("1 kinds, 1 cards\n"));

        // A rich set through a dump with pictures into folders of that name, and back.
        QVERIFY(ok({"build", "in.json", set}));
        QVERIFY(ok({"dump", "rich.kar", "--pictures", name + "-pictures", "--output", name + ".json"}));
        QVERIFY(ok({"build", name + ".json", name + "2.kar"}));
        QCOMPARE(FileBytes(folder, name + "2.kar"), FileBytes(folder, "rich.kar"));
        QVERIFY(ok({"dump", "rich.kar", "--format", "csv", "--pictures", name + "-sheet", "--output", name + ".csv"}));
        QVERIFY(ok({"build", name + ".csv", name + "3.kar", "--back", name + "-sheet/back.bmp", "--mask",
                    name + "-sheet/mask.bmp"}));
        QCOMPARE(FileBytes(folder, name + "3.kar"), FileBytes(folder, "rich.kar"));
        QVERIFY(ok({"diff", name + "2.kar", name + "3.kar"}));
        QVERIFY(ok({"diff", set, name + "2.kar"}, 3));
        QVERIFY(ok({"render", set, name + "-render"}));
        QVERIFY(Exists(folder, name + "-render/1-1.png"));
        QVERIFY(ok({"sheet", set, name + "-sheets"}));
        QVERIFY(Exists(folder, name + "-sheets/sheet-1.png"));
        QVERIFY(ok({"print", set, name + ".pdf"}));
        QVERIFY(FileBytes(folder, name + ".pdf").startsWith("%PDF"));

        // The decoys are as they were, and nothing was made under their names.
        if (decoy != name) {
            for (const char *suffix : {".kar", ".json", ".csv", ".pdf", "2.kar"}) {
                TCardManager read;
                QVERIFY(read.LoadFromFile(folder + u'/' + QFile::decodeName(decoy + suffix)));
                QCOMPARE(read.Count(), 2);
            }
            QVERIFY(!Exists(folder, decoy + "-render"));
        }
        // A name that is not there is reported as one, whatever file its decoding names.
        const Result missing = RunBytes(folder, {"check", name + "-missing.kar"});
        QCOMPARE(missing.code, 2);
    }

    // Long texts are reported by their lengths and where they first differ, with the text
    // around that place: the whole texts are never converted or printed.
    void diffOfLongTexts()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the sanitizer's shadow memory counts against an address space limit");
#endif
        const QString folder = dir_.path();
        const qint64 length = qint64(20) << 20;
        WriteKindNamed(folder + u"/long-a.kar"_s, length);
        WriteKindNamed(folder + u"/long-b.kar"_s, length, length / 2);
        WriteKindNamed(folder + u"/long-c.kar"_s, length + 1);
        const Result changed = RunBytes(folder, {"diff", "long-a.kar", "long-b.kar"}, LimitFor(2 * length));
        QCOMPARE(changed.code, 3);
        const QStringList lines = QString::fromUtf8(changed.out).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].startsWith(u"kind 1 \"\\x00"_s) && lines[0].endsWith(u"\"... (20971520 bytes)"_s),
                 qPrintable(lines[0]));
        QVERIFY2(
            lines[1].startsWith(u"  Name: 20971520 bytes -> 20971520 bytes, first difference at byte 10485761: "_s),
            qPrintable(lines[1]));
        QVERIFY2(lines[1].contains(u"\\x00x\\x00"_s), qPrintable(lines[1])); // the byte that differs, in its place
        QVERIFY(lines[1].size() < 1000);

        const Result longer = RunBytes(folder, {"diff", "long-a.kar", "long-c.kar"}, LimitFor(2 * length));
        QCOMPARE(longer.code, 3);
        QVERIFY2(longer.out.contains("Name: 20971520 bytes -> 20971521 bytes, first difference at byte 20971521: "),
                 longer.out.left(1000).constData());
        QCOMPARE(RunBytes(folder, {"diff", "long-a.kar", "long-a.kar"}, LimitFor(2 * length)).code, 0);
    }

    // Run-length pictures of any size are compared by their bytes, and when those differ, row
    // by row in one walk of each: a few bytes may stand for 16,000 x 16,000 pixels.
    void diffOfRunLengthPictures_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<QByteArray>("report");
        const QByteArray low = RunLengthPicture(16000, 16000, 5, 10, 50);
        QTest::newRow("runs in other rows")
            << low << RunLengthPicture(16000, 16000, 6000, 10, 50) << QByteArray("(100 of 256000000 pixels differ)");
        QTest::newRow("runs overlapping")
            << low << RunLengthPicture(16000, 16000, 5, 30, 50) << QByteArray("(40 of 256000000 pixels differ)");
        QTest::newRow("top row") << low << RunLengthPicture(16000, 16000, 15999, 0, 1)
                                 << QByteArray("(51 of 256000000 pixels differ)");
        QTest::newRow("the same bytes") << low << low << QByteArray();
    }
    void diffOfRunLengthPictures()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the sanitizer's shadow memory counts against an address space limit");
#endif
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(QByteArray, report);
        const QString folder = dir_.path();
        WriteFile(folder + u"/rle-a.kar"_s, SetWithBack(a));
        WriteFile(folder + u"/rle-b.kar"_s, SetWithBack(b));
        const Result r = RunBytes(folder, {"diff", "rle-a.kar", "rle-b.kar"}, LimitFor(0));
        QCOMPARE(r.code, report.isEmpty() ? 0 : 3);
        QVERIFY2(r.out.endsWith(report + (report.isEmpty() ? "" : "\n")), r.out.constData());
    }

    // A picture file's header is checked before the file is read whole: a huge file that is no
    // picture is refused at once, whatever its size, and of an enhanced metafile only what its
    // header declares is read.
    void buildChecksAPictureHeaderFirst_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("message"); // empty: the picture is read
        const QByteArray zeros(128, '\0');
        QTest::newRow("bitmap of zeros") << u"huge.bmp"_s << zeros << QByteArray("ビットマップイメージが不正です");
        QByteArray tooWide = RunLengthPicture(16, 16, 0, 0, 1);
        tooWide.replace(18, 4, QByteArray("\xff\xff\xff\x7f", 4));
        QTest::newRow("a header no picture can have")
            << u"huge.bmp"_s << tooWide << QByteArray("ビットマップイメージが不正です");
        QTest::newRow("icon of zeros") << u"huge.ico"_s << zeros << QByteArray("アイコンイメージが不正です");
        QTest::newRow("cursor") << u"huge.ico"_s << Hex("000002000100") + zeros
                                << QByteArray("アイコンイメージが不正です");
        QTest::newRow("metafile of zeros") << u"huge.wmf"_s << zeros << QByteArray("メタファイルが不正です");
        QTest::newRow("enhanced metafile of zeros") << u"huge.emf"_s << zeros << QByteArray("メタファイルが不正です");
        // An enhanced metafile's header: type 1, 88 bytes, " EMF" at 40, the declared length at 48.
        const auto enhanced = [&zeros](uint32_t declared) {
            QByteArray head = zeros;
            head[0] = 1;
            head[4] = 88;
            head.replace(40, 4, " EMF");
            for (int i = 0; i < 4; ++i)
                head[48 + i] = char(declared >> (8 * i));
            return head;
        };
        QTest::newRow("enhanced metafile longer than its file")
            << u"huge.emf"_s << enhanced(0xFFFFFFFF) << QByteArray("ストリームからの読み込みエラー");
        QTest::newRow("enhanced metafile at the start of a huge file")
            << u"huge.emf"_s << enhanced(128) << QByteArray();
    }
    void buildChecksAPictureHeaderFirst()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the sanitizer's shadow memory counts against an address space limit");
#endif
        QFETCH(QString, name);
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, message);
        const QString folder = dir_.path();
        {
            QFile huge(folder + u'/' + name);
            QVERIFY(huge.open(QIODevice::WriteOnly | QIODevice::Truncate));
            huge.write(head);
            QVERIFY(huge.resize(qint64(2) << 30)); // sparse: no disk
        }
        WriteFile(folder + u"/huge.json"_s, u"{\"BackBitmap\": \"%1\"}"_s.arg(name).toUtf8());
        WriteFile(folder + u"/huge.csv"_s, "Kind\r\nk\r\n");
        for (const QList<QByteArray> &args :
             {QList<QByteArray>{"build", "huge.json", "out.kar"},
              QList<QByteArray>{"build", "huge.csv", "out.kar", "--back", name.toUtf8()}}) {
            const Result r = RunBytes(folder, args, LimitFor(0));
            QCOMPARE(r.code, message.isEmpty() ? 0 : 1);
            QVERIFY2(r.err.contains(message), r.err.constData());
        }
        QVERIFY(QFile::remove(folder + u'/' + name));
    }

    // Pictures of a few hundred bytes declaring thousands of pixels a side: build refuses each
    // that can make no bitmap, and takes a bitmap as the bytes it has, within the address space
    // the tool needs to start.
    void buildTakesPictureBombs_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("message"); // empty: the picture is taken
        const QByteArray refused = "ビットマップイメージが不正です";
        QTest::newRow("webp") << u"bomb.webp"_s << picturebombs::Webp() << refused;
        QTest::newRow("jpeg") << u"bomb.jpg"_s << picturebombs::Jpeg() << refused;
        QTest::newRow("png") << u"bomb.png"_s << picturebombs::Png() << refused;
        QTest::newRow("gif") << u"bomb.gif"_s << picturebombs::Gif() << refused;
        QTest::newRow("bmp") << u"bomb.bmp"_s << picturebombs::Bmp() << QByteArray();
        QTest::newRow("rle") << u"rle.bmp"_s << picturebombs::Rle() << QByteArray();
    }
    void buildTakesPictureBombs()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the sanitizer's shadow memory counts against an address space limit");
#endif
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, message);
        const QString folder = dir_.path();
        WriteFile(folder + u'/' + name, bytes);
        WriteFile(folder + u"/bomb.json"_s, u"{\"BackBitmap\": \"%1\"}"_s.arg(name).toUtf8());
        const Result r = RunBytes(folder, {"build", "bomb.json", "bomb.kar"}, LimitFor(0));
        QCOMPARE(r.code, message.isEmpty() ? 0 : 1);
        QVERIFY2(r.err.contains(message), r.err.constData());
        QVERIFY(QFile::remove(folder + u'/' + name));
    }

    // A sheet's records are taken one at a time, and empty cells padding a row out cost nothing:
    // build's memory stays within a small multiple of the sheet.
    void buildOfLargeSheets_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("padding");
        QTest::newRow("many cards") << 300000 << 0;
        QTest::newRow("16,384 columns") << 2000 << 16384;
    }
    void buildOfLargeSheets()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the sanitizer's shadow memory counts against an address space limit");
#endif
        QFETCH(int, rows);
        QFETCH(int, padding);
        const QString folder = dir_.path();
        const QByteArray pad(padding, ',');
        QByteArray sheet = "Kind,Name,AddRes,Serious,Arashi,Dqn,Aori,Matari,Sage,Trip,Kotehan,Msg" + pad + "\r\n";
        for (int i = 0; i < rows; ++i)
            sheet += "kind " + QByteArray::number(i % 7) + ",card " + QByteArray::number(i)
                + ",1,2,3,4,5,6,0,1,0,a message" + pad + "\r\n";
        WriteFile(folder + u"/large.csv"_s, sheet);
        const Result r = RunBytes(folder, {"build", "large.csv", "large.kar"}, LimitFor(sheet.size(), 4));
        QVERIFY2(r.code == 0, r.err.constData());
        const Result check = RunBytes(folder, {"check", "large.kar"});
        QCOMPARE(check.out, "7 kinds, %1 cards\n"_ba.replace("%1", QByteArray::number(rows)));
    }

    // build holds the set it makes and little else: neither the sheet nor the JSON file is held
    // whole, as bytes, as text or as a parsed document, beside it.
    void buildHoldsLittleBeyondTheSet_data()
    {
        QTest::addColumn<QString>("input");
        QTest::newRow("sheet") << u"many.csv"_s;
        QTest::newRow("JSON") << u"many.json"_s;
    }
    void buildHoldsLittleBeyondTheSet()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the sanitizer's shadow memory counts against an address space limit");
#endif
        QFETCH(QString, input);
        const QString folder = dir_.path();
        constexpr int kCards = 100000;
        const QByteArray message(600, 'm');
        TCardManager expected;
        QByteArray sheet = "Kind,Name,AddRes,Msg\r\n", json = "{\"Holders\": [";
        for (int k = 0; k < 7; ++k) {
            auto *holder = new TCardHolder(&expected);
            holder->Name = "kind " + std::to_string(k);
            json += QByteArray(k ? "," : "") + "{\"Name\": \"kind " + QByteArray::number(k) + "\", \"Cards\": [";
            for (int i = k; i < kCards; i += 7) {
                auto *card = new TCard(holder);
                card->Name = "card " + std::to_string(i);
                card->AddRes = i;
                card->Msg = message.toStdString();
                sheet += "kind " + QByteArray::number(k) + ",card " + QByteArray::number(i) + ','
                    + QByteArray::number(i) + ',' + message + "\r\n";
                json += QByteArray(i > k ? "," : "") + "{\"Name\": \"card " + QByteArray::number(i)
                    + "\", \"AddRes\": " + QByteArray::number(i) + ", \"Msg\": \"" + message + "\"}";
            }
            json += "]}";
        }
        json += "]}";
        const QString expectedPath = folder + u"/many-expected.kar"_s;
        clitest::SaveSet(expected, expectedPath);
        const QByteArray expectedBytes = ReadFile(expectedPath);
        QVERIFY(QFile::remove(expectedPath));
        WriteFile(folder + u'/' + input, input.endsWith(u".csv"_s) ? sheet : json);
        sheet.clear();
        json.clear();

        const Result r = RunBytes(folder, {"build", input.toUtf8(), "many.kar"}, LimitFor(expectedBytes.size(), 2));
        QVERIFY2(r.code == 0, r.err.constData());
        QVERIFY(ReadFile(folder + u"/many.kar"_s) == expectedBytes);
        QVERIFY(QFile::remove(folder + u"/many.kar"_s));
        QVERIFY(QFile::remove(folder + u'/' + input));
    }

    // No message copies a control character of a name, a cell, a key or a path to the
    // terminal: each is written \xNN, and foreign bytes of a name likewise.
    void messagesEscapeControlCharacters_data()
    {
        QTest::addColumn<QList<QByteArray>>("args");
        QTest::addColumn<QByteArray>("shown");
        QTest::newRow("JSON key") << QList<QByteArray>{"build", "key.json", "out.kar"}
                                  << QByteArray(R"(Holders[0].N\x1b[2Jame: unknown key)");
        QTest::newRow("picture path") << QList<QByteArray>{"build", "picture.json", "out.kar"}
                                      << QByteArray(R"(p\x1b[2J.bmp)");
        QTest::newRow("picture extension")
            << QList<QByteArray>{"build", "extension.json", "out.kar"} << QByteArray(R"(.x\x1b]0;t\x07)");
        QTest::newRow("header cell") << QList<QByteArray>{"build", "header.csv", "out.kar"}
                                     << QByteArray(R"(column A (K\x1b[2Jind): unknown column)");
        QTest::newRow("input name") << QList<QByteArray>{"build", "in\x1b[2J\xff.json", "out.kar"}
                                    << QByteArray(R"(in\x1b[2J\xff.json)");
        QTest::newRow("output name") << QList<QByteArray>{"dump", "one.kar", "--output", "no/\x1b[2J.json"}
                                     << QByteArray(R"(no/\x1b[2J.json)");
        QTest::newRow("option path") << QList<QByteArray>{"build", "sheet.csv", "out.kar", "--back", "\x1b[2J.bmp"}
                                     << QByteArray(R"(--back \x1b[2J.bmp)");
        QTest::newRow("line break") << QList<QByteArray>{"build", "line\nbreak.json", "out.kar"}
                                    << QByteArray(R"(line\nbreak.json)");
    }
    void messagesEscapeControlCharacters()
    {
        QFETCH(QList<QByteArray>, args);
        QFETCH(QByteArray, shown);
        const QString folder = dir_.path();
        WriteFile(folder + u"/key.json"_s, "{\"Holders\": [{\"N\\u001b[2Jame\": \"k\"}]}");
        WriteFile(folder + u"/picture.json"_s, "{\"BackBitmap\": \"p\\u001b[2J.bmp\"}");
        WriteFile(folder + u"/extension.json"_s, "{\"BackBitmap\": \"p.x\\u001b]0;t\\u0007\"}");
        WriteFile(folder + u"/header.csv"_s, "K\x1b[2Jind\r\nk\r\n");
        WriteFile(folder + u"/sheet.csv"_s, "Kind\r\nk\r\n");
        TCardManager one;
        new TCardHolder(&one);
        clitest::SaveSet(one, folder + u"/one.kar"_s);

        const Result r = RunBytes(folder, args);
        QVERIFY(r.code != 0);
        QVERIFY2(r.err.contains(shown), r.err.constData());
        for (const char c : r.err)
            QVERIFY2(uchar(c) >= 0x20 || c == '\n' || c == '\t', r.err.toHex().constData());
        QVERIFY(!r.err.contains("\xef\xbf\xbd"));
    }
};

QTEST_MAIN(TestCliHostile)
#include "tst_clihostile.moc"
