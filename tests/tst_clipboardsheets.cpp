// Cards through the clipboard's forms for spreadsheets: the HTML table written and read back,
// the HTML and rows LibreOffice Calc and Excel put on the clipboard, and the table taken into
// LibreOffice Calc through its own HTML import where it is installed.

#include "cardclipboard.h"
#include "cardmanager.h"
#include "csvcodec.h"
#include "csvset.h"
#include "htmltable.h"
#include "text.h"

#include <QElapsedTimer>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace kartelo;
using namespace Qt::Literals::StringLiterals;

namespace {

AnsiString A(const QString &text) { return ToAnsi(text); }

// The rows of the first table, each as its cells joined by "|".
QStringList Rows(const QString &html, bool *found = nullptr)
{
    QStringList rows;
    const bool table = htmltable::ReadEach(html, [&rows](QStringList &cells) { rows << cells.join(u'|'); });
    if (found)
        *found = table;
    return rows;
}

// Texts a spreadsheet changes unless it takes them as text, or HTML folds: each becomes the
// name of a card, and the message of the next.
const QStringList &TrickyTexts()
{
    static const QStringList texts{u"007"_s,
                                   u"-3 ダメージ"_s,
                                   u"'=x"_s,
                                   u"=1+1"_s,
                                   u"1/2"_s,
                                   u"a  b"_s,
                                   u" lead"_s,
                                   u"trail "_s,
                                   u"tab\there"_s,
                                   u"一行目\r\n二行目"_s,
                                   u"<b>&amp;</b> \"q\""_s,
                                   u"+81"_s,
                                   u"TRUE"_s,
                                   u"1e5"_s,
                                   u"\r\n  indented\r\n"_s};
    return texts;
}

void FillTricky(TCardManager &set)
{
    auto *kind = new TCardHolder(&set);
    kind->SetName(A(u"種類"_s));
    const QStringList &texts = TrickyTexts();
    for (qsizetype i = 0; i < texts.size(); ++i) {
        auto *card = new TCard(kind);
        card->SetName(A(texts[i]));
        card->SetMsg(A(texts[(i + 1) % texts.size()]));
        card->SetAddRes(int32_t(i));
        card->Dqn = -int32_t(i);
        card->Sage = uint8_t(i % 3);
    }
    auto *card = new TCard(kind); // bytes that are no text: written {hex:...}
    card->SetName(AnsiString("\x81", 1));
    card->SetMsg(A(u"{hex:41}"_s));
}

std::vector<const TCard *> CardsOf(const TCardManager &set)
{
    std::vector<const TCard *> cards;
    for (qsizetype i = 0; i < set.Items(0)->Count(); ++i)
        cards.push_back(set.Items(0)->Items(i));
    return cards;
}

void CompareCards(const std::vector<std::unique_ptr<TCard>> &read, const TCardManager &set)
{
    const TCardHolder &kind = *set.Items(0);
    QCOMPARE(qsizetype(read.size()), kind.Count());
    for (qsizetype i = 0; i < kind.Count(); ++i) {
        const TCard &a = *read[size_t(i)], &b = *kind.Items(i);
        QCOMPARE(FromAnsi(a.Name), FromAnsi(b.Name));
        QCOMPARE(a.Name, b.Name);
        QCOMPARE(FromAnsi(a.Msg), FromAnsi(b.Msg));
        QCOMPARE(a.Msg, b.Msg);
        QCOMPARE(a.AddRes, b.AddRes);
        QCOMPARE(a.Dqn, b.Dqn);
        QCOMPARE(a.Sage, b.Sage);
    }
}

} // namespace

