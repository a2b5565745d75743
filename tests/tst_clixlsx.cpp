// Workbooks (.xlsx): dump --format xlsx and build of a workbook, through our own writer and
// reader, through workbooks made the ways other programs make them, through LibreOffice and
// openpyxl when they are installed, and workbooks made to take all memory.

#include "clitest.h"
#include "csvcodec.h"
#include "xlsxset.h"

#include <QFile>
#include <QStandardPaths>
#include <QTest>

#include <sys/resource.h>

#include <xlsxwriter.h>
#include <zip.h>
#include <zlib.h>

using namespace clitest;

namespace {

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Texts a spreadsheet program changes when it takes a cell for a number, a date or a formula.
const char *const kTricky[] = {"007", "1/2", "=1+1", "+81", "-3", "@SUM(A1)", "'=x", "'007", "1e5", "TRUE",
                               "\tindented", "0x1A", "12:30", "3%", "=HYPERLINK(\"http://x\",\"y\")", "''=y",
                               // read as escapes of characters unless written escaped themselves
                               "_x0041_", "a_x000D_b_x00e9_", "x_x41_x_x00410_",
                               // last: LibreOffice 7.4 saves it unescaped (as "_x005F_x0041_")
                               "_x005F_x0041_"};

// A set whose names and messages are the first `count` tricky texts, with the rich set's
// pictures and kinds.
void FillTricky(TCardManager &set, size_t count = std::size(kTricky))
{
    FillRich(set);
    auto *holder = new TCardHolder(&set);
    holder->SetName(AnsiFromUtf8(u8"=KIND()"));
    for (size_t i = 0; i < count; ++i) {
        auto *card = new TCard(holder);
        card->SetName(Bytes(kTricky[i]));
        card->SetMsg(Bytes(QByteArray(kTricky[i]) + "\r\n" + kTricky[i]));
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
    lxw_format *NewFormat() const { return workbook_add_format(book_); }
    void Close() { QCOMPARE(workbook_close(book_), LXW_NO_ERROR); }

private:
    lxw_workbook *book_;
    lxw_worksheet *sheet_;
};

// A zip archive made member by member, for workbooks no spreadsheet program writes.
class Zip
{
public:
    explicit Zip(const QString &path) : zip_(zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE))
    {
        // The workbook names no relation: its first sheet is xl/worksheets/sheet1.xml.
        if (zip_)
            Add("xl/workbook.xml",
                "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                "<sheets><sheet name=\"S\" sheetId=\"1\"/></sheets></workbook>");
    }
    ~Zip()
    {
        if (zip_)
            zipClose(zip_, nullptr);
    }
    bool IsOpen() const { return zip_ != nullptr; }
    // A member deflated from the pieces `write` gives to its argument.
    void Add(const char *name, const std::function<void(const std::function<void(const QByteArray &)> &)> &write,
             int level = Z_DEFAULT_COMPRESSION)
    {
        zip_fileinfo info{};
        zipOpenNewFileInZip64(zip_, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, level, 1);
        write(
            [this](const QByteArray &piece) { zipWriteInFileInZip(zip_, piece.constData(), unsigned(piece.size())); });
        zipCloseFileInZip(zip_);
    }
    void Add(const char *name, const QByteArray &bytes)
    {
        Add(name, [&bytes](const auto &put) { put(bytes); });
    }
    // A member of the head, the unit `times` over and the tail, deflated as zip bombs are: the
    // unit is deflated once, on its own, and its blocks repeated.
    void AddRepeated(const char *name, const QByteArray &head, const QByteArray &unit, qint64 times,
                     const QByteArray &tail)
    {
        z_stream stream{};
        deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
        const auto deflated = [&stream](const QByteArray &in, int flush) {
            QByteArray out;
            stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
            stream.avail_in = uInt(in.size());
            char buffer[65536];
            do {
                stream.next_out = reinterpret_cast<Bytef *>(buffer);
                stream.avail_out = sizeof buffer;
                deflate(&stream, flush);
                out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
            } while (stream.avail_out == 0);
            return out;
        };
        const QByteArray packedHead = deflated(head, Z_FULL_FLUSH), packedUnit = deflated(unit, Z_FULL_FLUSH),
                         packedTail = deflated(tail, Z_FINISH);
        deflateEnd(&stream);
        const auto crc = [](const QByteArray &bytes) {
            return crc32(0, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size()));
        };
        uLong sum = crc(head);
        for (qint64 i = 0; i < times; ++i)
            sum = crc32_combine(sum, crc(unit), unit.size());
        sum = crc32_combine(sum, crc(tail), tail.size());
        zip_fileinfo info{};
        zipOpenNewFileInZip2_64(zip_, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9, 1, 1);
        const auto put = [this](const QByteArray &bytes) {
            zipWriteInFileInZip(zip_, bytes.constData(), unsigned(bytes.size()));
        };
        put(packedHead);
        for (qint64 i = 0; i < times; ++i)
            put(packedUnit);
        put(packedTail);
        zipCloseFileInZipRaw64(zip_, ZPOS64_T(head.size() + unit.size() * times + tail.size()), sum);
    }

private:
    zipFile zip_;
};

