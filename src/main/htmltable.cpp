#include "htmltable.h"

#include <QHash>

#include <algorithm>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace kartelo::htmltable {

namespace {

bool IsLineBreak(QChar c) { return c == u'\r' || c == u'\n'; }

// Appends the text with &, <, > and " as entities.
void AppendEscaped(QString &out, QChar c)
{
    switch (c.unicode()) {
    case u'&':
        out += u"&amp;"_s;
        break;
    case u'<':
        out += u"&lt;"_s;
        break;
    case u'>':
        out += u"&gt;"_s;
        break;
    case u'"':
        out += u"&quot;"_s;
        break;
    default:
        out += c;
    }
}

// A text cell's contents: lines apart by <br>, the spaces HTML would fold as &nbsp;.
void AppendText(QString &out, const QString &text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (IsLineBreak(c)) {
            out += u"<br>"_s;
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            continue;
        }
        if (c == u' ') {
            const bool alone = i > 0 && i + 1 < n && !IsLineBreak(text[i - 1]) && text[i - 1] != u' '
                && !IsLineBreak(text[i + 1]) && text[i + 1] != u' ';
            out += alone ? u" "_s : u"&nbsp;"_s;
            continue;
        }
        AppendEscaped(out, c);
    }
}

} // namespace

THtmlTable::THtmlTable()
{
    html_ = u"<html xmlns:x=\"urn:schemas-microsoft-com:office:excel\">\n<head>\n"
            u"<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\">\n"
            u"<style>td.t { mso-number-format: \"\\@\"; }</style>\n"
            u"</head>\n<body>\n<table>\n"_s;
}

void THtmlTable::AddRow(const QStringList &cells, const std::vector<bool> &text)
{
    html_ += u"<tr>"_s;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (size_t(i) < text.size() && text[size_t(i)]) {
            html_ += u"<td class=\"t\" x:str sdnum=\"1041;0;@\">"_s;
            AppendText(html_, cells[i]);
        } else {
            html_ += u"<td>"_s;
            for (const QChar c : cells[i])
                AppendEscaped(html_, c);
        }
        html_ += u"</td>"_s;
    }
    html_ += u"</tr>\n"_s;
}

QString THtmlTable::TakeHtml()
{
    html_ += u"</table>\n</body>\n</html>\n"_s;
    return std::exchange(html_, QString());
}

namespace {

bool IsSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }

bool IsNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u':' || u == u'-'
        || u == u'_';
}

// Whether the names are the same, case aside: most differ in their length already.
bool SameName(QStringView name, QStringView other)
{
    return name.size() == other.size() && name.compare(other, Qt::CaseInsensitive) == 0;
}

// A tag: its name, whether it closes, and the columns and rows a cell spans.
struct Tag
{
    QStringView name;
    bool closing = false;
    int columns = 1, rows = 1;
    bool Is(QStringView other) const { return SameName(name, other); }
};

// Reads the tag beginning at html[i] == '<' (a letter or '/' after it); returns the index past
// its '>' (or the end of the text).
qsizetype ReadTag(QStringView html, qsizetype i, Tag &tag)
{
    const qsizetype n = html.size();
    ++i;
    if (i < n && html[i] == u'/') {
        tag.closing = true;
        ++i;
    }
    const qsizetype start = i;
    while (i < n && IsNameChar(html[i]))
        ++i;
    tag.name = html.sliced(start, i - start);
    while (i < n && html[i] != u'>') {
        if (IsSpace(html[i]) || html[i] == u'/') {
            ++i;
            continue;
        }
        const qsizetype nameStart = i;
        while (i < n && !IsSpace(html[i]) && html[i] != u'>' && html[i] != u'=' && html[i] != u'/')
            ++i;
        const QStringView name = html.sliced(nameStart, i - nameStart);
        while (i < n && IsSpace(html[i]))
            ++i;
        QStringView value;
        if (i < n && html[i] == u'=') {
            ++i;
            while (i < n && IsSpace(html[i]))
                ++i;
            if (i < n && (html[i] == u'"' || html[i] == u'\'')) {
                const QChar quote = html[i++];
                const qsizetype valueStart = i;
                while (i < n && html[i] != quote)
                    ++i;
                value = html.sliced(valueStart, i - valueStart);
                if (i < n)
                    ++i;
            } else {
                const qsizetype valueStart = i;
                while (i < n && !IsSpace(html[i]) && html[i] != u'>')
                    ++i;
                value = html.sliced(valueStart, i - valueStart);
            }
        }
        if (nameStart == i) { // a stray character
            ++i;
            continue;
        }
        // Spans are bounded: a row of a card takes 13 columns.
        if (SameName(name, u"colspan"))
            tag.columns = std::clamp(value.trimmed().toInt(), 1, 64);
        else if (SameName(name, u"rowspan"))
            tag.rows = std::clamp(value.trimmed().toInt(), 1, 65536);
    }
    return i < n ? i + 1 : n;
}

