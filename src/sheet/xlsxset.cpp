#include "xlsxset.h"

#include "csvcodec.h"
#include "errors.h"
#include "filename.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include <unzip.h>
#include <xlsxwriter.h>

using namespace Qt::Literals::StringLiterals;

namespace kartelo::cli::xlsx {

namespace {

// The columns that hold texts; the others hold numbers.
bool IsTextColumn(const QString &name)
{
    return name == u"Kind"_s || name == u"Name"_s || name == u"Msg"_s || name == u"Bitmap"_s;
}

// A text cell of the sheet as the workbook holds it: without the apostrophe that keeps a CSV
// cell from running as a formula (a text cell never runs), and its line breaks as a spreadsheet
// program writes them (LF; the sheet's reader makes them CR LF again). The apostrophe stays in
// front of a text that itself begins with one ("''=x" for "'=x"), so that a spreadsheet program
// saving the workbook as CSV writes the cell the CSV reader takes for that text. A text holding
// a tab is written {hex:...}: LibreOffice drops tabs from the workbooks it saves.
QString WorkbookText(const QString &cell)
{
    if (!csv::IsHexCell(cell) && cell.contains(u'\t')) {
        // A kind's name keeps the mark that keeps kinds of one name apart outside its escape.
        static const QRegularExpression kindNumber(u" \\{#[0-9]+\\}$"_s);
        const qsizetype mark = kindNumber.match(cell).capturedStart();
        const QString name = mark >= 0 ? cell.left(mark) : cell;
        return csv::HexCell(csv::CellToText(name)) + (mark >= 0 ? cell.mid(mark) : QString());
    }
    const bool guard = cell.startsWith(u'\'') && csv::RunsAsFormula(QStringView(cell).sliced(1));
    QString text = guard && !QStringView(cell).sliced(1).startsWith(u'\'') ? cell.mid(1) : cell;
    return text.replace(u"\r\n"_s, u"\n"_s);
}

// The other way: the sheet's cell of a workbook's text. A text that begins with an apostrophe
// is the cell as it is.
QString SheetText(const QString &text)
{
    return csv::RunsAsFormula(text) && !text.startsWith(u'\'') ? u'\'' + text : text;
}

// A number of the workbook as the sheet writes it: a whole number without a fraction or an
// exponent; any other number as the workbook writes it (the sheet's reader then names it).
QString SheetNumber(const QString &value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (ok && std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 9.0e15)
        return QString::number(qint64(number));
    return value;
}

// OOXML writes a character XML cannot hold as _xHHHH_, and the underscore that begins such a
// sequence in a text as _x005F_ (ST_Xstring): "_x005F_x0041_" is the text "_x0041_".
QString Unescape(const QString &text)
{
    if (!text.contains(u"_x"_s))
        return text;
    static const QRegularExpression escape(u"_x([0-9A-Fa-f]{4})_"_s);
    QString out;
    qsizetype last = 0;
    for (const QRegularExpressionMatch &match : escape.globalMatch(text)) {
        out += QStringView(text).sliced(last, match.capturedStart() - last);
        out += QChar(char16_t(match.captured(1).toUShort(nullptr, 16)));
        last = match.capturedEnd();
    }
    return out + text.mid(last);
}

// The other way, for the texts the workbook is given: libxlsxwriter writes the control
// characters as _xHHHH_ itself but leaves a text's own _xHHHH_ as it is, which every reader
// would then take for the character.
QByteArray Escape(const QString &text)
{
    static const QRegularExpression sequence(u"_(?=x[0-9A-Fa-f]{4}_)"_s);
    return (text.contains(u"_x"_s) ? QString(text).replace(sequence, u"_x005F_"_s) : text).toUtf8();
}

class Workbook
{
public:
    explicit Workbook(const QByteArray &path) : book_(workbook_new(path.constData())) {}
    ~Workbook()
    {
        if (book_)
            workbook_close(book_);
    }
    lxw_workbook *Get() const { return book_; }
    // Writes the file; the workbook is gone after.
    lxw_error Close()
    {
        const lxw_error error = workbook_close(book_);
        book_ = nullptr;
        return error;
    }

private:
    lxw_workbook *book_;
};

void Check(lxw_error error)
{
    if (error != LXW_NO_ERROR)
        throw EKarteloError(u"the workbook cannot be written (%1)"_s.arg(QString::fromUtf8(lxw_strerror(error))));
}

// What a workbook is read to. A member of the archive is unpacked a piece at a time as its XML
// is read, and read no further than these: a card set's sheet is far below them, and a file
// made to take all memory or time (a zip bomb, a sheet of millions of blank cells, a lone cell
// at the last column of thousands of rows, a long shared string named by many cells) is refused
// when it passes one.
constexpr qint64 kMostUnpacked = qint64(256) << 20; // bytes of any member
constexpr qint64 kMostRatio = 200;                  // unpacked bytes per packed byte read, past the first MiB
constexpr qint64 kRatioGrace = qint64(1) << 20;
constexpr qsizetype kMostRows = 1 << 20, kMostColumns = 1 << 14; // as spreadsheet programs have
constexpr qint64 kMostArea = qint64(1) << 24;                    // rows × columns up to the last cell holding a value
constexpr qint64 kMostCells = qint64(1) << 22;                   // cells, blank ones included, and shared strings
constexpr qint64 kMostText = qint64(1) << 27; // characters of all cells (a shared string counts each time)
constexpr qsizetype kMostFormats = 1 << 16;   // cell formats of the styles

// The archive read through minizip from a device that can seek, counting the bytes read.
struct Source
{
    QIODevice *device;
    qint64 read = 0;
};
voidpf OpenDevice(voidpf opaque, const void *, int) { return opaque; }
uLong ReadDevice(voidpf, voidpf stream, void *buffer, uLong size)
{
    auto *source = static_cast<Source *>(stream);
    const qint64 count = source->device->read(static_cast<char *>(buffer), qint64(size));
    source->read += std::max<qint64>(count, 0);
    return count > 0 ? uLong(count) : 0;
}
uLong WriteDevice(voidpf, voidpf, const void *, uLong) { return 0; }
ZPOS64_T TellDevice(voidpf, voidpf stream) { return ZPOS64_T(static_cast<Source *>(stream)->device->pos()); }
long SeekDevice(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    QIODevice *device = static_cast<Source *>(stream)->device;
    const qint64 base = origin == ZLIB_FILEFUNC_SEEK_CUR ? device->pos()
        : origin == ZLIB_FILEFUNC_SEEK_END               ? device->size()
                                                         : 0;
    const qint64 to = base + qint64(offset);
    return to >= 0 && to <= device->size() && device->seek(to) ? 0 : -1;
}
int CloseDevice(voidpf, voidpf) { return 0; }
int DeviceError(voidpf, voidpf) { return 0; }

struct ZipCloser
{
    void operator()(void *zip) const { unzClose(zip); }
};

class Archive
{
public:
    explicit Archive(QIODevice &device) : source_(std::make_unique<Source>(Source{&device}))
    {
        zlib_filefunc64_def functions = {OpenDevice, ReadDevice,  WriteDevice, TellDevice,
                                         SeekDevice, CloseDevice, DeviceError, source_.get()};
        zip_.reset(unzOpen2_64("workbook", &functions));
        if (!zip_) {
            QString hint;
            if (device.seek(0)) {
                const QByteArray start = device.read(4096);
                if (start.startsWith("\xEF\xBB\xBF") || start.contains(','))
                    hint = u" (a CSV sheet is read from a file named *.csv, or with --format csv)"_s;
            }
            throw EKarteloError(u"not a workbook (.xlsx): it is no zip archive"_s + hint);
        }
    }
    unzFile Get() const { return zip_.get(); }
    // The bytes of the archive read so far.
    qint64 Read() const { return source_->read; }

private:
    std::unique_ptr<Source> source_;
    std::unique_ptr<void, ZipCloser> zip_;
};

// One member of the archive, unpacked as it is read. A read past a bound, or of damaged data,
// ends the data early: Check then names the fault before anything else.
class Member : public QIODevice
{
public:
    Member(const Archive &archive, const char *name)
        : archive_(archive), zip_(archive.Get()), name_(QString::fromUtf8(name))
    {
        if (unzLocateFile(zip_, name, 0) != UNZ_OK)
            return;
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK
            || unzOpenCurrentFile(zip_) != UNZ_OK)
            throw EKarteloError(u"the workbook's %1 cannot be read"_s.arg(name_));
        start_ = archive.Read();
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    ~Member() override
    {
        if (isOpen())
            unzCloseCurrentFile(zip_);
    }
    bool isSequential() const override { return true; }
    // Whether the archive holds it.
    bool Found() const { return isOpen(); }
    // Throws for a bound passed or damaged data, then for XML that is not well-formed.
    void Check(const QXmlStreamReader &xml)
    {
        if (!fault_.isEmpty())
            throw EKarteloError(fault_);
        if (xml.hasError())
            throw EKarteloError(u"the workbook's %1 is not well-formed XML: %2"_s.arg(name_, xml.errorString()));
        if (isOpen()) {
            close();
            if (unzCloseCurrentFile(zip_) == UNZ_CRCERROR)
                throw EKarteloError(u"the workbook's %1 is damaged"_s.arg(name_));
        }
    }

protected:
    qint64 readData(char *data, qint64 size) override
    {
        if (!fault_.isEmpty())
            return -1;
        const int count = unzReadCurrentFile(zip_, data, unsigned(std::min<qint64>(size, 1 << 16)));
        if (count < 0) {
            fault_ = u"the workbook's %1 is damaged"_s.arg(name_);
            return -1;
        }
        unpacked_ += count;
        if (unpacked_ > kMostUnpacked)
            fault_ = u"the workbook's %1 unpacks to more than %2 MiB, the most a workbook is read to"_s.arg(name_).arg(
                kMostUnpacked >> 20);
        else if (unpacked_ > kRatioGrace && unpacked_ > kMostRatio * (archive_.Read() - start_))
            fault_ = u"the workbook's %1 unpacks to more than %2 times its packed size, the most a workbook is "
                     u"read to"_s.arg(name_)
                         .arg(kMostRatio);
        return fault_.isEmpty() ? count : -1;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    const Archive &archive_;
    unzFile zip_;
    QString name_;
    qint64 start_ = 0; // the archive's bytes read before the member's
    qint64 unpacked_ = 0;
    QString fault_;
};

// The text of an <si> or <is>: every <t> in it, leaving out the phonetic guides (<rPh>).
QString StringItem(QXmlStreamReader &xml)
{
    QString text;
    int phonetic = 0;
    const QString end = xml.name().toString();
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"rPh"_s)
            ++phonetic;
        else if (xml.isEndElement() && xml.name() == u"rPh"_s)
            --phonetic;
        else if (xml.isStartElement() && xml.name() == u"t"_s && phonetic == 0)
            text += xml.readElementText();
        else if (xml.isEndElement() && xml.name() == end)
            break;
    }
    return Unescape(text);
}

// The shared strings, held in one text.
class SharedStrings
{
public:
    explicit SharedStrings(const Archive &archive)
    {
        Member member(archive, "xl/sharedStrings.xml");
        if (!member.Found())
            return;
        QXmlStreamReader xml(&member);
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement() || xml.name() != u"si"_s)
                continue;
            if (ends_.size() == kMostCells)
                throw EKarteloError(
                    u"the workbook holds more than %1 shared strings, the most a workbook is read to"_s.arg(
                        kMostCells));
            text_ += StringItem(xml);
            ends_.append(text_.size());
        }
        member.Check(xml);
        ends_.squeeze();
        text_.squeeze();
    }
    qsizetype Count() const { return ends_.size(); }
    QString At(qsizetype i) const
    {
        const qsizetype start = i > 0 ? ends_[i - 1] : 0;
        return text_.sliced(start, ends_[i] - start);
    }