const QByteArray kSheetHead = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                              "<sheetData>";
const QByteArray kSheetTail = "</sheetData></worksheet>";

// A python3 that has openpyxl, or none.
QString PythonWithOpenpyxl()
{
    for (const QString &candidate : {QStandardPaths::findExecutable(u"python3"_s), u"/usr/bin/python3"_s}) {
        if (candidate.isEmpty() || !QFileInfo(candidate).isExecutable())
            continue;
        QProcess python;
        python.start(candidate, {u"-c"_s, u"import openpyxl"_s});
        if (python.waitForFinished(60000) && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0)
            return candidate;
    }
    return QString();
}

} // namespace

class TestCliXlsx : public Fixture
{
    Q_OBJECT

private:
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

    // --copies reads a workbook's first worksheet as it reads a CSV sheet, numbers as typed by a
    // spreadsheet program among its cells.
    void copiesFromAWorkbook()
    {
        TCardManager set;
        auto *kind = new TCardHolder(&set);
        kind->SetName("k");
        for (const char *name : {"a", "a", "b"})
            (new TCard(kind))->SetName(name);
        const QString kar = SaveSet(set, Path(u"copies.kar"_s));
        const QString path = Path(u"copies.xlsx"_s);
        lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
        lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
        const char *header[] = {"Kind", "Name", "Card", "Copies"};
        for (int c = 0; c < 4; ++c)
            worksheet_write_string(sheet, 0, lxw_col_t(c), header[c], nullptr);
        worksheet_write_string(sheet, 1, 0, "k", nullptr);
        worksheet_write_number(sheet, 1, 2, 2, nullptr); // the second "a"
        worksheet_write_number(sheet, 1, 3, 3, nullptr);
        worksheet_write_string(sheet, 2, 0, "k", nullptr);
        worksheet_write_string(sheet, 2, 1, "b", nullptr);
        worksheet_write_number(sheet, 2, 3, 0, nullptr);
        QCOMPARE(workbook_close(book), LXW_NO_ERROR);
        const Result r = Run({u"stats"_s, kar, u"--format"_s, u"json"_s, u"--copies"_s, path});
        QVERIFY2(r.code == 0, r.err.constData());
        QVERIFY2(r.out.contains("\"deck\": 4"), r.out.constData()); // 1 + 3 + 0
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

    // A number shown as a date or time is its serial number (45293 for 2 January 2024): it is
    // refused naming its cell, as a formula is; a number in any other format is the number.
    void dateCellsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("format"); // a format's code, or "#N" for the built-in format N
        QTest::addColumn<bool>("date");
        QTest::newRow("built-in 14 (m/d/yyyy)") << "#14"_ba << true;
        QTest::newRow("built-in 22 (m/d/yyyy h:mm)") << "#22"_ba << true;
        QTest::newRow("built-in 46 ([h]:mm:ss)") << "#46"_ba << true;
        QTest::newRow("built-in 31 (yyyy年m月d日 in Japanese)") << "#31"_ba << true;
        QTest::newRow("built-in 57 (the era in Japanese)") << "#57"_ba << true;
        QTest::newRow("yyyy/m/d") << "yyyy/m/d"_ba << true;
        QTest::newRow("d-mmm") << "d-mmm"_ba << true;
        QTest::newRow("h:mm AM/PM") << "h:mm AM/PM"_ba << true;
        QTest::newRow("[mm]:ss") << "[mm]:ss"_ba << true;
        QTest::newRow("[$-411]ggge\"年\"m\"月\"d\"日\"") << u"[$-411]ggge\"年\"m\"月\"d\"日\""_s.toUtf8() << true;
        QTest::newRow("General") << "#0"_ba << false;
        QTest::newRow("built-in 3 (#,##0)") << "#3"_ba << false;
        QTest::newRow("0.00") << "0.00"_ba << false;
        QTest::newRow("[Red]0;[Blue]-0") << "[Red]0;[Blue]-0"_ba << false;
        QTest::newRow("letters quoted and escaped") << R"(0" days"\h)"_ba << false;
        QTest::newRow("0.0E+00") << "0.0E+00"_ba << false;
        QTest::newRow("text (@)") << "@"_ba << false;
    }
    void dateCellsAreRefused()
    {
        QFETCH(QByteArray, format);
        QFETCH(bool, date);
        const QString path = Path(u"date.xlsx"_s);
        {
            Book book(path);
            lxw_format *shown = book.NewFormat();
            if (format.startsWith('#'))
                format_set_num_format_index(shown, uint8_t(format.mid(1).toInt()));
            else
                format_set_num_format(shown, format.constData());
            worksheet_write_string(book.Sheet(), 1, 0, "k", nullptr);
            worksheet_write_string(book.Sheet(), 1, 1, "n", nullptr);
            worksheet_write_number(book.Sheet(), 1, 2, 45293, shown);
            book.Close();
        }
        TCardManager set;
        try {
            kartelo::cli::xlsx::XlsxToSet(ReadAll(path), set, [](const QString &) { return TBitmap(); });
            QVERIFY2(!date, "a date was taken for a number");
            QCOMPARE(set.Items(0)->Items(0)->AddRes, 45293);
        } catch (const kartelo::cli::csv::ECsvError &e) {
            QVERIFY2(date, qPrintable(e.Message()));
            QCOMPARE(e.Message(),
                     u"row 2, column C: a date or time (the number 45293 formatted as one); enter it as "
                     u"text where it is a name or message, or as a plain number"_s);
        }
    }