// The character of the entity beginning at html[i] == '&', and the index past it; the '&'
// alone when it begins no entity known.
std::pair<QString, qsizetype> ReadEntity(QStringView html, qsizetype i)
{
    // The longest entity read is "&#x10FFFF;": the search looks no further.
    const qsizetype within = html.sliced(i, std::min<qsizetype>(html.size() - i, 11)).indexOf(u';');
    if (within < 0)
        return {u"&"_s, i + 1};
    const qsizetype semicolon = i + within;
    const QStringView name = html.sliced(i + 1, semicolon - i - 1);
    const qsizetype past = semicolon + 1;
    if (name.startsWith(u'#')) {
        bool ok = false;
        const uint code = name.size() > 1 && (name[1] == u'x' || name[1] == u'X') ? name.sliced(2).toUInt(&ok, 16)
                                                                                  : name.sliced(1).toUInt(&ok, 10);
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return {QString(QChar(QChar::ReplacementCharacter)), past};
        const char32_t c = code;
        return {QString::fromUcs4(&c, 1), past};
    }
    static const QHash<QString, QString> named{{u"amp"_s, u"&"_s},   {u"lt"_s, u"<"_s},   {u"gt"_s, u">"_s},
                                               {u"quot"_s, u"\""_s}, {u"apos"_s, u"'"_s}, {u"nbsp"_s, u"\u00A0"_s}};
    const auto found = named.constFind(name.toString());
    if (found == named.constEnd())
        return {u"&"_s, i + 1};
    return {*found, past};
}

// The rows of the table being read.
class TableReader
{
public:
    explicit TableReader(const std::function<void(QStringList &cells)> &record) : record_(record) {}

    void StartRow()
    {
        EndRow();
        inRow_ = true;
        column_ = 0;
        for (int &left : rowsLeft_)
            if (left > 0)
                --left;
    }
    void EndRow()
    {
        EndCell();
        if (!inRow_)
            return;
        FillSpans();
        inRow_ = false;
        record_(cells_);
        cells_.clear();
    }
    void StartCell(const Tag &tag)
    {
        if (!inRow_)
            StartRow();
        EndCell();
        FillSpans();
        inCell_ = true;
        columns_ = tag.columns;
        rows_ = tag.rows;
    }
    void EndCell()
    {
        if (!inCell_)
            return;
        inCell_ = false;
        cells_.append(std::move(cell_));
        cell_.clear();
        folded_ = breakDue_ = false;
        for (int c = 0; c < columns_; ++c) {
            if (column_ + c >= qsizetype(rowsLeft_.size()))
                rowsLeft_.resize(size_t(column_ + c + 1), 0);
            rowsLeft_[size_t(column_ + c)] = rows_; // counted down as each row starts
            if (c > 0)
                cells_.append(QString());
        }
        column_ += columns_;
    }
    void LineBreak()
    {
        if (!inCell_)
            return;
        cell_ += u'\n';
        folded_ = breakDue_ = false;
    }
    // The edge of a paragraph: a line break before any text that follows in the cell.
    void Paragraph() { breakDue_ = inCell_ && !cell_.isEmpty() && !cell_.endsWith(u'\n'); }
    // White space laid out in the HTML, folded into one space between texts.
    void Fold() { folded_ = inCell_; }
    void Text(QStringView text)
    {
        if (!inCell_ || text.isEmpty())
            return;
        if (breakDue_)
            cell_ += u'\n';
        else if (folded_ && !cell_.isEmpty() && !cell_.endsWith(u'\n'))
            cell_ += u' ';
        folded_ = breakDue_ = false;
        if (cell_.isEmpty()) // most cells are one run: made at its size, not grown from empty
            cell_ = text.toString();
        else
            cell_ += text;
    }

private:
    // The cells of the columns a cell of a row above spans.
    void FillSpans()
    {
        while (size_t(column_) < rowsLeft_.size() && rowsLeft_[size_t(column_)] > 0) {
            cells_.append(QString());
            ++column_;
        }
    }

