#pragma once

// Tables in HTML, the form in which spreadsheet programs (LibreOffice Calc, Excel) put cells on
// the clipboard and take them from it without asking how to read them.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <vector>

namespace kartelo::htmltable {

// An HTML document holding one table, built a row at a time.
class THtmlTable
{
public:
    THtmlTable();
    // Appends a row. The cells of the columns `text` marks are texts, marked so that
    // spreadsheets take them as text whatever they look like (007, 1/2, -3, =1+1): as LibreOffice
    // marks a cell formatted as text (sdnum with the format @) and as Excel does (x:str, and
    // mso-number-format in the cell's style); the others are left for the spreadsheet to read (numbers). In a text,
    // each line break (CR LF, LF or CR) is a <br>, and a space that HTML would fold away (at the
    // start or end of a line, or beside another space) a no-break space, which spreadsheets
    // take as a space.
    void AddRow(const QStringList &cells, const std::vector<bool> &text);
    // The document, the table closed; the table is empty after.
    QString TakeHtml();

private:
    QString html_;
};

// Reads the rows of the first table of an HTML text, as a web browser shows them, one list of
// cells each, one after another; `record` may take the cells away. A <br> is a line break (LF),
// and so is the edge of a paragraph within a cell; white space that holds a line break or a tab,
// as HTML is laid out, is folded into one space (none at the start or end of a cell or line),
// while spaces alone are kept (spreadsheets write a cell's spaces so); a no-break space is a
// space. A cell spanning columns or rows leaves empty cells where it spans. Returns false when
// the text holds no table.
bool ReadEach(QStringView html, const std::function<void(QStringList &cells)> &record);

} // namespace kartelo::htmltable
