// Workbooks (.xlsx): dump --format xlsx and build of a workbook, through our own writer and
// reader, through workbooks made the ways other programs make them, and through LibreOffice
// when it is installed.

#include "clitest.h"
#include "csvcodec.h"
#include "xlsxset.h"

#include <QFile>
#include <QStandardPaths>
#include <QTest>

#include <xlsxwriter.h>

using namespace clitest;

namespace {

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Texts a spreadsheet program changes when it takes a cell for a number, a date or a formula.
const char *const kTricky[] = {"007",        "1/2",  "=1+1",  "+81", "-3",
                               "@SUM(A1)",   "'=x",  "'007",  "1e5", "TRUE",
                               "\tindented", "0x1A", "12:30", "3%",  "=HYPERLINK(\"http://x\",\"y\")"};

// A set whose names and messages are the tricky texts, with the rich set's pictures and kinds.
void FillTricky(TCardManager &set)
{
    FillRich(set);
    auto *holder = new TCardHolder(&set);
    holder->SetName(AnsiFromUtf8(u8"=KIND()"));
    for (const char *text : kTricky) {
        auto *card = new TCard(holder);
        card->SetName(Bytes(text));
        card->SetMsg(Bytes(QByteArray(text) + "\r\n" + text));
        card->AddRes = -7; // as a file may hold it
    }
    // Two kinds of one name with a tab: the second is told apart by its mark.
    for (int k = 0; k < 2; ++k)
        new TCard(new TCardHolder(&set));
    set.Items(set.Count() - 2)->SetName(Bytes("\tT"));
    set.Items(set.Count() - 1)->SetName(Bytes("\tT"));
}

// A workbook made cell by cell, as another program would make it.
class Book
{
public:
    explicit Book(const QString &path, bool inlineStrings = false)
    {
        lxw_workbook_options options = {};
        options.constant_memory = inlineStrings ? LXW_TRUE : LXW_FALSE;
        book_ = workbook_new_opt(QFile::encodeName(path).constData(), &options);
        sheet_ = workbook_add_worksheet(book_, nullptr);
        const char *header[] = {"Kind", "Name", "AddRes", "Sage", "Msg"};
        for (int c = 0; c < 5; ++c)
            worksheet_write_string(sheet_, 0, lxw_col_t(c), header[c], nullptr);
    }
    lxw_worksheet *Sheet() const { return sheet_; }
    void Close() { QCOMPARE(workbook_close(book_), LXW_NO_ERROR); }

private:
    lxw_workbook *book_;
    lxw_worksheet *sheet_;
};

} // namespace