private:
    QString text_;
    QList<qsizetype> ends_;
};

// Whether a number format's code shows a number as a date or time: a day, month, year, hour or
// second outside quotes, escapes and brackets, or an elapsed time ([h], [mm], [ss]).
bool IsDateCode(QStringView code)
{
    for (qsizetype i = 0; i < code.size(); ++i) {
        const char16_t c = QChar::toLower(code[i].unicode());
        if (c == u'"') {
            const qsizetype end = code.indexOf(u'"', i + 1);
            i = end < 0 ? code.size() : end;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i; // the next character is shown as it is
        } else if (c == u'[') {
            const qsizetype end = code.indexOf(u']', i + 1);
            const QStringView inside = code.sliced(i + 1, (end < 0 ? code.size() : end) - i - 1);
            static const QRegularExpression elapsed(u"^(h+|m+|s+)$"_s, QRegularExpression::CaseInsensitiveOption);
            if (elapsed.match(inside.toString()).hasMatch())
                return true;
            i = end < 0 ? code.size() : end;
        } else if (c == u'd' || c == u'm' || c == u'y' || c == u'h' || c == u's') {
            return true;
        }
    }
    return false;
}

// The number formats built into the format that show dates and times: 14–22 and 45–47, and in
// Japanese, Chinese and Korean 27–36 and 50–58.
bool IsDateFormatId(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

// Which cell formats (the s of a cell) show a number as a date or time.
QList<bool> DateFormats(const Archive &archive)
{
    Member member(archive, "xl/styles.xml");
    if (!member.Found())
        return {};
    QHash<int, bool> codes; // the formats the workbook defines, by id
    QList<int> formats;     // the number format of each cell format
    QXmlStreamReader xml(&member);
    QString section; // numFmts or cellXfs while inside one
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == section)
            section.clear();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"numFmts"_s || xml.name() == u"cellXfs"_s) {
            section = xml.name().toString();
        } else if (section == u"numFmts"_s && xml.name() == u"numFmt"_s) {
            bool ok = false;
            const int id = xml.attributes().value(u"numFmtId"_s).toInt(&ok);
            if (ok && codes.size() < kMostFormats)
                codes.insert(id, IsDateCode(xml.attributes().value(u"formatCode"_s)));
        } else if (section == u"cellXfs"_s && xml.name() == u"xf"_s) {
            if (formats.size() == kMostFormats)
                throw EKarteloError(u"the workbook's styles hold more than %1 cell formats, the most a workbook is "
                                    u"read to"_s.arg(kMostFormats));
            formats.append(xml.attributes().value(u"numFmtId"_s).toInt());
        }
    }
    member.Check(xml);
    QList<bool> dates;
    for (const int id : std::as_const(formats))
        dates.append(codes.contains(id) ? codes.value(id) : IsDateFormatId(id));
    return dates;
}

