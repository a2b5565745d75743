// The sheet form of a set: RFC 4180 records, the cells of texts, the file's encodings, and the
// set read from a sheet with every fault named by its row and column.
#include "cardmanager.h"
#include "csvcodec.h"
#include "csvset.h"
#include "testutil.h"

#include <QBuffer>
#include <QtTest>

#include <climits>

using namespace Qt::Literals::StringLiterals;

using namespace kartelo;
using namespace kartelo::cli::csv;
using namespace testutil;

namespace {

// Passes the size along, so a NUL inside the bytes does not end the text early.
AnsiString Bytes(const QByteArray &bytes) { return AnsiString(bytes.constData(), size_t(bytes.size())); }

QString Utf16(const char16_t *text) { return QString::fromUtf16(text); }

// Converts through ToAnsi and keeps the length, giving table rows the code page bytes of a
// Japanese literal.
QByteArray ToAnsiBytes(const char16_t *text)
{
    const AnsiString bytes = ToAnsi(QString::fromUtf16(text));
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

// The set of a sheet; pictures are named by their path, which the test can check.
void Read(const QString &text, TCardManager &set, QStringList *pictures = nullptr)
{
    // CsvToSet asks this callback for the picture of a path. No file is touched, so the tests
    // control both the paths asked for and the failure.
    CsvToSet(text, set, [pictures](const QString &path) {
        if (pictures)
            pictures->append(path);
        // One fixed path plays the file that cannot be opened. It is recorded before the throw, so
        // the list would still show the request.
        if (path == u"missing.bmp"_s)
            throw EFOpenError(path);
        QImage image(2, 2, QImage::Format_RGB32);
        image.fill(Qt::red);
        return TBitmap::FromImage(image);
    });
}

// The order fixes the letters expected in the fault messages: Kind is column A, AddRes C, Dqn F,
// Kotehan K, Msg L and Bitmap M.
const QString kHeader = u"Kind,Name,AddRes,Serious,Arashi,Dqn,Aori,Matari,Sage,Trip,Kotehan,Msg,Bitmap\r\n"_s;

} // namespace

class TestCsv : public QObject
{
    Q_OBJECT
private slots:
    // A text goes into a cell, the cell into a record, and back to the same bytes.
    void textCell_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("record"); // the record of that one cell, as written
        // An empty text still makes a record: a bare line break, which parses back as one record
        // with one empty cell.
        QTest::newRow("empty") << QByteArray() << QString() << u"\r\n"_s;
        QTest::newRow("plain") << QByteArray("abc") << u"abc"_s << u"abc\r\n"_s;
        QTest::newRow("Japanese") << ToAnsiBytes(u"新規カード") << Utf16(u"新規カード") << Utf16(u"新規カード\r\n");
        QTest::newRow("comma") << QByteArray("a,b") << u"a,b"_s << u"\"a,b\"\r\n"_s;
        // The quotes force the cell into quotes and are doubled inside it, so the record ends in
        // three: two for the text's own quote and one that closes the cell.
        QTest::newRow("quotes") << QByteArray("say \"hi\"") << u"say \"hi\""_s << u"\"say \"\"hi\"\"\"\r\n"_s;
        QTest::newRow("CR LF") << QByteArray("one\r\ntwo") << u"one\r\ntwo"_s << u"\"one\r\ntwo\"\r\n"_s;
        QTest::newRow("spaces and a tab kept") << QByteArray(" a\tb ") << u" a\tb "_s << u" a\tb \r\n"_s;
        QTest::newRow("backslash") << QByteArray("C:\\x") << u"C:\\x"_s << u"C:\\x\r\n"_s;
        // Texts a cell of characters cannot carry exactly.
        QTest::newRow("lone lead byte") << Hex("81") << u"{hex:81}"_s << u"{hex:81}\r\n"_s;
        QTest::newRow("NEC-selected IBM code, written back as another")
            << Hex("ed40") << u"{hex:ed40}"_s << u"{hex:ed40}\r\n"_s;
        // Written plainly, this would come back changed, because reading turns a lone LF into CR
        // LF. The hex form keeps the three bytes 61 0a 62.
        QTest::newRow("lone LF") << QByteArray("a\nb") << u"{hex:610a62}"_s << u"{hex:610a62}\r\n"_s;
        QTest::newRow("lone CR") << QByteArray("a\r") << u"{hex:610d}"_s << u"{hex:610d}\r\n"_s;
        QTest::newRow("control character") << QByteArray("a\x01") << u"{hex:6101}"_s << u"{hex:6101}\r\n"_s;
        // The explicit length 3 is needed because QByteArray would otherwise stop at the NUL and
        // hold just "a".
        QTest::newRow("NUL") << QByteArray("a\0b", 3) << u"{hex:610062}"_s << u"{hex:610062}\r\n"_s;
        // Left as it is, this text would be read back as the single byte 41, so the eight
        // characters are themselves written in hex.
        QTest::newRow("a text that reads as an escape")
            << QByteArray("{hex:41}") << u"{hex:7b6865783a34317d}"_s << u"{hex:7b6865783a34317d}\r\n"_s;
        // Without the closing brace it cannot be taken for an escape, so it needs no protection.
        QTest::newRow("braces that are no escape") << QByteArray("{hex:41") << u"{hex:41"_s << u"{hex:41\r\n"_s;
        // Texts a spreadsheet would run as a formula, or lose the first character of, go
        // after an apostrophe; one that already begins with apostrophes gets one more.
        QTest::newRow("formula") << QByteArray("=1+1") << u"'=1+1"_s << u"'=1+1\r\n"_s;
        QTest::newRow("plus") << QByteArray("+81") << u"'+81"_s << u"'+81\r\n"_s;
        QTest::newRow("minus") << QByteArray("-3 damage") << u"'-3 damage"_s << u"'-3 damage\r\n"_s;
        QTest::newRow("at") << QByteArray("@SUM(A1)") << u"'@SUM(A1)"_s << u"'@SUM(A1)\r\n"_s;
        QTest::newRow("tab first") << QByteArray("\tx") << u"'\tx"_s << u"'\tx\r\n"_s;
        // Two rules meet here: the apostrophe is put in front of the leading line break, and then
        // the line break makes the record writer quote the whole cell.
        QTest::newRow("line break first") << QByteArray("\r\nx") << u"'\r\nx"_s << u"\"'\r\nx\"\r\n"_s;
        QTest::newRow("formula with a comma")
            << QByteArray("=HYPERLINK(\"x\",1)") << u"'=HYPERLINK(\"x\",1)"_s << u"\"'=HYPERLINK(\"\"x\"\",1)\"\r\n"_s;
        // Reading removes one apostrophe in front of a formula sign. Without the extra one, "'=1"
        // would come back as "=1".
        QTest::newRow("apostrophe before a formula") << QByteArray("'=1") << u"''=1"_s << u"''=1\r\n"_s;
        QTest::newRow("apostrophes before a formula") << QByteArray("''-1") << u"'''-1"_s << u"'''-1\r\n"_s;
        // No formula sign follows the apostrophe, so reading leaves it in place and writing adds
        // none.
        QTest::newRow("apostrophe before a text") << QByteArray("'tis") << u"'tis"_s << u"'tis\r\n"_s;
        QTest::newRow("a lone apostrophe") << QByteArray("'") << u"'"_s << u"'\r\n"_s;
        QTest::newRow("formula sign later") << QByteArray("a=b-c") << u"a=b-c"_s << u"a=b-c\r\n"_s;
        QTest::newRow("number-looking text") << QByteArray("007") << u"007"_s << u"007\r\n"_s;
        QTest::newRow("full-width equals sign") << ToAnsiBytes(u"＝1") << Utf16(u"＝1") << Utf16(u"＝1\r\n");
    }
    // Takes each text through the full circle: TextToCell, AppendRecord, Parse and CellToText. The
    // middle results are compared too, so two errors that cancel each other out do not pass.
    void textCell()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, cell);
        QFETCH(QString, record);
        const AnsiString text = Bytes(bytes);
        QCOMPARE(TextToCell(text), cell);
        QString written;
        AppendRecord(written, {cell});
        QCOMPARE(written, record);
        const QList<QStringList> read = Parse(written);
        QCOMPARE(read.size(), 1);
        QCOMPARE(read[0], QStringList{cell});
        QCOMPARE(CellToText(read[0][0]), text);
    }

    // Cells as spreadsheets and people write them.
    void cellText_data()
    {
        // These rows check reading alone, as several of the cells are not what the writer makes.
        // The bytes 8a41, for example, may be typed as upper-case hex, and "=1+1" without the
        // apostrophe the writer would add.
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("LF made CR LF") << u"a\nb"_s << QByteArray("a\r\nb");
        QTest::newRow("CR made CR LF") << u"a\rb\r"_s << QByteArray("a\r\nb\r\n");
        QTest::newRow("upper-case hex") << u"{hex:8A41}"_s << Hex("8a41");
        // An escape with no digits is a valid empty text. The sheet of a set relies on it for a
        // kind whose name is empty.
        QTest::newRow("empty hex") << u"{hex:}"_s << QByteArray();
        QTest::newRow("full-width space") << Utf16(u"　") << Hex("8140");
        QTest::newRow("a formula typed without its apostrophe") << u"=1+1"_s << QByteArray("=1+1");
        // The apostrophe is dropped because a line break follows it, and the LF then becomes CR
        // LF, leaving the three bytes 0d 0a 78.
        QTest::newRow("the apostrophe before a formula, LF made CR LF") << u"'\nx"_s << QByteArray("\r\nx");
    }
    void cellText()
    {
        QFETCH(QString, cell);
        QFETCH(QByteArray, bytes);
        QCOMPARE(CellToText(cell), Bytes(bytes));
    }

    // Each cell must raise an error instead of giving a shortened or approximated text: three hex
    // digits make no whole number of bytes, and "é" must not quietly turn into a plain "e".
    void cellTextRefusesWhatIsNoText_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::newRow("odd hex digits") << u"{hex:814}"_s;
        QTest::newRow("not hex digits") << u"{hex:zz}"_s;
        QTest::newRow("a character code page 932 lacks") << Utf16(u"a😀");
        QTest::newRow("accented letter") << Utf16(u"é");
    }
    void cellTextRefusesWhatIsNoText()
    {
        QFETCH(QString, cell);
        QVERIFY_THROWS_EXCEPTION(EKarteloError, CellToText(cell));
    }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QStringList>>("records");
        using L = QList<QStringList>;
        // Empty input holds no record at all, unlike a blank line, which is a record with one
        // empty cell.
        QTest::newRow("nothing") << QString() << L{};
        QTest::newRow("no line break at the end") << u"a,b\r\nc,d"_s << L{{u"a"_s, u"b"_s}, {u"c"_s, u"d"_s}};
        QTest::newRow("LF and CR line ends") << u"a\nb\rc\r\n"_s << L{{u"a"_s}, {u"b"_s}, {u"c"_s}};
        QTest::newRow("empty cells") << u",,\r\n"_s << L{{QString(), QString(), QString()}};
        // A comma always opens another cell, even when the text ends right after it.
        QTest::newRow("comma at the very end") << u"a,"_s << L{{u"a"_s, QString()}};
        QTest::newRow("blank line") << u"a\r\n\r\nb\r\n"_s << L{{u"a"_s}, {QString()}, {u"b"_s}};
        QTest::newRow("quoted empty cell") << u"\"\",x"_s << L{{QString(), u"x"_s}};
        // The parser hands over quoted line breaks untouched; making them CR LF is left to
        // CellToText.
        QTest::newRow("quoted line breaks kept as they are") << u"\"a\nb\r\nc\",d"_s << L{{u"a\nb\r\nc"_s, u"d"_s}};
        QTest::newRow("doubled quotes at the ends") << u"\"\"\"x\"\"\""_s << L{{u"\"x\""_s}};
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QList<QStringList>, records);
        QCOMPARE(Parse(text), records);
        // Read in two parts split anywhere, as a file is read a piece at a time: the same.
        for (qsizetype split = 0; split <= text.size(); ++split) {
            // Every split starts with a new list and a new reader, so nothing is carried over from
            // the split before. The loop includes both ends, where one of the two parts is empty.
            QList<QStringList> read;
            RecordReader reader([&read](QStringList &cells) { read.append(cells); });
            // False says that more text follows. The reader returns how many characters it used,
            // which may be fewer than it was given when the part ends in the middle of something.
            // In "a,b\r\nc,d" a split at 4 falls between CR and LF, and must not yield a blank
            // record.
            const qsizetype taken = reader.Take(QStringView(text).first(split), false);
            QVERIFY(taken <= split);
            // Continues from what was used, not from the split, so characters the reader left are
            // offered again together with the rest. True marks the end, which completes a last
            // record that has no line break.
            reader.Take(QStringView(text).sliced(taken), true);
            QCOMPARE(read, records);
        }
    }

    void parseNamesTheFaultsPlace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        // Rows and columns both count from 1: the stray quote is in the second cell of the second
        // record.
        QTest::newRow("quote inside a plain cell") << u"a,b\r\nc,d\"e\r\n"_s << 2 << 2;
        QTest::newRow("text after the closing quote") << u"a,b,\"c\"d"_s << 1 << 3;
        // The missing quote is noticed at the end of the text, but the place reported is where the
        // cell opened, which is where a person has to look.
        QTest::newRow("quoted cell that never ends, reported where it began")
            << u"a\r\nb\r\nx,y,\"z\r\n\r\n"_s << 3 << 3;
        // The first record spans three lines, so the bad cell is on the fourth line of the text
        // and yet in row 2.
        QTest::newRow("after a multi-line cell, rows count records") << u"\"1\r\n2\r\n3\"\r\nx\""_s << 2 << 1;
    }
    void parseNamesTheFaultsPlace()
    {
        QFETCH(QString, text);
        QFETCH(int, row);
        QFETCH(int, column);
        try {
            Parse(text);
            QFAIL("no error");
        } catch (const ECsvError &e) {
            QCOMPARE(e.Row(), row);
            QCOMPARE(e.Column(), column);
        }
    }

    void encodings()
    {
        const QString text = Utf16(u"Kind\r\n新規\r\n");
        QCOMPARE(Encode(text, Encoding::Utf8), QByteArray("\xEF\xBB\xBF") + text.toUtf8());
        // The code page form carries no mark in front, and each of the two Japanese characters
        // takes two bytes.
        QCOMPARE(Encode(text, Encoding::Cp932), QByteArray("Kind\r\n") + Hex("9056 8b4b") + "\r\n");
        QCOMPARE(Decode(Encode(text, Encoding::Utf8), Encoding::Utf8), text);
        QCOMPARE(Decode(text.toUtf8(), Encoding::Utf8), text); // the mark is not required
        QCOMPARE(Decode(Encode(text, Encoding::Cp932), Encoding::Cp932), text);
        // A byte order mark says UTF-8 whatever was asked for.
        QCOMPARE(Decode(Encode(text, Encoding::Utf8), Encoding::Cp932), text);
        // Numbers start at 1 and there is no letter for zero, so Z is 26 and 27 starts again with
        // two letters, AA.
        QCOMPARE(ColumnLetters(1), u"A"_s);
        QCOMPARE(ColumnLetters(13), u"M"_s);
        QCOMPARE(ColumnLetters(27), u"AA"_s);
    }

    void encodingFaultsNameTheirPlace_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        // The line break inside the quoted cell does not start a row, so the bad bytes after the
        // last comma belong to row 2, column 3. Byte 90 cannot begin a UTF-8 character.
        QTest::newRow("Shift-JIS read as UTF-8")
            << QByteArray("a,b\r\nc,\"x\r\ny\",") + Hex("9056") << int(Encoding::Utf8) << 2 << 3;
        // The bytes e6 96 begin a three-byte character and the input stops before the third, so an
        // unfinished end must count as an error too.
        QTest::newRow("UTF-8 cut inside a character")
            << QByteArray("a,b\r\nc,") + Hex("e696") << int(Encoding::Utf8) << 2 << 2;
        // Byte 81 opens a two-byte character, but ff cannot be its second byte.
        QTest::newRow("no Shift-JIS") << QByteArray("a\r\nb,c,") + Hex("81ff") << int(Encoding::Cp932) << 2 << 3;
    }
    void encodingFaultsNameTheirPlace()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, encoding);
        QFETCH(int, row);
        QFETCH(int, column);
        try {
            Decode(bytes, Encoding(encoding));
            QFAIL("no error");
        } catch (const ECsvError &e) {
            QCOMPARE(e.Row(), row);
            QCOMPARE(e.Column(), column);
        }
        // Read from a file a piece at a time, the fault at its start or in a later piece.
        for (const int before : {0, 600000}) {
            // The 600000 short records put 1.8 million bytes before the bad ones. The row count
            // has to carry on from piece to piece: a fault in row 2 of the small text is expected
            // in row 600002.
            QByteArray file = QByteArray("x\r\n").repeated(before) + bytes;
            QBuffer buffer(&file);
            QVERIFY(buffer.open(QIODevice::ReadOnly));
            try {
                // The records are thrown away, since just the place of the error is compared.
                ReadEach(buffer, Encoding(encoding), [](QStringList &) {});
                QFAIL("no error");
            } catch (const ECsvError &e) {
                QCOMPARE(e.Row(), row + before);
                QCOMPARE(e.Column(), column);
            }
        }
    }

    void writingShiftJisNamesWhatItLacks()
    {
        try {
            // The quoted line break again adds no row, so the path with "é" is the third cell of
            // row 2. The message must name the character itself, to help find it in a long cell.
            Encode(u"a,b\r\nc,\"x\r\n\",/home/"_s + Utf16(u"josé/1-1.bmp\r\n"), Encoding::Cp932);
            QFAIL("no error");
        } catch (const ECsvError &e) {
            QCOMPARE(e.Row(), 2);
            QCOMPARE(e.Column(), 3);
            QVERIFY(e.Message().contains(u'é'));
        }
    }

    void sheetOfASet()
    {
        TCardManager set;
        // Constructing a kind with the set, or a card with a kind, also adds it there. That is how
        // Items(4) further down finds the fifth kind.
        auto *kind = new TCardHolder(&set);
        auto *card = new TCard(kind);
        card->SetAddRes(1);
        card->SetSerious(-2);
        // The two ends of the int range show that no value is cut or changes sign on the way out
        // and back.
        card->SetArashi(INT_MAX);
        card->SetDqn(INT_MIN);
        card->SetAori(5);
        card->SetMatari(6);
        card->SetSage(1);
        // A value above 127 would turn negative if the byte were treated as signed.
        card->SetTrip(200);
        card->SetMsg("a,\r\nb");
        QImage image(3, 2, QImage::Format_RGB32);
        const TBitmap picture = TBitmap::FromImage(image);
        card->Bitmap.Assign(&picture);
        new TCard(kind);
        new TCardHolder(&set);                          // no cards
        new TCard(new TCardHolder(&set));               // the same name again
        (new TCardHolder(&set))->SetName(AnsiString()); // empty name, no cards
        (new TCardHolder(&set))->SetName("x {#2}");     // reads as a kind's number
        new TCard(set.Items(4));

        QStringList named;
        // The callback receives the picture and a suggested name, and what it returns becomes the
        // Bitmap cell. It is called for the one card that has a picture, with "1-1" for the first
        // card of the first kind.
        const QString sheet = SetToCsv(set, [&named](const TBitmap &, const QString &name) {
            named.append(name);
            return u"pics/%1.bmp"_s.arg(name);
        });
        QCOMPARE(named, QStringList{u"1-1"_s});
        // Each record has all 13 cells, so a kind without cards is its name and twelve commas. The
        // second and third kinds of the same name get "{#2}" and "{#3}"; otherwise their rows
        // would join the first kind when read.
        QCOMPARE(sheet,
                 kHeader
                     + Utf16(u"新規種類,新規カード,1,-2,2147483647,-2147483648,5,6,1,200,0,\"a,\r\nb\",pics/1-1.bmp\r\n"
                             u"新規種類,新規カード,0,0,0,0,0,0,0,0,0,,\r\n"
                             u"新規種類 {#2},,,,,,,,,,,,\r\n"
                             u"新規種類 {#3},新規カード,0,0,0,0,0,0,0,0,0,,\r\n"
                             u"{hex:},,,,,,,,,,,,\r\n"
                             u"{hex:78207b23327d},新規カード,0,0,0,0,0,0,0,0,0,,\r\n"));
        // The size follows from the BMP format: 14 and 40 bytes of headers, then two rows of 3
        // pixels at 3 bytes each, padded from 9 to 12. That is 54 + 24 = 78.
        QCOMPARE(DescribePicture(picture), u"{3x2, 24 bpp, uncompressed, 78 bytes}"_s);

        // And back: the same kinds, names and values.
        TCardManager read;
        Read(sheet, read);
        QCOMPARE(read.Count(), 5);
        for (qsizetype k = 0; k < 5; ++k) {
            // Names are compared as stored bytes, which shows that the number suffixes and hex
            // escapes are gone again after reading.
            QCOMPARE(read.Items(k)->Name, set.Items(k)->Name);
            QCOMPARE(read.Items(k)->Count(), set.Items(k)->Count());
        }
        const TCard &back = *read.Items(0)->Items(0);
        QCOMPARE(back.Arashi, INT_MAX);
        QCOMPARE(back.Dqn, INT_MIN);
        QCOMPARE(back.Trip, uint8_t(200));
        QCOMPARE(back.Msg, AnsiString("a,\r\nb"));
    }

    // What a person or another program may write: columns in another order or left out,
    // rows of a kind apart, empty numbers, blank rows, spreadsheet truth values.
    void sheetAsPeopleWriteIt()
    {
        TCardManager set;
        QStringList pictures;
        // The header decides which column is which. Rows of one kind need not be adjacent, and a
        // row with a kind but no other value makes a kind without a card.
        Read(Utf16(u"Msg,Name,Kind,AddRes,Sage,Bitmap\n"
                   u"hello,A,Red,3,TRUE,a.bmp\n"
                   u",B,Blue,,false,\n"
                   u",,,,,\n"
                   u"\n"
                   u"\"two\nlines\",C,Red,-7,1,\n"
                   u",,Green,,,\n"
                   u",D,Red {#2},,,sub/d.bmp\n"),
             set, &pictures);
        // Kinds keep the order in which they first appear: Red, Blue, Green and the second Red.
        // The two blank rows add nothing.
        QCOMPARE(set.Count(), 4);
        QCOMPARE(set.Items(0)->Name, AnsiString("Red"));
        QCOMPARE(set.Items(1)->Name, AnsiString("Blue"));
        QCOMPARE(set.Items(2)->Name, AnsiString("Green"));
        QCOMPARE(set.Items(2)->Count(), 0);
        QCOMPARE(set.Items(3)->Name, AnsiString("Red")); // a second kind of that name
        // Cards A and C both land in the first Red although a Blue row stands between them, while
        // D goes to the kind its "{#2}" asks for.
        QCOMPARE(set.Items(0)->Count(), 2);
        const TCard &a = *set.Items(0)->Items(0);
        QCOMPARE(a.Name, AnsiString("A"));
        QCOMPARE(a.AddRes, 3);
        QCOMPARE(a.Sage, uint8_t(1));
        QCOMPARE(a.Msg, AnsiString("hello"));
        QVERIFY(!a.Bitmap.Empty());
        const TCard &b = *set.Items(1)->Items(0);
        QCOMPARE(b.AddRes, 0);
        QCOMPARE(b.Sage, uint8_t(0));
        QVERIFY(b.Bitmap.Empty());
        const TCard &c = *set.Items(0)->Items(1);
        QCOMPARE(c.AddRes, -7);
        QCOMPARE(c.Msg, AnsiString("two\r\nlines"));
        // The loader is asked in sheet order, and not at all for an empty Bitmap cell.
        QCOMPARE(pictures, (QStringList{u"a.bmp"_s, u"sub/d.bmp"_s}));

        // Without Kind and Name columns, the defaults of a new kind and card.
        TCardManager defaults;
        // With no Kind column both rows fall into a single kind, not one kind per row.
        Read(u"AddRes\r\n1\r\n2\r\n"_s, defaults);
        QCOMPARE(defaults.Count(), 1);
        QCOMPARE(defaults.Items(0)->Name, AnsiFromUtf8(u8"新規種類"));
        QCOMPARE(defaults.Items(0)->Count(), 2);
        QCOMPARE(defaults.Items(0)->Items(1)->Name, AnsiFromUtf8(u8"新規カード"));
        QCOMPARE(defaults.Items(0)->Items(1)->AddRes, 2);

        TCardManager headerOnly;
        // A header with no rows is a valid empty set, whereas a text without a header is refused,
        // as the fault table below shows.
        Read(kHeader, headerOnly);
        QCOMPARE(headerOnly.Count(), 0);
    }

    void sheetFaultsNameRowAndColumn_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // A valid row to put before a bad one, which moves the fault to row 3 and shows that rows
        // are counted, not assumed. It ends in a comma, so text appended to it lands in the Bitmap
        // cell.
        const QString row = u"K,N,0,0,0,0,0,0,0,0,0,,"_s;
        QTest::newRow("no header") << QString() << u"row 1: the header row is missing"_s;
        QTest::newRow("unknown column") << u"Kind,Nmae\r\n"_s << u"row 1, column B (Nmae): unknown column"_s;
        QTest::newRow("column twice") << u"Kind,Name,Kind\r\n"_s
                                      << u"row 1, column C (Kind): the column appears twice"_s;
        QTest::newRow("not a number") << kHeader + row + Utf16(u"\r\nK,N,0,0,0,x1,0,0,0,0,0,,\r\n")
                                      << u"row 3, column F (Dqn): a whole number"_s;
        QTest::newRow("fraction") << kHeader + u"K,N,1.5,0,0,0,0,0,0,0,0,,\r\n"_s
                                  << u"row 2, column C (AddRes): a whole number"_s;
        // One more than the largest 32-bit value, 2147483647, so it must be refused and not wrap
        // around to a negative number.
        QTest::newRow("beyond 32 bits") << kHeader + u"K,N,0,0,0,0,0,2147483648,0,0,0,,\r\n"_s
                                        << u"row 2, column H (Matari): a whole number"_s;
        QTest::newRow("attribute 256") << kHeader + u"K,N,0,0,0,0,0,0,0,0,256,,\r\n"_s
                                       << u"row 2, column K (Kotehan): an attribute byte"_s;
        QTest::newRow("odd hex in a name")
            << kHeader + u"K,{hex:814},0,0,0,0,0,0,0,0,0,,\r\n"_s << u"row 2, column B (Name): an even number"_s;
        QTest::newRow("kind name the code page lacks")
            << kHeader + row + Utf16(u"\r\n") + Utf16(u"😀,N,0,0,0,0,0,0,0,0,0,,\r\n")
            << u"row 3, column A (Kind): the text has characters code page 932 lacks"_s;
        QTest::newRow("message the code page lacks")
            << kHeader + Utf16(u"K,N,0,0,0,0,0,0,0,0,0,\"é\r\n\",\r\n")
            << u"row 2, column L (Msg): the text has characters code page 932 lacks"_s;
        // This is the text DescribePicture gives. It tells a reader about a picture but does not
        // hold its pixels, so it cannot be turned back into one.
        QTest::newRow("picture by its description")
            << kHeader + u"K,N,0,0,0,0,0,0,0,0,0,,\"{3x2, 24 bpp, uncompressed, 78 bytes}\"\r\n"_s
            << u"row 2, column M (Bitmap): a picture given by its description cannot be built"_s;
        // The loader's own exception comes out as an ECsvError that keeps its message and gains
        // the row and column.
        QTest::newRow("picture that cannot be opened") << kHeader + row + Utf16(u"\r\n") + row
                + Utf16(u"missing.bmp\r\n") << u"row 3, column M (Bitmap): ファイル missing.bmp は開けません"_s;
        // The third cell is also beyond the header, but it is empty and passes; the error names
        // column D, the first one with a value.
        QTest::newRow("cell beyond the header")
            << u"Kind,Name\r\nK,N,,x\r\n"_s << u"row 2, column D: a value in a column the header"_s;
        QTest::newRow("cell under an empty header cell")
            << u"Kind,,Name\r\nK,x,N\r\n"_s << u"row 2, column B: a value in a column the header"_s;
        // The parser finds this one, so the message gives the column letter without the header's
        // name.
        QTest::newRow("broken quoting") << kHeader + u"K,N,0,0,0,0,0,0,0,0,0,\"a\"b,\r\n"_s
                                        << u"row 2, column L: text after the closing quote"_s;
    }
    void sheetFaultsNameRowAndColumn()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        TCardManager set;
        try {
            Read(text, set);
            QFAIL("no error");
        } catch (const ECsvError &e) {
            // Just the beginning is compared: the place and the first words of the reason. On
            // failure the whole message is printed.
            QVERIFY2(e.Message().startsWith(message), qPrintable(e.Message()));
        }
    }
};

QTEST_MAIN(TestCsv)
#include "tst_csv.moc"
