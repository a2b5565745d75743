// --copies of print, sheet and stats: a count for every card, or a sheet of counts by kind and
// card name, and what each verb makes of it.
#include "clitest.h"

#include <QColor>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

using namespace kartelo;
using namespace testutil;
using namespace clitest;

namespace {

int PageCount(const QString &pdf)
{
    static const QRegularExpression pages(u"^Pages: +(\\d+)$"_s, QRegularExpression::MultilineOption);
    return pages.match(QString::fromUtf8(RunTool(u"pdfinfo"_s, {pdf}))).captured(1).toInt();
}

QImage Page(const QString &pdf, int page, int dpi)
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath(u"page"_s);
    RunTool(u"pdftoppm"_s,
            {u"-r"_s, QString::number(dpi), u"-f"_s, QString::number(page), u"-l"_s, QString::number(page), u"-png"_s,
             u"-singlefile"_s, pdf, prefix});
    return QImage(prefix + u".png"_s).convertToFormat(QImage::Format_RGB32);
}

QRgb CardColour(int i) { return QColor::fromHsv((i * 67) % 360, 200, 220).rgb(); }

bool Near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 3 && std::abs(qGreen(a) - qGreen(b)) <= 3
        && std::abs(qBlue(a) - qBlue(b)) <= 3;
}

// How many pixels of the image's rectangle have each of the first `count` card colours.
QList<qsizetype> ColourAreas(const QImage &image, const QRect &rect, int count)
{
    QList<qsizetype> areas(count, 0);
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            for (int i = 0; i < count; ++i)
                if (Near(image.pixel(x, y), CardColour(i)))
                    ++areas[i];
    return areas;
}

// A card whose picture is one colour over the whole face.
void PlainCard(TCardHolder *kind, const char *name, QRgb colour)
{
    auto *card = new TCard(kind);
    card->SetName(name);
    QImage image(kCardWidth, kCardHeight, QImage::Format_RGB32);
    image.fill(colour);
    const TBitmap picture = TBitmap::FromImage(image);
    card->Bitmap.Assign(&picture);
}

// The deck the sheets below name: 勇者 holds Ann, Bob and Ann again; two kinds are named Foes
// (dump's sheet calls the second "Foes {#2}"); Empty holds no card.
void FillDeck(TCardManager &set)
{
    auto *heroes = new TCardHolder(&set);
    heroes->SetName(AnsiFromUtf8(u8"勇者"));
    PlainCard(heroes, "Ann", CardColour(0));
    PlainCard(heroes, "Bob", CardColour(1));
    PlainCard(heroes, "Ann", CardColour(2));
    auto *foes = new TCardHolder(&set);
    foes->SetName("Foes");
    PlainCard(foes, "Orc", CardColour(3));
    auto *moreFoes = new TCardHolder(&set);
    moreFoes->SetName("Foes");
    PlainCard(moreFoes, "Imp", CardColour(4));
    (new TCardHolder(&set))->SetName("Empty");
}

// A sheet in any column order, with a column the reader does not know, a Card column, the
// second kind of one name as dump writes it, an empty row and spaces around a count.
const QByteArray kSheet = "Name,Kind,Card,Copies,Note\r\n"
                          "Ann,\xe5\x8b\x87\xe8\x80\x85,1,3,first\r\n"
                          ",\xe5\x8b\x87\xe8\x80\x85,3,0,\r\n"
                          "Orc,Foes,,2,\r\n"
                          ",,,,\r\n"
                          "Imp,Foes {#2},, 4 ,\r\n";

} // namespace

class TestCliCopies : public Fixture
{
    Q_OBJECT

    QString set_;

    QString WriteSheet(const QString &name, const QByteArray &bytes)
    {
        const QString path = Path(name);
        WriteFile(path, bytes);
        return path;
    }

private slots:
    void initTestCase()
    {
        Fixture::initTestCase();
        TCardManager set;
        FillDeck(set);
        set_ = SaveSet(set, Path(u"deck.kar"_s));
    }