    // The same through build, for a date as a name, and for the cells other programs write:
    // a date cell (t="d") and a formula shared from another cell.
    void datesAndSharedFormulasNameTheirCell()
    {
        const QString named = Path(u"date-name.xlsx"_s);
        {
            Book book(named);
            lxw_datetime day = {2024, 1, 2, 0, 0, 0};
            lxw_format *shown = book.NewFormat();
            format_set_num_format(shown, "yyyy/m/d");
            worksheet_write_string(book.Sheet(), 1, 0, "k", nullptr);
            worksheet_write_datetime(book.Sheet(), 1, 1, &day, shown);
            book.Close();
        }
        Result r = Run({u"build"_s, named, Path(u"d.kar"_s)});
        QCOMPARE(r.code, 1);
        QCOMPARE(r.ErrorLines().value(0),
                 named
                     + u": row 2, column B: a date or time (the number 45293 formatted as "
                       u"one); enter it as text where it is a name or message, or as a "
                       u"plain number"_s);
        QVERIFY(!QFileInfo::exists(Path(u"d.kar"_s)));

        const QString header = u"<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Kind</t></is></c>"
                               u"<c r=\"B1\" t=\"inlineStr\"><is><t>AddRes</t></is></c></row>"_s;
        const struct
        {
            const char *file;
            QString cells, message;
        } cases[] = {{"date-cell.xlsx", u"<c r=\"B2\" t=\"d\"><v>2024-01-02T00:00:00</v></c>"_s,
                      u"row 2, column B: a date or time (2024-01-02T00:00:00); enter it as text where it is a name or "
                      u"message, or as a plain number"_s},
                     {"shared-formula.xlsx", u"<c r=\"B2\"><f t=\"shared\" si=\"0\"/><v>3</v></c>"_s,
                      u"row 2, column B: a formula (one shared with another cell); enter its value, as text where it "
                      u"is a name or message"_s}};
        for (const auto &c : cases) {
            const QString path = Path(QString::fromLatin1(c.file));
            {
                Zip zip(path);
                QVERIFY(zip.IsOpen());
                zip.Add("xl/worksheets/sheet1.xml",
                        kSheetHead + header.toUtf8() + "<row r=\"2\">"
                            + "<c r=\"A2\" t=\"inlineStr\"><is><t>k</t></is></c>" + c.cells.toUtf8() + "</row>"
                            + kSheetTail);
            }
            r = Run({u"build"_s, path, Path(u"d.kar"_s)});
            QCOMPARE(r.code, 1);
            QCOMPARE(r.ErrorLines().value(0), path + u": "_s + c.message);
        }
    }

