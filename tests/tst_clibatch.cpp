// The batch verbs of kartelo-cli run as a separate program: the sheet round trip (also through
// Python's csv module), deck sheets and the differences of two sets.
#include "clitest.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <csignal>

#include <sys/resource.h>

using namespace Qt::Literals::StringLiterals;

using namespace kartelo;
using namespace testutil;
using namespace clitest;

namespace {

// Takes plain char16_t literals, so a table row can list a whole command line without a suffix on
// each word.
QStringList Args(std::initializer_list<const char16_t *> args)
{
    QStringList list;
    for (const char16_t *arg : args)
        list.append(QString::fromUtf16(arg));
    return list;
}

// Runs the tool in a working folder.
Result RunIn(const QString &folder, const QStringList &args)
{
    // A non-zero exit code is an ordinary result, returned for the caller to judge. Only a crash,
    // a failed start or a run of more than two minutes ends the whole test program through qFatal.
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(Program(), args);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        qFatal("kartelo-cli did not finish normally");
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// Looks for python3 on the PATH. A missing interpreter aborts the test program instead of skipping
// the tests that need it, so such a gap can't pass unnoticed.
QString Python()
{
    const QString python = QStandardPaths::findExecutable(u"python3"_s);
    if (python.isEmpty())
        qFatal("python3 is needed (scripts/setup installs it)");
    return python;
}

// Kinds sharing a name, with and without cards, and names that read like the sheet's marks.
void FillSharedNames(TCardManager &set)
{
    // Kinds are addressed below by the order they are created in, so adding one in the middle
    // shifts Items(4), Items(5) and Items(6). Kinds 0 to 2 keep the default name, and of these
    // only kind 1 has no card.
    new TCard(new TCardHolder(&set));
    new TCardHolder(&set);
    new TCard(new TCardHolder(&set));
    (new TCardHolder(&set))->SetName(AnsiString());
    (new TCardHolder(&set))->SetName(AnsiString());
    // Items(4) is the second of the two kinds with an empty name. The first stays without cards,
    // so a sheet that merged neighbours of the same name would lose a kind here.
    new TCard(set.Items(4));
    (new TCard(new TCardHolder(&set)))->SetName("{hex:41}");
    // This kind really is called "x {#2}" and its card "{hex:41}". If build took such text for
    // marks of its own, the names would come back changed and the byte comparison would fail. The
    // kind named plain "x" follows, to stand beside the one that looks like its second namesake.
    set.Items(5)->SetName("x {#2}");
    (new TCardHolder(&set))->SetName("x");
    new TCard(set.Items(6));
}

// A card of a kind: `kind` and `card` count from 0.
const TCard &CardOf(const TCardManager &set, int kind, int card) { return *set.Items(kind)->Items(card); }

// A set of n cards in two kinds, each card with values of its own so that previews differ.
void FillNumbered(TCardManager &set, int kinds, int perKind)
{
    // Card 2 of kind 1 gets AddRes 102, so the numbers stay unique up to 100 cards a kind. The
    // width also grows with the card, from 60 pixels in steps of 10. qRgb keeps the low eight bits
    // of each part, so the green part wraps from card 13 on, where 260 becomes 4.
    for (int k = 0; k < kinds; ++k) {
        auto *holder = new TCardHolder(&set);
        for (int c = 0; c < perKind; ++c) {
            auto *card = new TCard(holder);
            card->SetAddRes(k * 100 + c);
            QImage image(60 + 10 * c, 80, QImage::Format_RGB32);
            image.fill(qRgb(40 * k, 20 * c, 200));
            const TBitmap picture = TBitmap::FromImage(image);
            card->Bitmap.Assign(&picture);
        }
    }
}

// The deep copy made by copy() keeps the result independent of the image data that RenderPreview
// handed out.
QImage Preview(TCard &card) { return card.RenderPreview().Image().copy(); }

// QRect's bottom() and right() are the last row and column inside the rectangle, hence the <= in
// both loops: QRect(0, 100, 120, 70) covers rows 100 to 169. qRgb gives full alpha, so a
// transparent pixel doesn't count as white. The rectangle must lie inside the image, and an empty
// one yields true.
bool AllWhite(const QImage &image, const QRect &rect)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return false;
    return true;
}

// One change each, made to the second of two rich sets.
enum class Change {
    None,
    AddRes,
    Msg,
    Attribute,
    KindName,
    HexName,
    Pixels,
    // Sends the picture through ToImage and FromImage without touching a pixel. Its storage goes
    // from 8 to 24 bits a pixel, which diff must report while saying that the pixels are the same.
    SamePixelsStoredOtherwise,
    PictureSize,
    // This change and the two after it are each used twice: as they are, and with the two files
    // swapped, which turns "added" into "removed" and the reverse.
    BackRemoved,
    CardAdded,
    KindAdded
};

} // namespace