    const std::function<void(QStringList &cells)> &record_;
    QStringList cells_;
    QString cell_;
    bool inRow_ = false, inCell_ = false;
    bool folded_ = false, breakDue_ = false;
    qsizetype column_ = 0;
    int columns_ = 1, rows_ = 1;
    std::vector<int> rowsLeft_; // per column: the rows a cell spans from this one on
};

} // namespace

bool ReadEach(QStringView html, const std::function<void(QStringList &cells)> &record)
{
    const qsizetype n = html.size();
    TableReader table(record);
    int depth = 0; // tables open
    bool found = false;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = html[i];
        if (c == u'<' && i + 1 < n && html[i + 1] == u'!') {
            const bool comment = html.sliced(i).startsWith(u"<!--");
            const qsizetype end = comment ? html.indexOf(u"-->", i + 4) : html.indexOf(u'>', i);
            i = end < 0 ? n : end + (comment ? 3 : 1);
            continue;
        }
        if (c == u'<' && i + 1 < n && html[i + 1] == u'?') {
            const qsizetype end = html.indexOf(u'>', i);
            i = end < 0 ? n : end + 1;
            continue;
        }
        if (c == u'<' && i + 1 < n && (html[i + 1].isLetter() || html[i + 1] == u'/')) {
            Tag tag;
            i = ReadTag(html, i, tag);
            if (!tag.closing && (tag.Is(u"script") || tag.Is(u"style") || tag.Is(u"title") || tag.Is(u"textarea"))) {
                // Their text is no part of what is shown.
                const qsizetype end = html.indexOf(u"</"_s + tag.name.toString(), i, Qt::CaseInsensitive);
                i = end < 0 ? n : end;
                continue;
            }
            if (tag.Is(u"table")) {
                if (!tag.closing) {
                    found = true;
                    ++depth;
                } else if (depth > 0 && --depth == 0) {
                    table.EndRow();
                    return true;
                }
                continue;
            }
            if (depth != 1) { // outside the table, or in a table inside a cell
                if (depth > 1 && tag.Is(u"br"))
                    table.LineBreak();
                continue;
            }
            if (tag.Is(u"td") || tag.Is(u"th"))
                tag.closing ? table.EndCell() : table.StartCell(tag);
            else if (tag.Is(u"tr"))
                tag.closing ? table.EndRow() : table.StartRow();
            else if (tag.Is(u"br"))
                table.LineBreak();
            else if (tag.Is(u"p") || tag.Is(u"div") || tag.Is(u"li"))
                table.Paragraph();
            continue;
        }
        if (depth == 0) {
            ++i;
            continue;
        }
        if (IsSpace(c)) {
            const qsizetype start = i;
            bool laidOut = false;
            while (i < n && IsSpace(html[i])) {
                laidOut = laidOut || html[i] != u' ';
                ++i;
            }
            if (laidOut)
                table.Fold();
            else
                table.Text(html.sliced(start, i - start));
            continue;
        }
        if (c == u'&') {
            const auto [character, past] = ReadEntity(html, i);
            table.Text(character == u"\u00A0"_s ? u" "_s : character);
            i = past;
            continue;
        }
        // The characters up to the next tag, entity or white space.
        qsizetype end = i + 1;
        while (end < n && html[end] != u'<' && html[end] != u'&' && !IsSpace(html[end]))
            ++end;
        table.Text(html.sliced(i, end - i));
        i = end;
    }
    table.EndRow();
    return found;
}

} // namespace kartelo::htmltable