    // Texts holding _xHHHH_, and texts guarded by an apostrophe, through openpyxl: it reads the
    // workbook as Excel does, and saves its cells as CSV as a spreadsheet program does, which
    // build reads back into the very set. A date openpyxl writes is refused naming its cell.
    void throughOpenpyxl()
    {
        const QString python = PythonWithOpenpyxl();
        if (python.isEmpty())
            QSKIP("python3 with openpyxl is not installed (scripts/setup tests installs it): not run");
        TCardManager set;
        auto *holder = new TCardHolder(&set);
        holder->SetName(Bytes("=KIND()"));
        // openpyxl 3.0 reads _x005F_ wherever it stands as nothing, so texts that hold it
        // themselves are left to the tests of our reader.
        for (const char *text : {"_x0041_", "a_x000D_b_x00e9_", "x_x41_x_x00410_", "'=x", "''=y", "=1+1", "-3", "'007",
                                 "007", "line\r\nbreak"}) {
            auto *card = new TCard(holder);
            card->SetName(Bytes(text));
            card->SetMsg(Bytes(text));
            card->Dqn = -7;
        }
        const QString kar = SaveSet(set, Path(u"py.kar"_s)), xlsx = Path(u"py.xlsx"_s), csv = Path(u"py.csv"_s);
        QCOMPARE(Run({u"dump"_s, kar, u"--format"_s, u"xlsx"_s, u"--output"_s, xlsx}).code, 0);
        const QString script = uR"(
import csv, datetime, sys, openpyxl
sheet = openpyxl.load_workbook(sys.argv[1]).active
with open(sys.argv[2], "w", encoding="utf-8-sig", newline="") as out:
    writer = csv.writer(out, lineterminator="\r\n")
    for row in sheet.iter_rows(values_only=True):
        writer.writerow(["" if v is None else str(v) for v in row])
book = openpyxl.Workbook()
book.active.append(["Kind", "Name", "Dqn"])
book.active.append(["k", datetime.datetime(2024, 1, 2), 5])
book.save(sys.argv[3])
)"_s;
        QProcess process;
        process.start(python, {u"-c"_s, script, xlsx, csv, Path(u"py-date.xlsx"_s)});
        QVERIFY(process.waitForFinished(60000));
        QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
        Result r = Run({u"build"_s, csv, Path(u"py-built.kar"_s)});
        QVERIFY2(r.code == 0, r.err.constData());
        QCOMPARE(ReadAll(Path(u"py-built.kar"_s)), ReadAll(kar));

