#include "xlsxset.h"

#include "csvcodec.h"
#include "errors.h"
#include "filename.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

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
// program writes them (LF; the sheet's reader makes them CR LF again). A text holding a tab is
// written {hex:...}: LibreOffice drops tabs from the workbooks it saves.
QString WorkbookText(const QString &cell)
{
    if (!csv::IsHexCell(cell) && cell.contains(u'\t')) {
        // A kind's name keeps the mark that keeps kinds of one name apart outside its escape.
        static const QRegularExpression kindNumber(u" \\{#[0-9]+\\}$"_s);
        const qsizetype mark = kindNumber.match(cell).capturedStart();
        const QString name = mark >= 0 ? cell.left(mark) : cell;
        return csv::HexCell(csv::CellToText(name)) + (mark >= 0 ? cell.mid(mark) : QString());
    }
    QString text = cell.startsWith(u'\'') && csv::RunsAsFormula(QStringView(cell).sliced(1)) ? cell.mid(1) : cell;
    return text.replace(u"\r\n"_s, u"\n"_s);
}

// The other way: the sheet's cell of a workbook's text.
QString SheetText(const QString &text) { return csv::RunsAsFormula(text) ? u'\'' + text : text; }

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

// OOXML writes a character XML cannot hold as _xHHHH_.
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
        throw KarteloError(u"the workbook cannot be written (%1)"_s.arg(QString::fromUtf8(lxw_strerror(error))));
}

// The file named in an open archive, whole; nothing when it is not there.
std::optional<QByteArray> ReadEntry(unzFile zip, const char *name)
{
    if (unzLocateFile(zip, name, 0) != UNZ_OK)
        return std::nullopt;
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK
        || unzOpenCurrentFile(zip) != UNZ_OK)
        throw KarteloError(u"the workbook's %1 cannot be read"_s.arg(QString::fromUtf8(name)));
    // Grown as it is read: the size the archive states is not trusted.
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const int count = unzReadCurrentFile(zip, buffer, sizeof buffer);
        if (count < 0) {
            unzCloseCurrentFile(zip);
            throw KarteloError(u"the workbook's %1 is damaged"_s.arg(QString::fromUtf8(name)));
        }
        if (count == 0)
            break;
        bytes.append(buffer, count);
    }
    if (unzCloseCurrentFile(zip) != UNZ_OK)
        throw KarteloError(u"the workbook's %1 is damaged"_s.arg(QString::fromUtf8(name)));
    return bytes;
}

void CheckXml(const QXmlStreamReader &xml, const QString &name)
{
    if (xml.hasError())
        throw KarteloError(u"the workbook's %1 is not well-formed XML: %2"_s.arg(name, xml.errorString()));
}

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

QStringList SharedStrings(unzFile zip)
{
    QStringList strings;
    const std::optional<QByteArray> bytes = ReadEntry(zip, "xl/sharedStrings.xml");
    if (!bytes)
        return strings;
    QXmlStreamReader xml(*bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"si"_s)
            strings.append(StringItem(xml));
    }
    CheckXml(xml, u"shared strings"_s);
    return strings;
}

// The archive path of the first worksheet, by the workbook and its relations.
QByteArray FirstSheetPath(unzFile zip)
{
    const std::optional<QByteArray> workbook = ReadEntry(zip, "xl/workbook.xml");
    if (!workbook)
        throw KarteloError(u"not a workbook (.xlsx): it holds no xl/workbook.xml"_s);
    QString id;
    QXmlStreamReader xml(*workbook);
    while (!xml.atEnd() && id.isEmpty()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"sheet"_s)
            for (const QXmlStreamAttribute &attribute : xml.attributes())
                if (attribute.name() == u"id"_s)
                    id = attribute.value().toString();
    }
    CheckXml(xml, u"workbook"_s);
    const std::optional<QByteArray> relations = ReadEntry(zip, "xl/_rels/workbook.xml.rels");
    if (!id.isEmpty() && relations) {
        QXmlStreamReader rels(*relations);
        while (!rels.atEnd()) {
            rels.readNext();
            if (rels.isStartElement() && rels.name() == u"Relationship"_s && rels.attributes().value(u"Id"_s) == id) {
                const QString target = rels.attributes().value(u"Target"_s).toString();
                return (target.startsWith(u'/') ? target.mid(1) : u"xl/"_s + target).toUtf8();
            }
        }
        CheckXml(rels, u"relations"_s);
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

struct Cell
{
    QString text;
    bool number = false;
};

// The cells of the worksheet's rows, by row and column, as the sheet's texts.
QList<QStringList> SheetRows(const QByteArray &sheet, const QStringList &strings)
{
    QList<QList<Cell>> cellRows;
    // Rows and columns beyond these are no card set's sheet (and would take all memory).
    constexpr qsizetype kMostRows = 1 << 22, kMostColumns = 1 << 14;
    QXmlStreamReader xml(sheet);
    qsizetype row = 0, column = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"row"_s) {
            bool ok = false;
            const qsizetype given = xml.attributes().value(u"r"_s).toLongLong(&ok);
            row = ok && given > row ? given : row + 1;
            column = 0;
            continue;
        }
        if (xml.name() != u"c"_s)
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        const std::pair<qsizetype, qsizetype> place = CellPlace(attributes.value(u"r"_s));
        column = place.first > 0 ? place.first : column + 1;
        if (place.second > 0)
            row = place.second;
        if (row > kMostRows || column > kMostColumns)
            throw csv::ECsvError(row, column, QString(), u"the worksheet is larger than a card set's sheet"_s);
        const QString type = attributes.value(u"t"_s).toString();
        QString value, formula;
        bool inlineText = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isEndElement() && xml.name() == u"c"_s)
                break;
            if (!xml.isStartElement())
                continue;
            if (xml.name() == u"f"_s)
                formula = xml.readElementText();
            else if (xml.name() == u"v"_s)
                value = xml.readElementText();
            else if (xml.name() == u"is"_s) {
                value = StringItem(xml);
                inlineText = true;
            }
        }
        if (!formula.isEmpty() || attributes.hasAttribute(u"f"_s))
            throw csv::ECsvError(
                row, column, QString(),
                u"a formula (=%1); enter its value, as text where it is a name or message"_s.arg(ShownText(formula)));
        Cell cell;
        if (type == u"s"_s) {
            bool ok = false;
            const qsizetype index = value.toLongLong(&ok);
            if (!ok || index < 0 || index >= strings.size())
                throw csv::ECsvError(row, column, QString(), u"a shared string the workbook does not hold"_s);
            cell.text = strings[index];
        } else if (type == u"inlineStr"_s || inlineText || type == u"str"_s) {
            cell.text = inlineText ? value : Unescape(value);
        } else if (type == u"b"_s) {
            cell.text = value == u"1"_s ? u"TRUE"_s : u"FALSE"_s;
        } else if (type == u"e"_s) {
            throw csv::ECsvError(row, column, QString(), u"an error value (%1)"_s.arg(ShownText(value)));
        } else if (!value.isEmpty()) {
            cell = {SheetNumber(value), true};
        }
        while (cellRows.size() < row)
            cellRows.append(QList<Cell>());
        QList<Cell> &cells = cellRows[row - 1];
        while (cells.size() < column)
            cells.append(Cell());
        cells[column - 1] = cell;
    }
    CheckXml(xml, u"worksheet"_s);
    // The header names the text columns; a text there goes back into the sheet's form, and a
    // number in one of them is its text.
    QList<QStringList> rows;
    QStringList header;
    for (const QList<Cell> &cells : cellRows) {
        QStringList &texts = rows.emplaceBack();
        for (qsizetype c = 0; c < cells.size(); ++c) {
            const bool text = rows.size() > 1 && !cells[c].number && IsTextColumn(header.value(c));
            texts.append(text ? SheetText(cells[c].text) : cells[c].text);
        }
        if (rows.size() == 1)
            header = texts;
    }
    return rows;
}