class TestCliXlsx : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString Path(const QString &name) const { return dir_.filePath(name); }

    // dump --format xlsx --pictures, then build of the workbook: the set's own file again.
    void RoundTrip(const TCardManager &set, const QString &name)
    {
        const QString kar = SaveSet(set, Path(name + u".kar"_s));
        const QString xlsx = Path(name + u".xlsx"_s);
        const QString pictures = Path(name + u"-pictures"_s);
        Result r = Run({u"dump"_s, kar, u"--format"_s, u"xlsx"_s, u"--pictures"_s, pictures, u"--output"_s, xlsx});
        QCOMPARE(r.code, 0);
        QVERIFY(ReadAll(xlsx).startsWith("PK"));
        QStringList build{u"build"_s, xlsx, Path(name + u"-built.kar"_s)};
        if (!set.BackBitmap.Empty())
            build << u"--back"_s << pictures + u"/back.bmp"_s;
        if (!set.MaskBitmap.Empty())
            build << u"--mask"_s << pictures + u"/mask.bmp"_s;
        r = Run(build);
        QVERIFY2(r.code == 0, r.err.constData());
        QCOMPARE(ReadAll(Path(name + u"-built.kar"_s)), ReadAll(kar));
    }

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void roundTrip_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("empty set") << int(SetKind::Empty);
        QTest::newRow("rich") << int(SetKind::Rich);
        QTest::newRow("every picture form") << int(SetKind::EveryForm);
        QTest::newRow("texts that look like numbers, dates and formulas") << -1;
    }
    void roundTrip()
    {
        QFETCH(int, kind);
        TCardManager set;
        if (kind < 0)
            FillTricky(set);
        else
            Fill(set, SetKind(kind));
        RoundTrip(set, QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-').left(12));
    }

    // Names and messages are text cells as they are, abilities numbers.
    void cellsAreTyped()
    {
        TCardManager set;
        FillTricky(set);
        const QString xlsx = Path(u"typed.xlsx"_s);
        QCOMPARE(
            Run({u"dump"_s, SaveSet(set, Path(u"typed.kar"_s)), u"--format"_s, u"xlsx"_s, u"--output"_s, xlsx}).code,
            0);
        const QList<QStringList> rows = kartelo::cli::xlsx::XlsxRows(ReadAll(xlsx));
        QCOMPARE(rows.value(0).value(1), u"Name"_s);
        // The sheet's form of the texts: as the CSV writes them, so that both read alike.
        QStringList names;
        for (const QStringList &row : rows)
            if (row.value(0) == u"'=KIND()"_s) {
                names << row.value(1);
                QCOMPARE(row.value(2), u"-7"_s); // a number
            }
        QCOMPARE(names.size(), qsizetype(std::size(kTricky)));
        // A text with a tab is written {hex:...}: LibreOffice drops tabs from workbooks it saves.
        for (qsizetype i = 0; i < names.size(); ++i)
            QCOMPARE(names[i],
                     QByteArray(kTricky[i]).contains('\t') ? kartelo::cli::csv::HexCell(Bytes(kTricky[i]))
                                                           : kartelo::cli::csv::TextToCell(Bytes(kTricky[i])));
    }

    // Workbooks as other programs write them: shared or inline strings, numbers typed as text,
    // booleans; a formula, an error value and a sheet that is no workbook are named.
    void workbooksOfOtherPrograms()
    {
        for (const bool inlineStrings : {false, true}) {
            const QString path = Path(inlineStrings ? u"inline.xlsx"_s : u"shared.xlsx"_s);
            Book book(path, inlineStrings);
            worksheet_write_string(book.Sheet(), 1, 0, "k", nullptr);
            worksheet_write_string(book.Sheet(), 1, 1, "007", nullptr);
            worksheet_write_string(book.Sheet(), 1, 2, "12", nullptr); // a number typed as text
            worksheet_write_boolean(book.Sheet(), 1, 3, 1, nullptr);
            worksheet_write_string(book.Sheet(), 1, 4, "=1+1", nullptr);
            worksheet_write_number(book.Sheet(), 2, 0, 5, nullptr); // a number as a kind's name
            worksheet_write_string(book.Sheet(), 2, 4, "line\nbreak", nullptr);
            book.Close();
            const QString out = Path(u"other.kar"_s);
            const Result r = Run({u"build"_s, path, out});
            QVERIFY2(r.code == 0, r.err.constData());
            TCardManager set;
            QVERIFY(set.LoadFromFile(out));
            QCOMPARE(set.Count(), 2);
            QCOMPARE(FromAnsi(set.Items(0)->Name), u"k"_s);
            const TCard &card = *set.Items(0)->Items(0);
            QCOMPARE(FromAnsi(card.Name), u"007"_s);
            QCOMPARE(card.AddRes, 12);
            QCOMPARE(int(card.Sage), 1);
            QCOMPARE(FromAnsi(card.Msg), u"=1+1"_s);
            QCOMPARE(FromAnsi(set.Items(1)->Name), u"5"_s);
            QCOMPARE(FromAnsi(set.Items(1)->Items(0)->Msg), u"line\r\nbreak"_s);
        }
    }

    // A workbook names pictures of today's formats as the editor loads them, and so does
    // --back: each becomes the uncompressed 24-bit bitmap of the pixels Qt's reader reads, any
    // alpha laid over white. A PNG named .jpg stops the build with the invalid-picture error.
    void workbookTakesPngJpegGifAndWebp()
    {
        QImage alpha(20, 10, QImage::Format_ARGB32);
        for (int y = 0; y < alpha.height(); ++y)
            for (int x = 0; x < alpha.width(); ++x)
                alpha.setPixel(x, y, qRgba(x * 12, y * 25, 90, x * 13));
        QVERIFY(alpha.save(Path(u"x-alpha.png"_s), "PNG"));
        QVERIFY(testutil::Gradient(20, 30).save(Path(u"x-photo.jpg"_s), "JPEG"));
        QVERIFY(alpha.save(Path(u"x-alpha.webp"_s), "WEBP"));
        QVERIFY(QFile::copy(testutil::DataPath(u"picture/frames.gif"_s), Path(u"x-frames.gif"_s)));
        QVERIFY(testutil::Gradient(7, 5).save(Path(u"x-back.jpeg"_s), "JPEG"));
        QVERIFY(QFile::copy(Path(u"x-alpha.png"_s), Path(u"x-png.jpg"_s)));
        const QStringList names = {u"x-alpha.png"_s, u"x-photo.jpg"_s, u"x-alpha.webp"_s, u"x-frames.gif"_s};
        const auto workbook = [this](const QString &path, const QStringList &pictures) {
            Book book(path);
            worksheet_write_string(book.Sheet(), 0, 5, "Bitmap", nullptr);
            for (int row = 0; row < pictures.size(); ++row) {
                worksheet_write_string(book.Sheet(), lxw_row_t(row + 1), 0, "k", nullptr);
                worksheet_write_string(book.Sheet(), lxw_row_t(row + 1), 5,
                                       QFile::encodeName(Path(pictures[row])).constData(), nullptr);
            }
            book.Close();
        };
        const QString xlsx = Path(u"pictures.xlsx"_s), out = Path(u"pictures.kar"_s);
        workbook(xlsx, names);
        Result r = Run({u"build"_s, xlsx, out, u"--back"_s, Path(u"x-back.jpeg"_s)});
        QVERIFY2(r.code == 0, r.err.constData());
        TCardManager set;
        QVERIFY(set.LoadFromFile(out));
        QCOMPARE(set.Count(), 1);
        QCOMPARE(set.Items(0)->Count(), names.size());
        for (int i = 0; i <= names.size(); ++i) {
            const TBitmap &bitmap = i < names.size() ? set.Items(0)->Items(i)->Bitmap : set.BackBitmap;
            const QString name = i < names.size() ? names[i] : u"x-back.jpeg"_s;
            QCOMPARE(bitmap.BitsPerPixel(), 24);
            QVERIFY2(testutil::Difference(bitmap.ToImage(), testutil::ReferenceOverWhite(Path(name))) <= 1,
                     qPrintable(name));
        }

        const QString wrong = Path(u"wrong.xlsx"_s), wrongOut = Path(u"wrong.kar"_s);
        workbook(wrong, {u"x-png.jpg"_s});
        r = Run({u"build"_s, wrong, wrongOut});
        QCOMPARE(r.code, 1);
        QVERIFY2(QString::fromUtf8(r.err).contains(u"column F (Bitmap): ビットマップイメージが不正です"_s),
                 r.err.constData());
        QVERIFY(!QFile::exists(wrongOut));
    }

    void faultsNameTheirCell()
    {
        const QString formula = Path(u"formula.xlsx"_s);
        {
            Book book(formula);
            worksheet_write_string(book.Sheet(), 1, 0, "k", nullptr);
            worksheet_write_formula(book.Sheet(), 2, 1, "=1+1", nullptr);
            book.Close();
        }
        Result r = Run({u"build"_s, formula, Path(u"f.kar"_s)});
        QCOMPARE(r.code, 1);
        QCOMPARE(
            r.ErrorLines().value(0),
            formula + u": row 3, column B: a formula (=1+1); enter its value, as text where it is a name or message"_s);
        QVERIFY(!QFileInfo::exists(Path(u"f.kar"_s)));

        const QString wrongNumber = Path(u"fraction.xlsx"_s);
        {
            Book book(wrongNumber);
            worksheet_write_string(book.Sheet(), 1, 0, "k", nullptr);
            worksheet_write_number(book.Sheet(), 1, 2, 1.5, nullptr);
            book.Close();
        }
        r = Run({u"build"_s, wrongNumber, Path(u"f.kar"_s)});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.ErrorLines().value(0).startsWith(wrongNumber + u": row 2, column C (AddRes): "_s),
                 r.err.constData());

        const QString csv = Path(u"sheet.xlsx"_s);
        WriteFile(csv, "\xEF\xBB\xBFKind,Name\r\nk,n\r\n");
        r = Run({u"build"_s, csv, Path(u"f.kar"_s)});
        QCOMPARE(r.code, 1);
        QCOMPARE(r.ErrorLines().value(0),
                 csv
                     + u": not a workbook (.xlsx): it is no zip archive (a CSV sheet is read from a file named "
                       u"*.csv, or with --format csv)"_s);
    }

    // LibreOffice opens the workbook and saves it again; build reads back the very set.
    void throughLibreOffice()
    {
        const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
        if (soffice.isEmpty())
            QSKIP("soffice is not installed: the round trip through LibreOffice is not run");
        TCardManager set;
        FillTricky(set);
        const QString kar = SaveSet(set, Path(u"lo.kar"_s));
        // The workbook's folder and the one LibreOffice saves into lie side by side, so that the
        // picture paths, relative to the workbook, name the same files from both.
        const QString pictures = Path(u"lo-pictures"_s);
        QVERIFY(QDir().mkpath(Path(u"dumped"_s)));
        const QString xlsx = Path(u"dumped/lo.xlsx"_s);
        QCOMPARE(Run({u"dump"_s, kar, u"--format"_s, u"xlsx"_s, u"--pictures"_s, pictures, u"--output"_s, xlsx}).code,
                 0);
        // Converted to OpenDocument and back, as opening and saving does.
        const QString profile = u"-env:UserInstallation=file://"_s + Path(u"lo-profile"_s);
        for (const auto &[to, from] : {std::pair(u"ods"_s, xlsx), std::pair(u"xlsx"_s, Path(u"saved/lo.ods"_s))}) {
            QProcess office;
            office.start(soffice,
                         {profile, u"--headless"_s, u"--convert-to"_s, to, u"--outdir"_s,
                          Path(to == u"ods"_s ? u"saved"_s : u"back"_s), from});
            QVERIFY(office.waitForFinished(240000));
            QCOMPARE(office.exitCode(), 0);
        }
        const Result r = Run({u"build"_s, Path(u"back/lo.xlsx"_s), Path(u"lo-built.kar"_s), u"--back"_s,
                              pictures + u"/back.bmp"_s, u"--mask"_s, pictures + u"/mask.bmp"_s});
        QVERIFY2(r.code == 0, r.err.constData());
        const Result differences = Run({u"diff"_s, kar, Path(u"lo-built.kar"_s)});
        QVERIFY2(differences.code == 0, differences.out.constData());
        QCOMPARE(ReadAll(Path(u"lo-built.kar"_s)), ReadAll(kar));
    }
};

QTEST_MAIN(TestCliXlsx)
#include "tst_clixlsx.moc"