        r = Run({u"build"_s, Path(u"py-date.xlsx"_s), Path(u"py-date.kar"_s)});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.ErrorLines().value(0).startsWith(Path(u"py-date.xlsx"_s) + u": row 2, column B: a date or time"_s),
                 r.err.constData());
    }

    // Gnumeric's ssconvert saves the workbook as a workbook and as CSV; build reads back the
    // very set from each. Gnumeric 1.12 reads _xHHHH_ as it stands, the escapes of characters
    // and of underscores alike, so the texts holding it are left out.
    void throughGnumeric()
    {
        const QString ssconvert = QStandardPaths::findExecutable(u"ssconvert"_s);
        if (ssconvert.isEmpty())
            QSKIP("ssconvert (gnumeric) is not installed: the round trip through Gnumeric is not run");
        TCardManager set;
        FillTricky(set, std::size(kTricky) - 4);
        const QString kar = SaveSet(set, Path(u"gn.kar"_s)), pictures = Path(u"gn-pictures"_s);
        const QString xlsx = Path(u"gn.xlsx"_s);
        QCOMPARE(Run({u"dump"_s, kar, u"--format"_s, u"xlsx"_s, u"--pictures"_s, pictures, u"--output"_s, xlsx}).code,
                 0);
        for (const QString &saved : {u"gn-saved.xlsx"_s, u"gn-saved.csv"_s}) {
            QProcess gnumeric;
            gnumeric.start(ssconvert, {xlsx, Path(saved)});
            QVERIFY(gnumeric.waitForFinished(240000));
            QVERIFY2(gnumeric.exitCode() == 0, gnumeric.readAllStandardError().constData());
            const Result r = Run({u"build"_s, Path(saved), Path(u"gn-built.kar"_s), u"--back"_s,
                                  pictures + u"/back.bmp"_s, u"--mask"_s, pictures + u"/mask.bmp"_s});
            QVERIFY2(r.code == 0, r.err.constData());
            const Result differences = Run({u"diff"_s, kar, Path(u"gn-built.kar"_s)});
            QVERIFY2(differences.code == 0, qPrintable(saved + u'\n' + QString::fromUtf8(differences.out)));
            QCOMPARE(ReadAll(Path(u"gn-built.kar"_s)), ReadAll(kar));
        }
    }

    // Workbooks made to take all memory or time, each refused naming the bound it passes, by
    // a tool whose address space is capped well below what reading them whole would take.
    void bombsAreRefusedWithTheirBound_data()
    {
        QTest::addColumn<int>("bomb");
        QTest::addColumn<QString>("message");
        QTest::newRow("a sheet unpacking to 2 GiB")
            << 0
            << u"the workbook's xl/worksheets/sheet1.xml unpacks to more than 200 times its packed size, the most a "
               u"workbook is read to"_s;
        QTest::newRow("shared strings unpacking to 2 GiB")
            << 1
            << u"the workbook's xl/sharedStrings.xml unpacks to more than 200 times its packed size, the most a "
               u"workbook is read to"_s;
        QTest::newRow("a sheet unpacking to 300 MiB at a ratio of 50")
            << 2
            << u"the workbook's xl/worksheets/sheet1.xml unpacks to more than 256 MiB, the most a workbook is read to"_s;
        QTest::newRow("blank cells")
            << 3
            << u"row 262145, column P: the worksheet has more than 4194304 cells (blank ones too), the most a workbook "
               u"is read to"_s;
        QTest::newRow("a cell at column XFD in 2,000 rows")
            << 4
            << u"row 1025, column XFD: the worksheet's cells span 1025 rows by 16384 columns, more than the 16777216 "
               u"cells a workbook is read to"_s;
        QTest::newRow("a shared string of a million characters in 200 cells")
            << 6
            << u"row 136, column A: the worksheet's cells hold more than 134217728 characters, the most a workbook is "
               u"read to"_s;
        QTest::newRow("a row past 1,048,576")
            << 5 << u"row 1048577: the worksheet has more than 1048576 rows, the most a workbook is read to"_s;
    }
    void bombsAreRefusedWithTheirBound()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the sanitizer's shadow memory counts against an address space limit");