struct ZipCloser
{
    void operator()(void *zip) const { unzClose(zip); }
};

} // namespace

QByteArray SetToXlsx(const TCardManager &set, const csv::PictureToCell &picture)
{
    const QList<QStringList> rows = csv::Parse(csv::SetToCsv(set, picture));
    QTemporaryDir folder;
    if (!folder.isValid())
        throw KarteloError(u"no temporary folder for the workbook: %1"_s.arg(folder.errorString()));
    const QByteArray path = QFile::encodeName(folder.filePath(u"set.xlsx"_s));
    {
        Workbook book(path);
        if (!book.Get())
            throw KarteloError(u"the workbook cannot be made"_s);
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
            Check(worksheet_write_string(sheet, 0, lxw_col_t(c), header[c].toUtf8().constData(), heading));
        }
        worksheet_freeze_panes(sheet, 1, 0);
        for (qsizetype r = 1; r < rows.size(); ++r)
            for (qsizetype c = 0; c < rows[r].size() && c < header.size(); ++c) {
                const QString &cell = rows[r][c];
                if (cell.isEmpty())
                    continue;
                if (IsTextColumn(header[c]))
                    Check(worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c),
                                                 WorkbookText(cell).toUtf8().constData(), text));
                else
                    Check(worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), cell.toDouble(), nullptr));
            }
        Check(book.Close());
    }
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly))
        throw KarteloError(u"the workbook cannot be read back: %1"_s.arg(file.errorString()));
    return file.readAll();
}

QList<QStringList> XlsxRows(const QByteArray &bytes)
{
    // The archive is read from a file of its own: the zip reader takes a file.
    QTemporaryDir folder;
    if (!folder.isValid())
        throw KarteloError(u"no temporary folder for the workbook: %1"_s.arg(folder.errorString()));
    const QString path = folder.filePath(u"in.xlsx"_s);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
            throw KarteloError(u"the workbook cannot be read: %1"_s.arg(file.errorString()));
    }
    const std::unique_ptr<void, ZipCloser> zip(unzOpen64(QFile::encodeName(path).constData()));
    if (!zip) {
        QString hint;
        if (bytes.startsWith("\xEF\xBB\xBF") || bytes.contains(','))
            hint = u" (a CSV sheet is read from a file named *.csv, or with --format csv)"_s;
        throw KarteloError(u"not a workbook (.xlsx): it is no zip archive"_s + hint);
    }
    const QStringList strings = SharedStrings(zip.get());
    const QByteArray sheetPath = FirstSheetPath(zip.get());
    const std::optional<QByteArray> sheet = ReadEntry(zip.get(), sheetPath.constData());
    if (!sheet)
        throw KarteloError(u"the workbook has no worksheet %1"_s.arg(QString::fromUtf8(sheetPath)));
    return SheetRows(*sheet, strings);
}

void XlsxToSet(const QByteArray &bytes, TCardManager &set, const csv::PictureFromCell &picture)
{
    QString text;
    for (const QStringList &cells : XlsxRows(bytes))
        csv::AppendRecord(text, cells);
    csv::CsvToSet(text, set, picture);
}

} // namespace kartelo::cli::xlsx