// Qt Test calls a slot once for each row added by the slot of the same name ending in _data, and a
// slot without one just once. Most tests build a set in memory, save it with SaveSet, start the
// tool through Run or RunIn, and then judge the exit code, the two outputs and the files left on
// disk.
class TestCliBatch : public Fixture
{
    Q_OBJECT
private slots:
    void helpNamesEveryVerb()
    {
        const Result r = Run({u"--help"_s});
        QCOMPARE(r.code, 0);
        // The texts must appear in the help word for word, and the one that is missing becomes the
        // failure message. A change to a verb's usage line needs the same change here.
        for (const char *verb :
             {"check SET", "dump SET --format csv", "build SHEET.csv OUT", "render SET", "sheet SET OUTDIR",
              "print SET OUT.pdf", "thumbnail SET OUT.png", "diff A B", "3 diff found differences"})
            QVERIFY2(r.out.contains(verb), verb);
    }

    // build of a sheet dumped with its pictures gives back the same bytes, in both encodings.
    // (Dumped to standard output, the pictures are named by absolute paths: see below.)
    void sheetRoundTrip_data()
    {
        QTest::addColumn<int>("kind"); // a SetKind, or -1 for kinds that share names
        QTest::addColumn<QString>("encoding");
        // Each of the seven sets is tried in both encodings, which makes 14 rows. The suffix keeps
        // their names distinct.
        for (const QString &encoding : {u"utf-8"_s, u"cp932"_s}) {
            const QByteArray suffix = ", " + encoding.toLatin1();
            QTest::newRow("empty set" + suffix) << int(SetKind::Empty) << encoding;
            QTest::newRow("one kind, one card" + suffix) << int(SetKind::OneKindOneCard) << encoding;
            QTest::newRow("rich" + suffix) << int(SetKind::Rich) << encoding;
            QTest::newRow("every picture form" + suffix) << int(SetKind::EveryForm) << encoding;
            QTest::newRow("bmpsuite" + suffix) << int(SetKind::Bmpsuite) << encoding;
            QTest::newRow("cut and saved" + suffix) << int(SetKind::CutAndSaved) << encoding;
            QTest::newRow("kinds sharing names" + suffix) << -1 << encoding;
        }
    }
    void sheetRoundTrip()
    {
        // Saves a set, dumps it to a sheet with pictures, builds a second set from those files and
        // compares the two set files byte for byte, so even a difference that loads the same is
        // caught.
        QFETCH(int, kind);
        QFETCH(QString, encoding);
        if (kind == int(SetKind::Bmpsuite))
            KARTELO_NEEDS_BMPSUITE();
        TCardManager set;
        if (kind < 0)
            FillSharedNames(set);
        else
            Fill(set, SetKind(kind));
        QTemporaryDir work;
        const QString original = SaveSet(set, work.filePath(u"original.kar"_s));
        // The sheet written into a folder of its own, the pictures into another, both named
        // relatively; build runs from elsewhere and finds the pictures from the sheet.
        QVERIFY(QDir(work.path()).mkpath(u"dumped"_s));
        const QString csv = work.filePath(u"dumped/set.csv"_s);
        // The relative names are resolved against the working folder, so the sheet lands in
        // dumped/ and the pictures in pics/ beside it. Seen from the sheet the pictures are one
        // folder up, so a sheet that named them relative to the working folder would not build.
        const Result dump = RunIn(work.path(),
                                  {u"dump"_s, original, u"--format"_s, u"csv"_s, u"--encoding"_s, encoding,
                                   u"--pictures"_s, u"pics"_s, u"--output"_s, u"dumped/set.csv"_s});
        QVERIFY2(dump.code == 0, dump.err.constData());
        // With --output the sheet goes to the file alone, and standard output has to stay empty.
        QCOMPARE(dump.out, QByteArray());
        // One comparison covers both encodings: a UTF-8 sheet must begin with the byte order mark
        // and a cp932 sheet must not.
        QCOMPARE(ReadFile(csv).startsWith("\xEF\xBB\xBF"), encoding == u"utf-8"_s);

        QStringList build{u"build"_s, csv, work.filePath(u"rebuilt.kar"_s), u"--encoding"_s, encoding};
        // The sheet's rows carry only the pictures of cards. The back and mask pictures must be
        // handed over separately or the rebuilt file would lack them. A set without one has no
        // such picture to name, so the option is then left out.
        if (!set.BackBitmap.Empty())
            build << u"--back"_s << work.filePath(u"pics/back.bmp"_s);
        if (!set.MaskBitmap.Empty())
            build << u"--mask"_s << work.filePath(u"pics/mask.bmp"_s);
        const Result r = Run(build);
        QVERIFY2(r.code == 0, r.err.constData());
        QCOMPARE(ReadFile(work.filePath(u"rebuilt.kar"_s)), ReadFile(original));
    }