#endif
        QFETCH(int, bomb);
        QFETCH(QString, message);
        const QString path = Path(u"bomb.xlsx"_s);
        QFile::remove(path);
        {
            Zip zip(path);
            QVERIFY(zip.IsOpen());
            const QByteArray kind = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Kind</t></is></c></row>";
            // Low-entropy noise: elements or attribute letters that compress some, not a thousandfold.
            quint32 seed = 12345;
            const auto noise = [&seed](qsizetype size, const char *one, const char *other, quint32 oneIn) {
                QByteArray bytes;
                while (bytes.size() < size) {
                    seed = seed * 1103515245u + 12345u;
                    bytes += (seed >> 16) % oneIn == 0 ? one : other;
                }
                return bytes;
            };
            switch (bomb) {
            case 0:
                zip.AddRepeated("xl/worksheets/sheet1.xml", kSheetHead, QByteArray("<x/>").repeated(1 << 18), 2048,
                                kSheetTail);
                break;
            case 1:
                zip.AddRepeated("xl/sharedStrings.xml", "<sst>", QByteArray("<x/>").repeated(1 << 18), 2048, "</sst>");
                zip.Add("xl/worksheets/sheet1.xml", kSheetHead + kind + kSheetTail);
                break;
            case 2: {
                QByteArray unit;
                for (int i = 0; i < 256; ++i)
                    unit += "<x a=\"" + noise(4090, "a", "b", 32) + "\"/>";
                zip.AddRepeated("xl/worksheets/sheet1.xml", kSheetHead + kind, unit, 300, kSheetTail);
            } break;
            case 3:
                zip.Add(
                    "xl/worksheets/sheet1.xml",
                    [&](const auto &put) {
                        put(kSheetHead + kind);
                        for (int row = 0; row < 300000; ++row)
                            put("<row>" + noise(16 * 10, "<c s=\"1\"/>", "<c s=\"2\"/>", 2) + "</row>");
                        put(kSheetTail);
                    },
                    1);
                break;
            case 4:
                zip.Add("xl/worksheets/sheet1.xml", [&](const auto &put) {
                    put(kSheetHead + "<row r=\"1\"><c r=\"XFD1\" t=\"inlineStr\"><is><t>Kind</t></is></c></row>");
                    for (int row = 2; row <= 2000; ++row)
                        put("<row r=\"" + QByteArray::number(row) + "\"><c r=\"XFD" + QByteArray::number(row)
                            + "\"><v>1</v></c></row>");
                    put(kSheetTail);
                });
                break;
            case 6:
                zip.Add("xl/sharedStrings.xml", "<sst><si><t>" + QByteArray(1000000, 'a') + "</t></si></sst>");
                zip.Add("xl/worksheets/sheet1.xml", [&](const auto &put) {
                    put(kSheetHead + "<row><c t=\"inlineStr\"><is><t>Name</t></is></c></row>");
                    for (int row = 2; row <= 200; ++row)
                        put("<row><c t=\"s\"><v>0</v></c></row>");
                    put(kSheetTail);
                });
                break;
            case 5:
                zip.Add("xl/worksheets/sheet1.xml",
                        kSheetHead + kind + "<row r=\"1048577\"><c><v>1</v></c></row>" + kSheetTail);
                break;
            }
        }
        const Result r = Run({u"build"_s, path, Path(u"bomb.kar"_s)}, {}, [] {
            const rlimit limit{rlim_t(384) << 20, rlim_t(384) << 20};
            setrlimit(RLIMIT_AS, &limit);
        });
        QCOMPARE(r.ErrorLines().value(0), path + u": "_s + message);
        QCOMPARE(r.code, 1);
        QVERIFY(!QFileInfo::exists(Path(u"bomb.kar"_s)));
    }

    // LibreOffice opens the workbook and saves it again, as a workbook and as CSV; build reads
    // back the very set from each (texts guarded by an apostrophe, ''=y, among them).
    void throughLibreOffice()
    {
        const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
        if (soffice.isEmpty())
            QSKIP("soffice is not installed: the round trip through LibreOffice is not run");
        TCardManager set;
        FillTricky(set, std::size(kTricky) - 1);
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
        // CSV: commas, double quotes, UTF-8, as the README tells to save it.
        for (const auto &[to, from, folder] :
             {std::tuple(u"ods"_s, xlsx, u"saved"_s), std::tuple(u"xlsx"_s, Path(u"saved/lo.ods"_s), u"back"_s),
              std::tuple(u"csv:Text - txt - csv (StarCalc):44,34,76"_s, xlsx, u"csv"_s)}) {
            QProcess office;
            office.start(soffice, {profile, u"--headless"_s, u"--convert-to"_s, to, u"--outdir"_s, Path(folder), from});
            QVERIFY(office.waitForFinished(240000));
            QCOMPARE(office.exitCode(), 0);
        }
        for (const QString &saved : {u"back/lo.xlsx"_s, u"csv/lo.csv"_s}) {
            const Result r = Run({u"build"_s, Path(saved), Path(u"lo-built.kar"_s), u"--back"_s,
                                  pictures + u"/back.bmp"_s, u"--mask"_s, pictures + u"/mask.bmp"_s});
            QVERIFY2(r.code == 0, r.err.constData());
            const Result differences = Run({u"diff"_s, kar, Path(u"lo-built.kar"_s)});
            QVERIFY2(differences.code == 0, qPrintable(saved + u'\n' + QString::fromUtf8(differences.out)));
            QCOMPARE(ReadAll(Path(u"lo-built.kar"_s)), ReadAll(kar));
        }
    }
};

QTEST_MAIN(TestCliXlsx)
#include "tst_clixlsx.moc"
