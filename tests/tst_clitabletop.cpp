// kartelo-cli tabletop: the saved object's fields checked against the sheets it names, cell by
// cell, and the deck's cards against the set's.
#include "clitest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QUrl>
#include <QtTest>

using namespace clitest;

namespace {

// Runs the tabletop command on a generated set and checks the folder it writes: back.png, the
// numbered sheets and deck.json. deckMatchesSheets first proves that each sheet cell shows the
// expected card, recording which card id belongs to which cell, and then uses that table to check
// the deck's objects. The expected pictures are rendered in the test from the same set and
// enlarged like the cells, so the comparison is exact, pixel by pixel. The errors slot covers runs
// that must fail, checking the exit code, the message where one is given and that no deck.json is
// left.
constexpr int kScale = 3; // the sheets' cells are the previews enlarged this many times
constexpr int kCellWidth = kCardWidth * kScale;
constexpr int kCellHeight = kCardHeight * kScale;

// A set of that many cards over two kinds, each preview told apart by its values.
void FillNumbered(TCardManager &set, int cards)
{
    const TBitmap back = Picture(u"rgb24"_s, 30, 20);
    set.BackBitmap.Assign(&back);
    auto *first = new TCardHolder(&set);
    auto *second = new TCardHolder(&set);
    new TCardHolder(&set); // a kind without cards
    for (int i = 0; i < cards; ++i) {
        auto *card = new TCard(i % 2 ? second : first);
        card->SetName(AnsiFromUtf8(u8"カード") + std::to_string(i));
        card->SetAddRes(i);
        // Changes only every ten cards; AddRes, the name and the message carry the full number and
        // differ on each card.
        card->SetSerious(i / 10);
        card->SetMsg(AnsiFromUtf8(u8"一行目\r\n二行目 ") + std::to_string(i));
    }
}

// The fast transformation repeats pixels without blending, so each one becomes a block of 3 x 3
// and images can be compared for equality. RGB32 on both sides keeps a difference in format or
// alpha from counting.
QImage Enlarged(const QImage &image)
{
    return image.convertToFormat(QImage::Format_RGB32)
        .scaled(image.size() * kScale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// Cells run left to right, then down: with 4 columns, index 6 is column 2 of row 1. Both count
// from 0.
QImage Cell(const QImage &sheet, int columns, int index)
{
    return sheet.copy((index % columns) * kCellWidth, (index / columns) * kCellHeight, kCellWidth, kCellHeight)
        .convertToFormat(QImage::Format_RGB32);
}

// Strict parsing makes an address with an unescaped space invalid, and an unescaped # would cut
// the path short. Such an address gives an empty or shortened path, which then differs from the
// expected one.
QString LocalFile(const QJsonValue &uri)
{
    const QUrl url(uri.toString(), QUrl::StrictMode);
    return url.scheme() == u"file"_s ? url.toLocalFile() : QString();
}

} // namespace

class TestCliTabletop : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString Path(const QString &name) const { return dir_.filePath(name); }

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    // Every sheet the saved object names: its grid within 10 x 7 cells and 4,096 pixels, each
    // card's cell showing that card, the last cell the back; one card object per copy, in the
    // order of DeckIDs, with the card's name and message.
    void deckMatchesSheets_data()
    {
        QTest::addColumn<int>("cards");
        QTest::addColumn<int>("copies");
        QTest::addColumn<QList<QSize>>("grids"); // the sheets' columns and rows
        QTest::newRow("one card") << 1 << 1 << QList<QSize>{{2, 2}};
        // 4 x 2 is 8 cells: six cards, one blank and the back.
        QTest::newRow("six, three copies") << 6 << 3 << QList<QSize>{{4, 2}};
        // 69 cards and the back fill the 70 cells, so the next row's seventieth card needs a
        // second sheet.
        QTest::newRow("a full sheet") << 69 << 1 << QList<QSize>{{10, 7}};
        QTest::newRow("one more") << 70 << 2 << QList<QSize>{{10, 7}, {2, 2}};
        // 69 + 69 leaves 12 cards; 7 x 2 offers 13 cells beside the back, so one stays blank.
        QTest::newRow("three sheets") << 150 << 1 << QList<QSize>{{10, 7}, {10, 7}, {7, 2}};
    }
    void deckMatchesSheets()
    {
        QFETCH(int, cards);
        QFETCH(int, copies);
        QFETCH(QList<QSize>, grids);
        TCardManager set;
        FillNumbered(set, cards);
        const QString setPath = SaveSet(set, Path(u"numbered.kar"_s));
        // A folder whose address must be escaped to be a URI.
        const QString out = Path(u"デッキ #%1 x%2"_s.arg(cards).arg(copies));
        QStringList args{u"tabletop"_s, setPath, out};
        // A single copy is run without the option, which checks the default as well.
        if (copies != 1)
            args << u"--copies"_s << QString::number(copies);
        const Result r = Run(args);
        QVERIFY2(r.code == 0, r.err.constData());

        const QImage back(QDir(out).filePath(u"back.png"_s));
        QCOMPARE(back.size(), QSize(kCellWidth, kCellHeight));
        QImage backFace(kCardWidth, kCardHeight, QImage::Format_RGB32);
        backFace.fill(Qt::white);
        // The back is drawn at its own size over white, not stretched to the card. The painter is
        // a temporary, so painting has ended before backFace is read below.
        QPainter(&backFace).drawImage(0, 0, set.BackBitmap.TopLeft());
        QCOMPARE(back.convertToFormat(QImage::Format_RGB32), Enlarged(backFace));

        QJsonParseError error;
        const QJsonDocument saved = QJsonDocument::fromJson(ReadFile(QDir(out).filePath(u"deck.json"_s)), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QJsonArray states = saved.object().value(u"ObjectStates"_s).toArray();
        QCOMPARE(states.size(), 1);
        const QJsonObject deck = states[0].toObject();
        QCOMPARE(deck.value(u"Name"_s).toString(), u"DeckCustom"_s);
        const QJsonObject customDeck = deck.value(u"CustomDeck"_s).toObject();
        QCOMPARE(customDeck.size(), grids.size());

        // The set's cards in set order, as the sheets hold them.
        QList<TCard *> setCards;
        for (qsizetype k = 0; k < set.Count(); ++k)
            for (qsizetype c = 0; c < set.Items(k)->Count(); ++c)
                setCards.append(set.Items(k)->Items(c));
        QHash<qint64, TCard *> cardOfId;
        qsizetype placed = 0;
        for (qsizetype s = 0; s < grids.size(); ++s) {
            // The keys of CustomDeck count from 1, as do the names of the sheet files.
            const QJsonObject entry = customDeck.value(QString::number(s + 1)).toObject();
            const int columns = entry.value(u"NumWidth"_s).toInt(), rows = entry.value(u"NumHeight"_s).toInt();
            QCOMPARE(QSize(columns, rows), grids[s]);
            QCOMPARE(LocalFile(entry.value(u"BackURL"_s)),
                     QFileInfo(QDir(out).filePath(u"back.png"_s)).absoluteFilePath());
            const QString face = LocalFile(entry.value(u"FaceURL"_s));
            QCOMPARE(face, QFileInfo(QDir(out).filePath(u"sheet-%1.png"_s.arg(s + 1))).absoluteFilePath());
            const QImage sheet(face);
            QCOMPARE(sheet.size(), QSize(columns * kCellWidth, rows * kCellHeight));
            QVERIFY(sheet.width() <= 4096);
            QCOMPARE(Cell(sheet, columns, columns * rows - 1), back.convertToFormat(QImage::Format_RGB32));
            // The last cell is kept for the back. With 70 cards the first sheet takes min(69, 70)
            // = 69 and the second min(3, 1) = 1.
            const qsizetype onSheet = std::min<qsizetype>(columns * rows - 1, setCards.size() - placed);
            for (int i = 0; i < onSheet; ++i) {
                TCard *card = setCards[placed + i];
                QVERIFY2(Cell(sheet, columns, i) == Enlarged(card->RenderPreview().Image()),
                         qPrintable(u"sheet %1 cell %2"_s.arg(s + 1).arg(i)));
                // An id is the sheet's number times 100 plus the cell: the first card of sheet 2
                // is 200. A sheet has at most 70 cells, so ids of two sheets never meet. Back and
                // blank cells are not entered.
                cardOfId.insert((s + 1) * 100 + i, card);
            }
            placed += onSheet;
            // The cells after the cards and before the back are blank.
            for (qsizetype i = onSheet; i < columns * rows - 1; ++i)
                QVERIFY(Cell(sheet, columns, int(i)).allGray()
                        && Cell(sheet, columns, int(i)).pixel(0, 0) == qRgb(255, 255, 255));
        }
        // Without this, a deck whose sheets leave out cards at the end would pass the loop.
        QCOMPARE(placed, setCards.size());

        const QJsonArray contained = deck.value(u"ContainedObjects"_s).toArray();
        const QJsonArray ids = deck.value(u"DeckIDs"_s).toArray();
        QCOMPARE(contained.size(), qsizetype(cards) * copies);
        QCOMPARE(ids.size(), contained.size());
        QHash<TCard *, int> count;
        for (qsizetype i = 0; i < contained.size(); ++i) {
            const QJsonObject object = contained[i].toObject();
            QCOMPARE(object.value(u"Name"_s).toString(), u"Card"_s);
            const qint64 id = object.value(u"CardID"_s).toInteger();
            // DeckIDs and ContainedObjects describe the same deck twice and must agree position by
            // position.
            QCOMPARE(ids[i].toInteger(), id);
            // value() gives a null pointer for an unknown id, such as that of a back or blank
            // cell, and the next line reports it.
            TCard *card = cardOfId.value(id);
            QVERIFY2(card, qPrintable(u"card id %1 names no cell of a card"_s.arg(id)));
            QCOMPARE(object.value(u"Nickname"_s).toString(), FromAnsi(card->Name));
            // The set keeps line breaks as CR LF, the saved object as a bare LF.
            QCOMPARE(object.value(u"Description"_s).toString(), FromAnsi(card->Msg).replace(u"\r\n"_s, u"\n"_s));
            ++count[card];
        }
        // Together with the total above, this rules out one card standing in for another's copy.
        for (TCard *card : setCards)
            QCOMPARE(count.value(card), copies);
        // Ends at "card" so that it matches both "1 card" and "18 cards".
        QVERIFY(r.out.contains(QByteArray("deck.json: ") + QByteArray::number(cards * copies) + " card"));
    }

    // Rows without a message check only the exit code and that no deck was written.
    void errors_data()
    {
        QTest::addColumn<QString>("set"); // "empty", "cards" or "missing"
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("no card") << u"empty"_s << QStringList() << 1 << u"no card to put in a deck"_s;
        // No copy of any card leaves the deck empty.
        QTest::newRow("copies 0") << u"cards"_s << QStringList{u"--copies"_s, u"0"_s} << 1
                                  << u"no card to put in a deck"_s;
        // A wrong count is told before the set is read.
        QTest::newRow("copies before the set")
            << u"missing"_s << QStringList{u"--copies"_s, u"1001"_s} << 64 << u"--copies takes"_s;
        // Anything but a count names a sheet of counts, which must open.
        QTest::newRow("copies word") << u"cards"_s << QStringList{u"--copies"_s, u"x"_s} << 2 << u"x"_s;
        // FILE is replaced in errors() by a folder below a regular file, which cannot be created.
        QTest::newRow("folder is a file") << u"cards"_s << QStringList{u"FILE"_s} << 2 << QString();
        QTest::newRow("standard output") << u"cards"_s << QStringList{u"-"_s} << 64 << QString();
    }
    void errors()
    {
        QFETCH(QString, set);
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        TCardManager cards;
        if (set == u"cards"_s)
            FillNumbered(cards, 2);
        else
            new TCardHolder(&cards);
        // For "missing" nothing is saved, so the path names no file; the other two sets are
        // written under their own names.
        const QString setPath = set == u"missing"_s ? Path(u"missing.kar"_s) : SaveSet(cards, Path(set + u".kar"_s));
        WriteFile(Path(u"file"_s), "not a folder");
        // Named after the row, so a deck.json found at the end can only come from this run.
        QString out = Path(u"out-"_s + QString::fromLatin1(QTest::currentDataTag()));
        // A first argument of FILE or - chooses the output and is taken out of args; what remains
        // is passed on as options. The other rows keep the folder named above.
        if (!args.isEmpty() && (args.first() == u"FILE"_s || args.first() == u"-"_s))
            out = args.takeFirst() == u"-"_s ? u"-"_s : Path(u"file/deck"_s);
        const Result r = Run(QStringList{u"tabletop"_s, setPath, out} + args);
        QCOMPARE(r.code, code);
        if (!message.isEmpty())
            QVERIFY2(r.err.contains(message.toUtf8()), r.err.constData());
        // Nothing half written.
        QVERIFY(!QFileInfo::exists(QDir(out).filePath(u"deck.json"_s)));
    }
};

QTEST_MAIN(TestCliTabletop)
#include "tst_clitabletop.moc"