    // The deck's size, for the set and each kind, from a count for every card or a sheet (in
    // UTF-8, with or without a byte order mark, or in Shift-JIS); cards a sheet leaves out count
    // once.
    void deckSize_data()
    {
        QTest::addColumn<QString>("copies");
        QTest::addColumn<QByteArray>("sheet");
        QTest::addColumn<QList<int>>("kinds");
        QTest::newRow("3 of every card") << u"3"_s << QByteArray() << QList<int>{9, 3, 3, 0};
        QTest::newRow("none") << u"0"_s << QByteArray() << QList<int>{0, 0, 0, 0};
        const QList<int> fromSheet{3 + 1 + 0, 2, 4, 0};
        QTest::newRow("sheet") << QString() << kSheet << fromSheet;
        QTest::newRow("sheet after a byte order mark") << QString() << "\xef\xbb\xbf" + kSheet << fromSheet;
        QTest::newRow("sheet in Shift-JIS")
            << QString() << QByteArray(kSheet).replace("\xe5\x8b\x87\xe8\x80\x85", "\x97\x45\x8e\xd2") << fromSheet;
    }
    void deckSize()
    {
        QFETCH(QString, copies);
        QFETCH(QByteArray, sheet);
        QFETCH(QList<int>, kinds);
        if (copies.isEmpty())
            copies = WriteSheet(u"size.csv"_s, sheet);
        const Result r = Run({u"stats"_s, set_, u"--by-kind"_s, u"--format"_s, u"json"_s, u"--copies"_s, copies});
        QVERIFY2(r.code == 0, r.err.constData());
        const QJsonObject json = QJsonDocument::fromJson(r.out).object();
        QCOMPARE(json[u"cards"_s].toInt(), 5); // the figures are still the set's
        QCOMPARE(json[u"deck"_s].toInt(), std::accumulate(kinds.begin(), kinds.end(), 0));
        const QJsonArray perKind = json[u"perKind"_s].toArray();
        QCOMPARE(perKind.size(), kinds.size());
        for (qsizetype k = 0; k < kinds.size(); ++k)
            QCOMPARE(perKind[k].toObject()[u"deck"_s].toInt(), kinds[k]);
    }