class TestClipboardSheets : public QObject
{
    Q_OBJECT

private slots:
    void htmlTables_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QStringList>("rows");
        // As LibreOffice Calc 7.4 puts cells on the clipboard (its HTML export).
        QTest::newRow("LibreOffice Calc")
            << u"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\n<html>\n<head>\n\t<meta "
               u"http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"/>\n\t<style type=\"text/css\">\n\t\t"
               u"body,div,table,thead,tbody,tfoot,tr,th,td,p { font-family:\"Liberation Sans\"; }\n\t</style>\n"
               u"</head>\n<body>\n<table cellspacing=\"0\" border=\"0\">\n\t<colgroup span=\"3\" "
               u"width=\"214\"></colgroup>\n\t<tr>\n\t\t<td height=\"17\" align=\"left\"><font face=\"Liberation "
               u"Serif\">Name</font></td>\n\t\t<td align=\"left\"><font face=\"Liberation Serif\">AddRes</font></td>\n"
               u"\t\t<td align=\"left\"><font face=\"Liberation Serif\">Msg</font></td>\n\t</tr>\n\t<tr>\n\t\t<td "
               u"height=\"17\" align=\"left\" sdnum=\"1033;0;@\"><font face=\"Liberation Serif\">007</font></td>\n"
               u"\t\t<td align=\"right\" sdval=\"5\" sdnum=\"1033;\"><font face=\"Liberation Serif\">5</font></td>\n"
               u"\t\t<td align=\"left\"><font face=\"Liberation Serif\">x<br>y<br><br>z</font></td>\n\t</tr>\n\t<tr>\n"
               u"\t\t<td height=\"17\" align=\"left\" sdnum=\"1033;0;@\"><font face=\"Liberation Mono\"> lead</font>"
               u"</td>\n\t\t<td align=\"right\" sdval=\"6\" sdnum=\"1033;\"><font face=\"Liberation "
               u"Serif\">6</font></td>\n\t\t<td align=\"left\" sdnum=\"1033;0;@\"><font face=\"Liberation "
               u"Mono\">a  b</font></td>\n\t</tr>\n</table>\n<!-- ************************************************"
               u"************************** -->\n</body>\n\n</html>\n"_s
            << QStringList{u"Name|AddRes|Msg"_s, u"007|5|x\ny\n\nz"_s, u" lead|6|a  b"_s};
        // As Excel writes cells: the line breaks of a cell laid out after <br>, spaces in a span.
        QTest::newRow("Excel")
            << u"<html xmlns:x=\"urn:schemas-microsoft-com:office:excel\"><body>\r\n<!--StartFragment-->\r\n<table "
               u"border=0 cellpadding=0 cellspacing=0 width=128>\r\n <col width=64 span=2>\r\n <tr height=36>\r\n  "
               u"<td height=36 class=xl65 width=64>a<br>\r\n    b</td>\r\n  <td class=xl66 width=64 x:str>x<span "
               u"style='mso-spacerun:yes'>  </span>y</td>\r\n </tr>\r\n <tr>\r\n  <td x:num>12</td>\r\n  "
               u"<td></td>\r\n </tr>\r\n<!--EndFragment-->\r\n</table>\r\n</body></html>"_s
            << QStringList{u"a\nb|x  y"_s, u"12|"_s};
        QTest::newRow("entities") << u"<table><tr><td>&lt;&amp;&gt; &quot;&#39;&#x41;&nbsp;&unknown; R&D &#0;"
                                     u"</td></tr></table>"_s
                                  << QStringList{u"<&> \"'A &unknown; R&D \uFFFD"_s};
        QTest::newRow("cells spanning columns and rows")
            << u"<table><tr><td colspan=2>a</td><td>b</td></tr><tr><td rowspan=2>c</td><td>d</td><td>e</td></tr>"
               u"<tr><td>f</td><td>g</td></tr><tr><td>h</td></tr></table>"_s
            << QStringList{u"a||b"_s, u"c|d|e"_s, u"|f|g"_s, u"h"_s};
        QTest::newRow("comments, scripts and styles")
            << u"<!-- <table><tr><td>no</td></tr></table> --><style>td{}</style><table><tr><td>x<script>w(\"<td>\")"
               u"</script></td><th>y</th></tr></table>"_s
            << QStringList{u"x|y"_s};
        QTest::newRow("paragraphs in a cell")
            << u"<table><tr><td><p>one</p><p>two</p></td><td><div>a</div>b</td><td>\n  laid\n  out  \n</td></tr>"
               u"</table>"_s
            << QStringList{u"one\ntwo|a\nb|laid out"_s};
        QTest::newRow("closing tags left out") << u"<TABLE><TR><TD>a<TD>b<TR><TD>c"_s << QStringList{u"a|b"_s, u"c"_s};
        QTest::newRow("the first table only")
            << u"<table><tr><td>1</td></tr></table><table><tr><td>2</td></tr></table>"_s << QStringList{u"1"_s};
    }
    // Tables as spreadsheets and browsers write them read as they are shown.
    void htmlTables()
    {
        QFETCH(QString, html);
        QFETCH(QStringList, rows);
        bool found = false;
        QCOMPARE(Rows(html, &found), rows);
        QVERIFY(found);
        // Cut anywhere, what is read so far is read without fault.
        for (qsizetype at = 0; at < html.size(); at += 7)
            Rows(html.left(at));
        Rows(u"<p>just text &amp; no table</p>"_s, &found);
        QVERIFY(!found);
    }

    // The HTML of copied cards marks their texts as text, shows them as a spreadsheet does
    // (without the apostrophe that guards a formula, lines apart by <br>) and reads back as the
    // very cards.
    void htmlOfCopiedCards()
    {
        TCardManager set;
        FillTricky(set);
        std::unique_ptr<QMimeData> data(cardclipboard::CardsData(set.Items(0)->Name, CardsOf(set)));
        QVERIFY(data->hasHtml());
        const QString html = data->html();
        const QString text = u"<td class=\"t\" x:str sdnum=\"1041;0;@\">"_s;
        QVERIFY(html.contains(text + u"007</td>"_s));
        QVERIFY(html.contains(text + u"-3 ダメージ</td>"_s));
        QVERIFY(html.contains(text + u"'=x</td>"_s));
        QVERIFY(html.contains(text + u"一行目<br>二行目</td>"_s));
        QVERIFY(html.contains(text + u"a&nbsp;&nbsp;b</td>"_s));
        QVERIFY(html.contains(u"<td>-3</td>"_s)); // a number is left a number
        QVERIFY(html.contains(u"td.t { mso-number-format: \"\\@\"; }"_s));
        const QStringList rows = Rows(html);
        QCOMPARE(rows.size(), set.Items(0)->Count() + 1);
        QCOMPARE(rows.at(0), cli::csv::Columns().join(u'|'));
        CompareCards(cardclipboard::CardsFromHtml(html), set);
        // The same through a paste of the HTML alone, as from a spreadsheet.
        QMimeData only;
        only.setHtml(html);
        CompareCards(cardclipboard::Read(&only).Cards, set);
        // The tab-separated rows stay as they were: the guarded text keeps its apostrophe.
        QVERIFY(data->text().contains(u"\t'-3 ダメージ\t"_s));
    }

    // What LibreOffice Calc puts on the clipboard: its own rows keep a cell's line breaks, which
    // its plain text turns into spaces; its HTML does too. A text is taken as Calc shows it.
    void fromLibreOfficeCalc()
    {
        const QString rows = u"Name\tMsg\tAddRes\n'=x\t\"one\ntwo\"\t5\n"_s;
        const QString html = u"<table><tr><td>Name</td><td>Msg</td><td>AddRes</td></tr><tr><td>'=x</td><td>one<br>"
                             u"two</td><td>5</td></tr></table>"_s;
        QStringEncoder utf16(QStringConverter::Utf16LE);
        for (const QByteArray &calcRows : {rows.toUtf8(), QByteArray(utf16.encode(rows)) + QByteArray(2, '\0')}) {
            QMimeData data;
            data.setText(u"Name\tMsg\tAddRes\n'=x\tone two\t5\n"_s);
            data.setData(u"application/x-libreoffice-tsvc"_s, calcRows);
            data.setHtml(u"<table><tr><td>Name</td></tr><tr><td>from HTML</td></tr></table>"_s);
            QVERIFY(cardclipboard::CanPaste(&data));
            const cardclipboard::TPasted pasted = cardclipboard::Read(&data);
            QCOMPARE(pasted.Cards.size(), size_t(1));
            QCOMPARE(pasted.Cards[0]->Name, A(u"'=x"_s));
            QCOMPARE(pasted.Cards[0]->Msg, A(u"one\r\ntwo"_s));
            QCOMPARE(pasted.Cards[0]->AddRes, 5);
        }
        QMimeData data;
        data.setText(u"Name\tMsg\tAddRes\n'=x\tone two\t5\n"_s);
        data.setHtml(html);
        const cardclipboard::TPasted pasted = cardclipboard::Read(&data);
        QCOMPARE(pasted.Cards.size(), size_t(1));
        QCOMPARE(pasted.Cards[0]->Name, A(u"'=x"_s));
        QCOMPARE(pasted.Cards[0]->Msg, A(u"one\r\ntwo"_s));
        // HTML without a table (a word processor's, a web page's) leaves the plain text to paste.
        data.setHtml(u"<p>Name AddRes</p>"_s);
        QCOMPARE(FromAnsi(cardclipboard::Read(&data).Cards.at(0)->Msg), u"one two"_s);
        // A bad cell of HTML is named as in the rows.
        data.setHtml(u"<table><tr><td>Name</td><td>Sage</td></tr><tr><td>a</td><td>300</td></tr></table>"_s);
        try {
            cardclipboard::Read(&data);
            QFAIL("no error");
        } catch (const cardclipboard::ERowsError &e) {
            QCOMPARE(cardclipboard::CellName(e.Row(), e.Column(), e.ColumnName()), u"B2（Sage）"_s);
        }
    }

    // LibreOffice Calc takes the HTML of copied cards through its HTML import (the filter a
    // paste of HTML runs) with every text as it was: 007 stays text, no apostrophe shows, the
    // lines of a cell stay apart; and Calc's own HTML of those cells reads back as the cards.
    void throughLibreOffice()
    {
        const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
        if (soffice.isEmpty())
            QSKIP("soffice is not installed: the HTML table is not taken through LibreOffice Calc");
        QTemporaryDir dir;
        TCardManager set;
        FillTricky(set);
        std::unique_ptr<QMimeData> data(cardclipboard::CardsData(set.Items(0)->Name, CardsOf(set)));
        QFile file(dir.filePath(u"cards.html"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(data->data(u"text/html"_s));
        file.close();
        const QString profile = u"-env:UserInstallation=file://"_s + dir.filePath(u"profile"_s);
        const auto convert = [&](const QString &to, const QString &folder) {
            QProcess office;
            office.start(soffice,
                         {profile, u"--headless"_s, u"--infilter=HTML (StarCalc)"_s, u"--convert-to"_s, to,
                          u"--outdir"_s, dir.filePath(folder), file.fileName()});
            QVERIFY(office.waitForFinished(240000));
            QCOMPARE(office.exitCode(), 0);
        };
        // As CSV in UTF-8 with every text cell quoted: a text is told from a number.
        convert(u"csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true"_s, u"csv"_s);
        QFile csvFile(dir.filePath(u"csv/cards.csv"_s));
        QVERIFY(csvFile.open(QIODevice::ReadOnly));
        const QString csv = QString::fromUtf8(csvFile.readAll());
        const QList<QStringList> rows = cli::csv::Parse(csv);
        QCOMPARE(rows.size(), set.Items(0)->Count() + 1);
        const qsizetype name = cli::csv::Columns().indexOf(u"Name"_s), msg = cli::csv::Columns().indexOf(u"Msg"_s);
        for (qsizetype i = 0; i < TrickyTexts().size(); ++i) {
            // A text holding a tab, or beginning or ending with a line break, is written
            // {hex:...}: Calc would take the tab for a space and drop those line breaks.
            const QString &tricky = TrickyTexts()[i];
            const QString expected = tricky.contains(u'\t') || tricky.startsWith(u'\r') || tricky.endsWith(u'\n')
                ? cli::csv::HexCell(A(TrickyTexts()[i]))
                : QString(TrickyTexts()[i]).replace(u"\r\n"_s, u"\n"_s);
            QCOMPARE(rows.at(i + 1).at(name), expected);
        }
        QVERIFY(csv.contains(u"\"007\""_s)); // quoted: a text
        QVERIFY(csv.contains(u"\"-3 ダメージ\""_s));
        QVERIFY(csv.contains(u",-3,"_s)); // unquoted: a number
        QCOMPARE(rows.at(1).at(msg), u"-3 ダメージ"_s);
        // Calc's own HTML of the cells, as it copies them, pastes as the cards.
        convert(u"html:HTML (StarCalc)"_s, u"html"_s);
        QFile htmlFile(dir.filePath(u"html/cards.html"_s));
        QVERIFY(htmlFile.open(QIODevice::ReadOnly));
        CompareCards(cardclipboard::CardsFromHtml(QString::fromUtf8(htmlFile.readAll())), set);
    }
};

QTEST_MAIN(TestClipboardSheets)
#include "tst_clipboardsheets.moc"