// The archive path of the first worksheet, by the workbook and its relations.
QByteArray FirstSheetPath(const Archive &archive)
{
    QString id;
    {
        Member workbook(archive, "xl/workbook.xml");
        if (!workbook.Found())
            throw EKarteloError(u"not a workbook (.xlsx): it holds no xl/workbook.xml"_s);
        QXmlStreamReader xml(&workbook);
        while (!xml.atEnd() && id.isEmpty()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"sheet"_s)
                for (const QXmlStreamAttribute &attribute : xml.attributes())
                    if (attribute.name() == u"id"_s)
                        id = attribute.value().toString();
        }
        if (id.isEmpty())
            workbook.Check(xml);
    }
    Member relations(archive, "xl/_rels/workbook.xml.rels");
    if (!id.isEmpty() && relations.Found()) {
        QXmlStreamReader rels(&relations);
        while (!rels.atEnd()) {
            rels.readNext();
            if (rels.isStartElement() && rels.name() == u"Relationship"_s && rels.attributes().value(u"Id"_s) == id) {
                const QString target = rels.attributes().value(u"Target"_s).toString();
                return (target.startsWith(u'/') ? target.mid(1) : u"xl/"_s + target).toUtf8();
            }
        }
        relations.Check(rels);
    }
    return "xl/worksheets/sheet1.xml";
}