    // The text and the sheet forms name the deck's size after the cards; without --copies no
    // form mentions a deck.
    void deckInEveryForm()
    {
        const QString sheet = WriteSheet(u"forms.csv"_s, kSheet);
        Result r = Run({u"stats"_s, set_, u"--by-kind"_s, u"--copies"_s, sheet});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.startsWith("4 kinds, 5 cards, a deck of 10, 5 with a picture;"), r.out.constData());
        QVERIFY(r.out.contains("\nkind 3 Foes: 1 cards, a deck of 4, 1 with a picture;"));
        r = Run({u"stats"_s, set_, u"--by-kind"_s, u"--format"_s, u"csv"_s, u"--copies"_s, sheet});
        const QStringList lines = QString::fromUtf8(r.out).split(u"\r\n"_s);
        QVERIFY2(lines.value(0).startsWith(u"Kind,Name,Cards,Deck,Pictures,"_s), qPrintable(lines.value(0)));
        QVERIFY2(lines.value(1).startsWith(u"all,,5,10,5,"_s), qPrintable(lines.value(1)));
        QVERIFY2(lines.value(5).startsWith(u"4,Empty,0,0,0,"_s), qPrintable(lines.value(5)));
        for (const QString &format : {u"text"_s, u"json"_s, u"csv"_s}) {
            r = Run({u"stats"_s, set_, u"--by-kind"_s, u"--format"_s, format});
            QVERIFY(!r.out.toLower().contains("deck"));
        }
    }

    // Every fault of a sheet stops the verb with the sheet's name, the row and what is wrong,
    // and nothing on standard output.
    void sheetFaults_data()
    {
        QTest::addColumn<QByteArray>("sheet");
        QTest::addColumn<QString>("fault");
        const QByteArray head = "Kind,Name,Copies\n", numbered = "Kind,Name,Card,Copies\n";
        const auto row = [](const char *name, const QByteArray &sheet, const QString &fault) {
            QTest::newRow(name) << sheet << fault;
        };
        row("no Copies column", "Kind,Name\nFoes,Orc\n",
            u"row 1: no Copies column; a copies sheet names the columns Kind, Name and Copies (and Card for a kind "
            u"with two cards of one name)"_s);
        row("no Kind column", "Name,Copies\nOrc,2\n",
            u"row 1: no Kind column; a copies sheet names the columns Kind, Name and Copies (and Card for a kind "
            u"with two cards of one name)"_s);
        row("empty", "", u"row 1: the sheet is empty; its first row names the columns Kind, Name and Copies"_s);
        row("unknown kind", head + "Foes,Orc,1\nVillains,Orc,1\n", u"row 3: the set has no kind named Villains"_s);
        row("card of another kind of the name", head + "Foes,Imp,1\n", u"row 2: kind Foes has no card named Imp"_s);
        row("count not a number", head + "Foes,Orc,two\n",
            u"row 2: Copies takes a whole number from 0 to 1000, not two"_s);
        row("count too large", head + "Foes,Orc,1001\n",
            u"row 2: Copies takes a whole number from 0 to 1000, not 1001"_s);
        row("negative count", head + "Foes,Orc,-2\n", u"row 2: Copies takes a whole number from 0 to 1000, not -2"_s);
        row("no count", head + "Foes,Orc,\n", u"row 2: the Copies cell is empty"_s);
        row("two cards of the name", head + "\xe5\x8b\x87\xe8\x80\x85,Ann,2\n",
            u"row 2: kind 勇者 has 2 cards named Ann; give the card's number in the kind (from 1) in a Card "
            u"column"_s);
        row("two cards of the name, no number",
            numbered + "\xe5\x8b\x87\xe8\x80\x85,Bob,,1\n\xe5\x8b\x87\xe8\x80\x85,Ann,,2\n",
            u"row 3: kind 勇者 has 2 cards named Ann; give the card's number in the kind (from 1) in a Card "
            u"column"_s);
        row("card number past the kind", numbered + "\xe5\x8b\x87\xe8\x80\x85,Ann,4,1\n",
            u"row 2: Card takes a card's number in kind 勇者, from 1 to 3, not 4"_s);
        row("card number 0", numbered + "\xe5\x8b\x87\xe8\x80\x85,Ann,0,1\n",
            u"row 2: Card takes a card's number in kind 勇者, from 1 to 3, not 0"_s);
        row("card number of another name", numbered + "\xe5\x8b\x87\xe8\x80\x85,Ann,2,1\n",
            u"row 2: card 2 of kind 勇者 is named Bob, not Ann"_s);
        row("card number in a kind without cards", numbered + "Empty,,1,1\n", u"row 2: kind Empty has no cards"_s);
        row("a card given twice", head + "Foes,Orc,1\nFoes {#2},Imp,1\nFoes,Orc,2\n",
            u"row 4: card 1 of kind Foes has its copies in row 2 already"_s);
        row("a quote that never ends", head + "Foes,\"Orc,1\n", u"row 2, column B: the quoted cell does not end"_s);
    }
    void sheetFaults()
    {
        QFETCH(QByteArray, sheet);
        QFETCH(QString, fault);
        const QString path = WriteSheet(u"fault.csv"_s, sheet);
        const Result r = Run({u"stats"_s, set_, u"--copies"_s, path});
        QCOMPARE(r.code, 1);
        QCOMPARE(r.out, QByteArray());
        QVERIFY2(r.ErrorLines().value(0).startsWith(path + u": "_s + fault), r.err.constData());
        QCOMPARE(r.ErrorLines().size(), 1);
    }

    // A sheet that cannot be opened is an input that cannot be opened; print and sheet stop
    // at a sheet's fault before they write anything.
    void faultsWriteNothing()
    {
        Result r = Run({u"print"_s, set_, Path(u"missing.pdf"_s), u"--copies"_s, Path(u"missing.csv"_s)});
        QCOMPARE(r.code, 2);
        QVERIFY2(r.Says(u"ファイルがオープンできませんでした。 (No such file or directory)"_s), r.err.constData());
        const QString sheet = WriteSheet(u"unknown.csv"_s, "Kind,Name,Copies\nFoes,Nobody,1\n");
        r = Run({u"print"_s, set_, Path(u"unknown.pdf"_s), u"--copies"_s, sheet});
        QCOMPARE(r.code, 1);
        QVERIFY(r.Says(u"row 2: kind Foes has no card named Nobody"_s));
        QVERIFY(!QFileInfo::exists(Path(u"unknown.pdf"_s)));
        r = Run({u"sheet"_s, set_, Path(u"unknown"_s), u"--copies"_s, sheet});
        QCOMPARE(r.code, 1);
        QVERIFY(r.Says(u"row 2: kind Foes has no card named Nobody"_s));
        QVERIFY(!QFileInfo::exists(Path(u"unknown"_s)));
    }

    // print lays each card out as many times as the deck holds it, one after another: 20 of
    // the first card, none of the second and the third once fill two pages of nine and three
    // cards of a third; a deck of no cards prints nothing.
    void printCountsCopies()
    {
        TCardManager set;
        auto *kind = new TCardHolder(&set);
        kind->SetName("K");
        for (int i = 0; i < 3; ++i)
            PlainCard(kind, QByteArray("c" + QByteArray::number(i + 1)).constData(), CardColour(i));
        const QString path = SaveSet(set, Path(u"three.kar"_s));
        const QString sheet = WriteSheet(u"print.csv"_s, "Kind,Name,Copies\nK,c1,20\nK,c2,0\n");
        const QString pdf = Path(u"copies.pdf"_s);
        Result r = Run({u"print"_s, path, pdf, u"--paper"_s, u"a4"_s, u"--copies"_s, sheet});
        QVERIFY2(r.code == 0, r.err.constData());
        QCOMPARE(PageCount(pdf), 3);
        const QImage first = Page(pdf, 1, 30), last = Page(pdf, 3, 30);
        const QList<qsizetype> full = ColourAreas(first, first.rect(), 3), rest = ColourAreas(last, last.rect(), 3);
        QVERIFY(full[0] > 0 && full[1] == 0 && full[2] == 0);
        QVERIFY(rest[1] == 0 && rest[2] > 0);
        // The last page: two copies of the first card, one of the third, nine cards' area on the first.
        QVERIFY2(std::abs(double(rest[0]) / rest[2] - 2) < 0.1, qPrintable(u"%1 %2"_s.arg(rest[0]).arg(rest[2])));
        QVERIFY2(std::abs(double(full[0]) / rest[2] - 9) < 0.4, qPrintable(u"%1 %2"_s.arg(full[0]).arg(rest[2])));

        r = Run({u"print"_s, path, Path(u"twice.pdf"_s), u"--paper"_s, u"a4"_s, u"--copies"_s, u"4"_s});
        QCOMPARE(r.code, 0);
        QCOMPARE(PageCount(Path(u"twice.pdf"_s)), 2); // 12 cards
        r = Run({u"print"_s, path, Path(u"none.pdf"_s), u"--copies"_s, u"0"_s});
        QCOMPARE(r.code, 1);
        QVERIFY(r.Says(u"the set has no cards to print"_s));
    }

    // sheet fills a cell for every copy, in set order, and lists the cards of each file with
    // their copies counted.
    void sheetRepeatsCards()
    {
        const QString sheet = WriteSheet(u"grid.csv"_s,
                                         "Kind,Name,Card,Copies\n\xe5\x8b\x87\xe8\x80\x85,,1,2\n"
                                         "\xe5\x8b\x87\xe8\x80\x85,,2,0\nFoes,Orc,,3\n");
        const QString out = Path(u"grid"_s);
        const Result r =
            Run({u"sheet"_s, set_, out, u"--columns"_s, u"4"_s, u"--rows"_s, u"2"_s, u"--copies"_s, sheet});
        QVERIFY2(r.code == 0, r.err.constData());
        QCOMPARE(r.out, QByteArray("sheet-1.png: 7 cards\n"));
        const QImage image = QImage(out + u"/sheet-1.png"_s).convertToFormat(QImage::Format_RGB32);
        // Ann twice, Bob left out, the second Ann once, Orc three times, Imp once.
        const int expected[] = {0, 0, 2, 3, 3, 3, 4, -1};
        for (int cell = 0; cell < 8; ++cell) {
            const QRect rect((cell % 4) * kCardWidth, (cell / 4) * kCardHeight, kCardWidth, kCardHeight);
            const QList<qsizetype> areas = ColourAreas(image, rect, 5);
            const auto most = std::max_element(areas.begin(), areas.end());
            const int shown = *most > rect.width() * rect.height() / 2 ? int(most - areas.begin()) : -1;
            QVERIFY2(shown == expected[cell], qPrintable(u"cell %1 shows %2"_s.arg(cell).arg(shown)));
        }
    }
    // render writes a file for each copy, the second on named K-C-copyN.png as print services'
    // uploaders count them, and none for a card of no copy; the back once.
    void renderNamesCopies()
    {
        const QString sheet = WriteSheet(u"files.csv"_s,
                                         "Kind,Name,Card,Copies\n\xe5\x8b\x87\xe8\x80\x85,,1,3\n"
                                         "\xe5\x8b\x87\xe8\x80\x85,,2,0\n");
        const QString out = Path(u"files"_s);
        const Result r = Run({u"render"_s, set_, out, u"--dpi"_s, u"100"_s, u"--copies"_s, sheet});
        QVERIFY2(r.code == 0, r.err.constData());
        QStringList files = QDir(out).entryList(QDir::Files, QDir::Name);
        QCOMPARE(files,
                 (QStringList{u"1-1-copy2.png"_s, u"1-1-copy3.png"_s, u"1-1.png"_s, u"1-3.png"_s, u"2-1.png"_s,
                              u"3-1.png"_s, u"back.png"_s}));
        const QImage first(out + u"/1-1.png"_s);
        QCOMPARE(QImage(out + u"/1-1-copy3.png"_s), first);
        QCOMPARE(first.size(), QImage(out + u"/back.png"_s).size());
    }
};

QTEST_MAIN(TestCliCopies)
#include "tst_clicopies.moc"