    // A sheet dumped to standard output, read and written again elsewhere by Python's csv
    // module with edits of its own, builds the set with those edits and everything else as it
    // was.
    void sheetEditedByPython_data()
    {
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("pythonEncoding");
        // Python's utf-8-sig drops the mark on reading and writes it again. With plain utf-8 the
        // mark would stick to the first column's name, and the row appended under 'Kind' would
        // make DictWriter raise an error.
        QTest::newRow("UTF-8 with a byte order mark") << u"utf-8"_s << u"utf-8-sig"_s;
        QTest::newRow("Shift-JIS") << u"cp932"_s << u"cp932"_s;
    }
    void sheetEditedByPython()
    {
        QFETCH(QString, encoding);
        QFETCH(QString, pythonEncoding);
        TCardManager set;
        FillRich(set);
        QTemporaryDir work;
        const QString original = SaveSet(set, work.filePath(u"original.kar"_s));
        // No --output here, so the sheet arrives on standard output and names its pictures by
        // absolute paths. That is what lets the edited copy be built from another folder.
        const Result dump = RunIn(
            work.path(),
            {u"dump"_s, original, u"--format"_s, u"csv"_s, u"--encoding"_s, encoding, u"--pictures"_s, u"pics"_s});
        QCOMPARE(dump.code, 0);
        const QString sheet = work.filePath(u"set.csv"_s);
        QVERIFY(QDir(work.path()).mkpath(u"moved"_s));
        const QString edited = work.filePath(u"moved/edited.csv"_s);
        WriteFile(sheet, dump.out);
        // The literal is raw, so \n reaches Python as an escape and puts a bare line feed into the
        // message. newline='' leaves line ends to the csv module. The appended row omits several
        // columns, which DictWriter fills with empty cells, and its True is written as the text
        // "True". It borrows the first card's picture path.
        const QString script = uR"(
import csv, sys
src, dst, enc = sys.argv[1:4]
with open(src, encoding=enc, newline='') as f:
    reader = csv.DictReader(f)
    fields, rows = reader.fieldnames, list(reader)
rows[0]['AddRes'] = '42'
rows[1]['Msg'] = 'one\ntwo, "three"'
rows[1]['Name'] = '名前'
rows.append({'Kind': 'パイソン', 'Name': 'py', 'AddRes': 7, 'Sage': True, 'Msg': 'a,b', 'Bitmap': rows[0]['Bitmap']})
with open(dst, 'w', encoding=enc, newline='') as f:
    writer = csv.DictWriter(f, fieldnames=fields)
    writer.writeheader()
    writer.writerows(rows)
)"_s;
        QProcess python;
        // With -c, sys.argv[0] is "-c" itself, so the three arguments after the script are what
        // sys.argv[1:4] picks up.
        python.start(Python(), {u"-c"_s, script, sheet, edited, pythonEncoding});
        QVERIFY(python.waitForFinished(60000));
        QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());

        const QString out = work.filePath(u"edited.kar"_s);
        const Result r = Run({u"build"_s, edited, out, u"--encoding"_s, encoding});
        QVERIFY2(r.code == 0, r.err.constData());
        TCardManager built;
        QVERIFY(built.LoadFromFile(out));
        QCOMPARE(built.Count(), 4); // the three kinds, then the new one
        QCOMPARE(built.Items(3)->Name, AnsiFromUtf8(u8"パイソン"));
        const TCard &added = CardOf(built, 3, 0);
        QCOMPARE(added.AddRes, 7);
        // The cell read "True", and build turns it into the byte 1.
        QCOMPARE(added.Sage, uint8_t(1));
        QCOMPARE(added.Msg, AnsiString("a,b"));
        QCOMPARE(added.Bitmap.ToBytes(), CardOf(set, 0, 0).Bitmap.ToBytes());
        QCOMPARE(CardOf(built, 0, 0).AddRes, 42);
        QCOMPARE(CardOf(built, 0, 1).Name, AnsiFromUtf8(u8"名前"));
        // Python wrote a bare line feed inside the quoted cell, and build stores it as CR LF, the
        // line break a message uses. The doubled quotes of the CSV form are single again.
        QCOMPARE(CardOf(built, 0, 1).Msg, AnsiString("one\r\ntwo, \"three\""));

        // Everything not edited is as it was.
        TCardManager expected;
        FillRich(expected);
        // CardOf hands out const references for reading. The cards themselves were created
        // non-const, so casting that away to edit them is well defined.
        auto *first = const_cast<TCard *>(&CardOf(expected, 0, 0));
        first->SetAddRes(42);
        auto *second = const_cast<TCard *>(&CardOf(expected, 0, 1));
        second->SetName(AnsiFromUtf8(u8"名前"));
        second->SetMsg("one\r\ntwo, \"three\"");
        auto *pythonKind = new TCardHolder(&expected);
        pythonKind->SetName(AnsiFromUtf8(u8"パイソン"));
        auto *copy = new TCard(pythonKind);
        copy->SetName("py");
        copy->SetAddRes(7);
        copy->SetSage(1);
        copy->SetMsg("a,b");
        // Matches the script's reuse of the first card's Bitmap cell: two cards with the same
        // picture, each saved with its own.
        copy->Bitmap.Assign(&first->Bitmap);
        expected.BackBitmap.Clear(); // the set's pictures come only through --back and --mask
        expected.MaskBitmap.Clear();
        const QString expectedPath = SaveSet(expected, work.filePath(u"expected.kar"_s));
        // Compares whole files, so a field that the trip through Python disturbed fails the test
        // even though no line above checks it. Cells left empty in the new row must therefore
        // equal the defaults of a new TCard.
        QCOMPARE(ReadFile(out), ReadFile(expectedPath));
    }

    // A sheet names pictures of today's formats as the editor loads them, and so do --back and
    // --mask: each becomes the uncompressed 24-bit bitmap of the pixels Qt's reader reads.
    void sheetTakesPngJpegGifAndWebp()
    {
        QTemporaryDir work;
        QVERIFY(Gradient(30, 20).save(work.filePath(u"a.png"_s), "PNG"));
        QVERIFY(Gradient(20, 30).save(work.filePath(u"b.jpeg"_s), "JPEG"));
        QVERIFY(Gradient(7, 5).save(work.filePath(u"back.webp"_s), "WEBP"));
        QVERIFY(QFile::copy(DataPath(u"picture/frames.gif"_s), work.filePath(u"mask.gif"_s)));
        const QString sheet = work.filePath(u"s.csv"_s);
        // Only three of the thirteen columns are present, so this also checks that a sheet may
        // leave columns out. Both rows name kind K and must end up as two cards of one kind, which
        // the lookups below rely on.
        WriteFile(sheet, "Kind,Name,Bitmap\r\nK,one,a.png\r\nK,two,b.jpeg\r\n");
        const QString out = work.filePath(u"out.kar"_s);
        // back.webp and mask.gif are named relative to the working folder, so the tool has to be
        // started in it. The options stand before the sheet and the output here, whereas the round
        // trip puts them after.
        const Result r =
            RunIn(work.path(), {u"build"_s, u"--back"_s, u"back.webp"_s, u"--mask"_s, u"mask.gif"_s, sheet, out});
        QVERIFY2(r.code == 0, r.err.constData());
        TCardManager set;
        QVERIFY(set.LoadFromFile(out));
        const std::pair<const TBitmap *, QString> pictures[] = {{&set.Items(0)->Items(0)->Bitmap, u"a.png"_s},
                                                                {&set.Items(0)->Items(1)->Bitmap, u"b.jpeg"_s},
                                                                {&set.BackBitmap, u"back.webp"_s},
                                                                {&set.MaskBitmap, u"mask.gif"_s}};
        for (const auto &[bitmap, name] : pictures) {
            QCOMPARE(bitmap->BitsPerPixel(), 24);
            // Both sides decode the same file, so the loss of JPEG compression itself doesn't
            // count. A difference of up to 1 is accepted.
            QVERIFY2(Difference(bitmap->ToImage(), ReferenceOverWhite(work.filePath(name))) <= 1, qPrintable(name));
        }
    }

    void sheetFaultsNameTheFileRowAndColumn_data()
    {
        QTest::addColumn<QByteArray>("sheet");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message"); // %1: the sheet's path
        // Positions in the messages follow a spreadsheet: the header is row 1 and columns are
        // letters. In the first case the x is the sixth cell of the second data row, hence row 3,
        // column F.
        const QByteArray header = "Kind,Name,AddRes,Serious,Arashi,Dqn,Aori,Matari,Sage,Trip,Kotehan,Msg,Bitmap\r\n";
        QTest::newRow("number")
            << header + "K,N,0,0,0,0,0,0,0,0,0,,\r\nK,N,0,0,0,x,0,0,0,0,0,,\r\n"
            << QStringList() << 1
            << u"%1: row 3, column F (Dqn): a whole number from -2147483648 to 2147483647 is expected"_s;
        // The picture's name is joined to the sheet's folder, and the message shows the joined
        // path. It also names the card and kind, as a row number alone says little to someone
        // looking at the set.
        QTest::newRow("missing picture, relative to the sheet")
            << header + "K,N,0,0,0,0,0,0,0,0,0,,no.bmp\r\n"
            << QStringList() << 1
            << u"%1: row 2, column M (Bitmap): ファイル %2/no.bmp は開けません (the picture of card \"N\" of kind \"K\")"_s;
        QTest::newRow("full-width digits")
            << header + u"K,N,0,０１２,0,0,0,0,0,0,0,,\r\n"_s.toUtf8() << QStringList() << 1
            << u"%1: row 2, column D (Serious): a whole number from -2147483648 to 2147483647 is expected; "
               u"０１２ holds full-width digits, which are no number: type them as 012"_s;
        // The message has two spaces before the 1: one follows the semicolon and the other belongs
        // to the quoted cell.
        QTest::newRow("spaces around a number")
            << header + "K,N,0,0,0,0,0,0, 1,0,0,,\r\n"
            << QStringList() << 1
            << u"%1: row 2, column I (Sage): an attribute byte from 0 to 255 (or TRUE, FALSE) is expected;  1 has "
               u"spaces around the number"_s;
        // Without a comma the whole header line is a single cell, so it is reported as an unknown
        // column A with the full text as its name. The hint about the separator is added to that.
        QTest::newRow("separated by semicolons")
            << QByteArray("Kind;Name;AddRes\r\nK;N;1\r\n") << QStringList() << 1
            << u"%1: row 1, column A (Kind;Name;AddRes): unknown column; the columns are Kind, Name, AddRes, Serious, "
               u"Arashi, Dqn, Aori, Matari, Sage, Trip, Kotehan, Msg, Bitmap; the sheet seems separated by semicolons: "
               u"save it as CSV with commas as the separator"_s;
        // The sheet holds a real tab, while the message shows it as a backslash and a t.
        QTest::newRow("separated by tabs")
            << QByteArray("Kind\tName\r\nK\tN\r\n") << QStringList() << 1
            << u"%1: row 1, column A (Kind\\tName): unknown column; the columns are Kind, Name, AddRes, Serious, "
               u"Arashi, Dqn, Aori, Matari, Sage, Trip, Kotehan, Msg, Bitmap; the sheet seems separated by tabs: "
               u"save it as CSV with commas as the separator"_s;
        // The byte 83 can't begin a UTF-8 character, so the cell is refused before its text is
        // known. The message gives the column by letter only.
        QTest::newRow("Shift-JIS without the option")
            << header + "K," + Hex("8341") + ",0,0,0,0,0,0,0,0,0,,\r\n"
            << QStringList() << 1
            << u"%1: row 2, column B: the bytes are not UTF-8; a sheet saved in Shift-JIS is read with --encoding cp932"_s;
        // A header without rows leaves nothing else that could fail. The message starts with the
        // option instead of the sheet's path and repeats the file name as it was typed.
        QTest::newRow("missing back picture") << header << QStringList{u"--back"_s, u"no-back.bmp"_s} << 1
                                              << u"--back no-back.bmp: ファイル no-back.bmp は開けません"_s;
    }
    void sheetFaultsNameTheFileRowAndColumn()
    {
        QFETCH(QByteArray, sheet);
        QFETCH(QStringList, options);
        QFETCH(int, code);
        QFETCH(QString, message);
        QTemporaryDir work;
        const QString path = work.filePath(u"s.csv"_s);
        WriteFile(path, sheet);
        const QString out = work.filePath(u"out.kar"_s);
        // Started in the sheet's folder so that the relative name in the --back case is looked up
        // there.
        const Result r = RunIn(work.path(), QStringList{u"build"_s} + options + QStringList{path, out});
        QCOMPARE(r.code, code);
        message.replace(u"%1"_s, path).replace(u"%2"_s, work.path());
        QVERIFY2(r.Says(message), r.err.constData());
        // A refused sheet must not leave an output file, not even an empty one.
        QVERIFY(!QFileInfo::exists(out));
    }

    void buildOfADumpWithoutPicturesNamesTheFirstPicture()
    {
        TCardManager set;
        FillRich(set);
        const QString path = SaveSet(set, Path(u"described.kar"_s));
        const Result dump = Run({u"dump"_s, path, u"--format"_s, u"csv"_s});
        QCOMPARE(dump.code, 0);
        // Without --pictures the cell describes the picture, in quotes because the text has
        // commas. The size checks out: 130 bytes a row are padded to 132, times 180 rows is 23760,
        // plus 14 + 40 bytes of headers and 1024 of palette makes 24838.
        QVERIFY(dump.out.contains(",\"{130x180, 8 bpp, uncompressed, 24838 bytes}\"\r\n"));
        const QString sheet = Path(u"described.csv"_s);
        WriteFile(sheet, dump.out);
        const Result r = Run({u"build"_s, sheet, Path(u"described-out.kar"_s)});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("row 2, column M (Bitmap): a picture given by its description"), r.err.constData());
        // A sheet that can't be opened gives exit code 2, one that was read but holds something
        // unusable gives 1.
        QCOMPARE(Run({u"build"_s, Path(u"none.csv"_s), Path(u"x.kar"_s)}).code, 2);
    }

    // Grids of 120 x 170 cells in set order or kind by kind, blank where no card is left, and
    // the back picture beside them.
    void sheets()
    {
        TCardManager set;
        FillNumbered(set, 1, 3);
        new TCardHolder(&set); // no cards: no sheet of its own
        auto *last = new TCardHolder(&set);
        // These two cards have no picture, and only their Matari value tells them apart.
        for (int c = 0; c < 2; ++c)
            (new TCard(last))->SetMatari(500 + c);
        // Wider than a card but not as tall, so the same picture tests both the cutting at 120
        // pixels and the white filling below row 100.
        const QImage backImage = Gradient(200, 100);
        const TBitmap back = TBitmap::FromImage(backImage);
        set.BackBitmap.Assign(&back);
        const QString path = SaveSet(set, Path(u"sheets.kar"_s));

        const QString out = Path(u"sheets/deeper"_s);
        // Five cards on a grid of 2 x 2 make one full sheet and one with a single card. The test
        // creates no output folder itself.
        Result r = Run({u"sheet"_s, path, out, u"--columns"_s, u"2"_s, u"--rows"_s, u"2"_s});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QByteArray("sheet-1.png: 4 cards\nsheet-2.png: 1 card\nback.png\n"));
        QVERIFY(!r.err.contains("sheet")); // no progress when standard error is no terminal
        const QImage first(QDir(out).filePath(u"sheet-1.png"_s));
        const QImage second(QDir(out).filePath(u"sheet-2.png"_s));
        // 2 x 120 by 2 x 170 pixels. The second sheet keeps the full size although it holds one
        // card.
        QCOMPARE(first.size(), QSize(240, 340));
        QCOMPARE(second.size(), QSize(240, 340));
        // The fourth card (the first of the last kind) in the second row's second cell, the
        // fifth alone on the next sheet, the rest of that sheet blank.
        QCOMPARE(first.copy(120, 170, 120, 170).convertToFormat(QImage::Format_RGB32), Preview(*last->Items(0)));
        // QImage treats images of different formats as unequal, and a PNG may load in another
        // format than the preview's, so each cell is converted to RGB32 before it is compared.
        QCOMPARE(first.copy(120, 0, 120, 170).convertToFormat(QImage::Format_RGB32), Preview(*set.Items(0)->Items(1)));
        QCOMPARE(second.copy(0, 0, 120, 170).convertToFormat(QImage::Format_RGB32), Preview(*last->Items(1)));
        QVERIFY(AllWhite(second, QRect(120, 0, 120, 340)));
        QVERIFY(AllWhite(second, QRect(0, 170, 120, 170)));
        // The back as a card shows it: its top-left 120 x 170 pixels, white below its end.
        const QImage backPng(QDir(out).filePath(u"back.png"_s));
        QCOMPARE(backPng.size(), QSize(120, 170));
        QCOMPARE(backPng.copy(0, 0, 120, 100).convertToFormat(QImage::Format_RGB32), backImage.copy(0, 0, 120, 100));
        QVERIFY(AllWhite(backPng, QRect(0, 100, 120, 70)));

        // Kind by kind, and the default grid of 10 x 7.
        const QString byKind = Path(u"bykind"_s);
        r = Run({u"sheet"_s, path, byKind, u"--by-kind"_s});
        QCOMPARE(r.code, 0);
        // The first number in a name is the kind's place in the set and the second the sheet
        // within that kind. The kind without cards still counts, so the names go from 1 to 3.
        QCOMPARE(r.out, QByteArray("sheet-1-1.png: 3 cards\nsheet-3-1.png: 2 cards\nback.png\n"));
        const QImage kindSheet(QDir(byKind).filePath(u"sheet-3-1.png"_s));
        // 10 x 120 by 7 x 170 pixels. The kind's two cards take the first 240 pixels of the top
        // row.
        QCOMPARE(kindSheet.size(), QSize(1200, 1190));
        QCOMPARE(kindSheet.copy(120, 0, 120, 170).convertToFormat(QImage::Format_RGB32), Preview(*last->Items(1)));
        QVERIFY(AllWhite(kindSheet, QRect(240, 0, 960, 1190)));
    }

    void sheetShowsProgressOnATerminal()
    {
        TCardManager set;
        // Two kinds of 30 cards fit the default grid of 70 cells, so there is one sheet and the
        // count ends at 60 of 60.
        FillNumbered(set, 2, 30);
        const QString path = SaveSet(set, Path(u"progress.kar"_s));
        // Python gives the tool a terminal for its output and passes on what it shows.
        QProcess python;
        python.start(
            Python(),
            {u"-c"_s, u"import pty, sys; pty.spawn(sys.argv[1:])"_s, Program(), u"sheet"_s, path, Path(u"progress"_s)});
        QVERIFY(python.waitForFinished(60000));
        const QByteArray shown = python.readAllStandardOutput();
        // The carriage return puts each count over the one before on the same line. Progress and
        // the final list both arrive here, because the terminal takes the tool's standard output
        // and standard error together.
        QVERIFY2(shown.contains("\rsheet 1: 60 of 60 cards"), shown.constData());
        QVERIFY(shown.contains("sheet-1.png: 60 cards"));
    }

    // A write that fails (here at a file size limit) is an error that leaves no part of a file
    // behind and an older file as it was.
    void failedWritesLeaveNothingBehind_data()
    {
        QTest::addColumn<QStringList>("args"); // %1: the set, %2: a fresh output folder
        QTest::addColumn<QString>("written");  // the file the failed write must not leave
        // Each row names the file whose write is expected to fail first. For the pictures that is
        // 1-1.bmp, as kinds and cards count from 1 in file names.
        QTest::newRow("sheet") << Args({u"sheet", u"%1", u"%2"}) << u"sheet-1.png"_s;
        QTest::newRow("print") << Args({u"print", u"%1", u"%2/cards.pdf"}) << u"cards.pdf"_s;
        QTest::newRow("dump --format csv --pictures")
            << Args({u"dump", u"%1", u"--format", u"csv", u"--pictures", u"%2"}) << u"1-1.bmp"_s;
    }
    void failedWritesLeaveNothingBehind()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, written);
        TCardManager set;
        FillNumbered(set, 1, 3);
        const QString path = SaveSet(set, Path(u"limited.kar"_s));
        QTemporaryDir out;
        const QString old = out.filePath(written);
        // An older file under the target name lets one run check both promises: its content must
        // survive, and nothing else may appear beside it.
        WriteFile(old, "old");
        for (QString &arg : args)
            arg.replace(u"%1"_s, path).replace(u"%2"_s, out.path());
        // The limit of 1 KB stops every write above it with "File too large"; the tool itself
        // keeps the signal such a write raises from ending it.
        const Result r = Run(args, {}, [] {
            rlimit limit{};
            // Reading the limit first keeps the hard limit as it is, and only the soft one is
            // lowered. The output must be larger than 1024 bytes for the test to mean anything:
            // the first card's 60 x 80 pixels alone take 14400 bytes at 24 bits each.
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 1024;
            setrlimit(RLIMIT_FSIZE, &limit);
            // An ignored signal stays ignored in a program started later. Restoring the default,
            // which ends the process, makes sure that the tool's own handling is what is tested.
            std::signal(SIGXFSZ, SIG_DFL);
        });
        QCOMPARE(r.code, 1);
        QVERIFY2(r.Says(QDir::toNativeSeparators(old) + u": File too large"_s), r.err.constData());
        QCOMPARE(ReadFile(old), QByteArray("old"));
        // Hidden files are listed too, so a temporary file with a leading dot would be noticed.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{written});
    }

    void sheetReportsWhatStopsIt()
    {
        TCardManager set;
        FillNumbered(set, 1, 1);
        const QString path = SaveSet(set, Path(u"stops.kar"_s));
        const QString blocker = Path(u"a-file"_s);
        WriteFile(blocker, "x");
        // A plain file stands where a folder is needed, so the output folder can't be created
        // below it. This and a set that doesn't exist both give exit code 2.
        QCOMPARE(Run({u"sheet"_s, path, blocker + u"/out"_s}).code, 2);
        QCOMPARE(Run({u"sheet"_s, Path(u"missing.kar"_s), Path(u"x"_s)}).code, 2);
    }

    void diff_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("swap"); // the changed set first
        QTest::addColumn<QString>("report");
        const QString kind1 = u"kind 1 \"コテハン\"\n"_s;
        const QString card1 = u"  card 1 \"新規カード\"\n"_s;
        QTest::newRow("the same") << int(Change::None) << false << QString();
        QTest::newRow("ability") << int(Change::AddRes) << false << kind1 + card1 + u"    AddRes: 1 -> 9\n"_s;
        // The report keeps each value on one line: line breaks, quotes, backslashes and control
        // characters are shown as escapes.
        QTest::newRow("message") << int(Change::Msg) << false
                                 << kind1 + card1
                + u"    Msg: \"一行目\\r\\n二行目 \\\"引用\\\" \\\\\" -> \"\\t\\x01\"\n"_s;
        QTest::newRow("attribute byte, on both times")
            << int(Change::Attribute) << false << kind1 + card1 + u"    Sage: 1 -> 5\n"_s;
        QTest::newRow("kind name") << int(Change::KindName) << false << kind1 + u"  Name: \"コテハン\" -> \"固定\"\n"_s;
        // The card's heading uses its name from the first set, and both names are shown as bytes
        // because neither converts to text.
        QTest::newRow("name that does not convert")
            << int(Change::HexName) << false << kind1 + u"  card 2 {hex:81}\n    Name: {hex:81} -> {hex:82}\n"_s;
        // 23400 is 130 x 180. The new size follows from 390 bytes a row padded to 392, times 180
        // rows, plus 54 bytes of headers: 70614.
        QTest::newRow("pixels") << int(Change::Pixels) << false
                                << kind1 + card1
                + u"    Bitmap: 130x180, 8 bpp, uncompressed, 24838 bytes -> 130x180, 24 bpp, uncompressed, 70614 bytes (2 of 23400 pixels differ)\n"_s;
        QTest::newRow("same pixels stored otherwise") << int(Change::SamePixelsStoredOtherwise) << false
                                                      << kind1 + card1
                + u"    Bitmap: 130x180, 8 bpp, uncompressed, 24838 bytes -> 130x180, 24 bpp, uncompressed, 70614 bytes (the same pixels)\n"_s;
        // With different dimensions there are no pixel pairs to compare, so the line ends after
        // the two descriptions without a count.
        QTest::newRow("picture size")
            << int(Change::PictureSize) << false
            << u"kind 2 {hex:fffe41}\n  card 1 \"新規カード\"\n    Bitmap: 9x7, 16 bpp, uncompressed, 206 bytes -> 9x8, 16 bpp, uncompressed, 226 bytes\n"_s;
        QTest::newRow("back picture removed")
            << int(Change::BackRemoved) << false << u"BackBitmap: 30x20, 24 bpp, uncompressed, 1894 bytes -> none\n"_s;
        QTest::newRow("back picture added")
            << int(Change::BackRemoved) << true << u"BackBitmap: none -> 30x20, 24 bpp, uncompressed, 1894 bytes\n"_s;
        QTest::newRow("card added") << int(Change::CardAdded) << false
                                    << u"kind 3 \"新規種類\"\n  card 1 \"新\": added\n"_s;
        QTest::newRow("card removed") << int(Change::CardAdded) << true
                                      << u"kind 3 \"新規種類\"\n  card 1 \"新\": removed\n"_s;
        QTest::newRow("kind added") << int(Change::KindAdded) << false << u"kind 4 \"\": added, 0 cards\n"_s;
        QTest::newRow("kind removed") << int(Change::KindAdded) << true << u"kind 4 \"\": removed, 0 cards\n"_s;
    }
    void diff()
    {
        QFETCH(int, change);
        QFETCH(bool, swap);
        QFETCH(QString, report);
        TCardManager a, b;
        FillRich(a);
        FillRich(b);
        TCard &first = const_cast<TCard &>(CardOf(b, 0, 0));
        // Both sets start out equal, and just one thing is changed in b, so the expected report
        // can be complete and is compared as a whole.
        switch (Change(change)) {
        case Change::None:
            break;
        case Change::AddRes:
            first.SetAddRes(9);
            break;
        case Change::Msg:
            first.SetMsg("\t\x01");
            break;
        case Change::Attribute:
            first.SetSage(5);
            break;
        case Change::KindName:
            b.Items(0)->SetName(AnsiFromUtf8(u8"固定"));
            break;
        case Change::HexName:
            const_cast<TCard &>(CardOf(b, 0, 1)).SetName(Bytes(Hex("82")));
            break;
        case Change::Pixels:
        case Change::SamePixelsStoredOtherwise: {
            QImage image = first.Bitmap.ToImage();
            if (Change(change) == Change::Pixels) {
                // Inverting a pixel changes it whatever its colour was. The first and the last
                // pixel are used, so a comparison that stopped short of a row or column would
                // count fewer than two.
                image.setPixel(0, 0, ~image.pixel(0, 0));
                image.setPixel(129, 179, ~image.pixel(129, 179));
            }
            const TBitmap picture = TBitmap::FromImage(image);
            first.Bitmap.Assign(&picture);
            break;
        }
        case Change::PictureSize: {
            const TBitmap picture = Picture(u"bf16-565-topdown"_s, 9, 8);
            const_cast<TCard &>(CardOf(b, 1, 0)).Bitmap.Assign(&picture);
            break;
        }
        case Change::BackRemoved:
            b.BackBitmap.Clear();
            break;
        case Change::CardAdded:
            (new TCard(b.Items(2)))->SetName(AnsiFromUtf8(u8"新"));
            break;
        case Change::KindAdded:
            (new TCardHolder(&b))->SetName(AnsiString());
            break;
        }
        QString pathA = SaveSet(a, Path(u"a.kar"_s));
        QString pathB = SaveSet(b, Path(u"b.kar"_s));
        // The files are swapped only after saving, so one change serves both directions and the
        // report must read from the first argument to the second.
        if (swap)
            std::swap(pathA, pathB);
        const Result r = Run({u"diff"_s, pathA, pathB});
        QCOMPARE(QString::fromUtf8(r.out), report);
        // Exit code 3 stands for differences found and 0 for none. Both are regular outcomes, so
        // standard error stays empty either way.
        QCOMPARE(r.code, report.isEmpty() ? 0 : 3);
        QCOMPARE(r.err, QByteArray());
    }

    void diffReportsSetsItCannotRead()
    {
        TCardManager set;
        FillRich(set);
        const QString good = SaveSet(set, Path(u"good.kar"_s));
        const QString broken = Path(u"broken.kar"_s);
        // Written by hand instead of with SaveSet: it ends in 20 letters x, and the tool must
        // refuse it with the message about an invalid bitmap.
        WriteFile(broken, Hex("010201") + Text("x") + Hex("02") + QByteArray(20, 'x'));
        Result r = Run({u"diff"_s, good, broken});
        QCOMPARE(r.code, 1);
        // Nothing may be printed as a difference when one side couldn't be read, or a script could
        // take it for a result.
        QCOMPARE(r.out, QByteArray());
        QVERIFY(r.Says(u"ビットマップイメージが不正です"_s));
        // The bad file is now the first argument, so both positions are covered. A file that can't
        // be opened gives 2, one with invalid content gives 1, and neither can be mistaken for the
        // 3 of real differences.
        r = Run({u"diff"_s, Path(u"missing.kar"_s), good});
        QCOMPARE(r.code, 2);
        QVERIFY(r.Says(u"ファイルがオープンできませんでした。"_s));
    }
};

// The test class with Q_OBJECT is defined in a source file and not in a header, so its moc file
// has to be included at the end, after the class.
QTEST_MAIN(TestCliBatch)
#include "tst_clibatch.moc"