// "C12" as its column (from 1) and row (from 1); {0, 0} for anything else.
std::pair<qsizetype, qsizetype> CellPlace(QStringView reference)
{
    qsizetype column = 0, i = 0;
    for (; i < reference.size() && reference[i] >= u'A' && reference[i] <= u'Z' && column < 1 << 20; ++i)
        column = column * 26 + (reference[i].unicode() - u'A' + 1);
    bool ok = false;
    const qsizetype row = reference.sliced(i).toLongLong(&ok);
    return ok && i > 0 && row > 0 ? std::pair(column, row) : std::pair<qsizetype, qsizetype>(0, 0);
}

// Reads the first worksheet's rows in order, each as the cells a sheet has (as the CSV reader
// gives them), a row at a time: rows the worksheet leaves out come as empty rows, so that a
// row's place is its number.
void EachRow(QIODevice &device, const std::function<void(QStringList &cells)> &record)
{
    const Archive archive(device);
    const SharedStrings strings(archive);
    const QList<bool> dateFormats = DateFormats(archive);
    const QByteArray sheetPath = FirstSheetPath(archive);
    Member sheet(archive, sheetPath.constData());
    if (!sheet.Found())
        throw EKarteloError(u"the workbook has no worksheet %1"_s.arg(QString::fromUtf8(sheetPath)));

    // The header names the text columns; a text there goes back into the sheet's form, and a
    // number in one of them is its text.
    QStringList header, cells;
    qsizetype given = 0;                     // the rows given so far
    qsizetype row = 0, column = 0;           // the cell being read
    qsizetype usedRows = 0, usedColumns = 0; // the area holding values
    qint64 cellCount = 0, textSize = 0;
    const auto giveRow = [&] {
        if (given == row)
            return;
        for (QStringList none; given < row - 1; ++given)
            record(none);
        ++given;
        if (given == 1)
            header = cells;
        record(cells);
        cells.clear();
    };
    QXmlStreamReader xml(&sheet);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"row"_s) {
            giveRow();
            bool ok = false;
            const qsizetype number = xml.attributes().value(u"r"_s).toLongLong(&ok);
            row = ok && number > row ? number : row + 1;
            column = 0;
            if (row > kMostRows)
                throw csv::ECsvError(
                    row, 0, QString(),
                    u"the worksheet has more than %1 rows, the most a workbook is read to"_s.arg(kMostRows));
            continue;
        }
        if (xml.name() != u"c"_s)
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        const std::pair<qsizetype, qsizetype> place = CellPlace(attributes.value(u"r"_s));
        if (place.second > row) { // a cell below its row element: its own row
            giveRow();
            row = std::min(place.second, kMostRows + 1);
        }
        row = std::max<qsizetype>(row, 1);
        column = place.first > 0 ? place.first : column + 1;
        if (row > kMostRows || column > kMostColumns)
            throw csv::ECsvError(std::min(row, kMostRows + 1), std::min(column, kMostColumns + 1), QString(),
                                 u"the worksheet is larger than a card set's sheet: it has more than %1 rows or %2 "
                                 u"columns"_s.arg(kMostRows)
                                     .arg(kMostColumns));
        if (++cellCount > kMostCells)
            throw csv::ECsvError(row, column, QString(),
                                 u"the worksheet has more than %1 cells (blank ones too), the most a workbook is "
                                 u"read to"_s.arg(kMostCells));
        const QString type = attributes.value(u"t"_s).toString();
        QString value, formula;
        bool inlineText = false, hasFormula = attributes.hasAttribute(u"f"_s);
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isEndElement() && xml.name() == u"c"_s)
                break;
            if (!xml.isStartElement())
                continue;
            if (xml.name() == u"f"_s) {
                hasFormula = true;
                formula = xml.readElementText();
            } else if (xml.name() == u"v"_s) {
                value = xml.readElementText();
            } else if (xml.name() == u"is"_s) {
                value = StringItem(xml);
                inlineText = true;
            }
        }
        if (hasFormula)
            throw csv::ECsvError(row, column, QString(),
                                 formula.isEmpty()
                                     ? u"a formula (one shared with another cell); enter its value, as text where it "
                                       u"is a name or message"_s
                                     : u"a formula (=%1); enter its value, as text where it is a name or message"_s.arg(
                                         ShownText(formula)));
        QString text;
        bool number = false;
        if (type == u"s"_s) {
            bool ok = false;
            const qsizetype index = value.toLongLong(&ok);
            if (!ok || index < 0 || index >= strings.Count())
                throw csv::ECsvError(row, column, QString(), u"a shared string the workbook does not hold"_s);
            text = strings.At(index);
        } else if (type == u"inlineStr"_s || inlineText || type == u"str"_s) {
            text = inlineText ? value : Unescape(value);
        } else if (type == u"b"_s) {
            text = value == u"1"_s ? u"TRUE"_s : u"FALSE"_s;
        } else if (type == u"e"_s) {
            throw csv::ECsvError(row, column, QString(), u"an error value (%1)"_s.arg(ShownText(value)));
        } else if (type == u"d"_s) {
            throw csv::ECsvError(row, column, QString(),
                                 u"a date or time (%1); enter it as text where it is a name or message, or as a plain "
                                 u"number"_s.arg(ShownText(value)));
        } else if (!value.isEmpty()) {
            if (dateFormats.value(attributes.value(u"s"_s).toInt()))
                throw csv::ECsvError(row, column, QString(),
                                     u"a date or time (the number %1 formatted as one); enter it as text where it is "
                                     u"a name or message, or as a plain number"_s.arg(ShownText(value)));
            text = SheetNumber(value);
            number = true;
        }
        if (text.isEmpty())
            continue;
        // A shared string is held by every cell that names it, and by the set after.
        if ((textSize += text.size()) > kMostText)
            throw csv::ECsvError(row, column, QString(),
                                 u"the worksheet's cells hold more than %1 characters, the most a workbook is read "
                                 u"to"_s.arg(kMostText));
        usedRows = row;
        usedColumns = std::max(usedColumns, column);
        if (qint64(usedRows) * usedColumns > kMostArea)
            throw csv::ECsvError(row, column, QString(),
                                 u"the worksheet's cells span %1 rows by %2 columns, more than the %3 cells a "
                                 u"workbook is read to"_s.arg(usedRows)
                                     .arg(usedColumns)
                                     .arg(kMostArea));
        if (given >= 1 && !number && IsTextColumn(header.value(column - 1)))
            text = SheetText(text);
        while (cells.size() < column)
            cells.append(QString());
        cells[column - 1] = text;
    }
    sheet.Check(xml);
    giveRow();
}

} // namespace

QByteArray SetToXlsx(const TCardManager &set, const csv::PictureToCell &picture)
{
    const QList<QStringList> rows = csv::Parse(csv::SetToCsv(set, picture));
    QTemporaryDir folder;
    if (!folder.isValid())
        throw EKarteloError(u"no temporary folder for the workbook: %1"_s.arg(folder.errorString()));
    const QByteArray path = QFile::encodeName(folder.filePath(u"set.xlsx"_s));
    {
        Workbook book(path);
        if (!book.Get())
            throw EKarteloError(u"the workbook cannot be made"_s);
        lxw_worksheet *sheet = workbook_add_worksheet(book.Get(), "Cards");
        lxw_format *text = workbook_add_format(book.Get());
        format_set_num_format(text, "@");
        lxw_format *heading = workbook_add_format(book.Get());
        format_set_num_format(heading, "@");
        format_set_bold(heading);
        const QStringList header = rows.value(0);
        for (qsizetype c = 0; c < header.size(); ++c) {
            const bool isText = IsTextColumn(header[c]);
            // Cells typed later into a text column are text as well.
            Check(worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), isText ? 16 : 8, isText ? text : nullptr));
            Check(worksheet_write_string(sheet, 0, lxw_col_t(c), Escape(header[c]).constData(), heading));
        }
        worksheet_freeze_panes(sheet, 1, 0);
        for (qsizetype r = 1; r < rows.size(); ++r)
            for (qsizetype c = 0; c < rows[r].size() && c < header.size(); ++c) {
                const QString &cell = rows[r][c];
                if (cell.isEmpty())
                    continue;
                if (IsTextColumn(header[c]))
                    Check(worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c),
                                                 Escape(WorkbookText(cell)).constData(), text));
                else
                    Check(worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), cell.toDouble(), nullptr));
            }
        Check(book.Close());
    }
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly))
        throw EKarteloError(u"the workbook cannot be read back: %1"_s.arg(file.errorString()));
    return file.readAll();
}

QList<QStringList> XlsxRows(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QList<QStringList> rows;
    EachRow(buffer, [&rows](QStringList &cells) { rows.append(cells); });
    return rows;
}

void XlsxToSet(QIODevice &device, TCardManager &set, const csv::PictureFromCell &picture)
{
    csv::RecordsToSet([&device](const auto &record) { EachRow(device, record); }, set, picture);
}

void XlsxToSet(const QByteArray &bytes, TCardManager &set, const csv::PictureFromCell &picture)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    XlsxToSet(buffer, set, picture);
}

} // namespace kartelo::cli::xlsx
