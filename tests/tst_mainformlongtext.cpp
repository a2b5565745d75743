// Names and messages far longer than a control can lay out: the window shows their heads,
// marked, keeps the texts whole, and saves them back byte for byte. The huge files are sparse:
// a real head, then a hole of zero bytes that costs no disk.
#include "longtext.h"
#include "mainformfixture.h"
#include "memo.h"

#include <QFile>
#include <QLineEdit>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

using namespace testutil;

namespace {

// Stands for the huge text in the set saved first; the file then gets the huge text there.
const AnsiString kPlaceholder = "@@HUGE-TEXT@@";

// The text's real head: a line of Shift-JIS text, repeated.
QByteArray Head(qint64 size)
{
    const QByteArray line = QByteArray::fromStdString(ToAnsi(u"とても長いテキスト。"_s)) + "\r\n";
    QByteArray head;
    while (head.size() < size)
        head += line;
    head.truncate(size);
    return head;
}

} // namespace

class TestMainFormLongText : public MainFormFixture
{
    Q_OBJECT

private:
    // Writes a set of one kind "種類" with the cards "前", "長い" and "後", in which the field
    // named (kind name, card name or message of "長い") is `size` bytes long: `headSize` bytes
    // of text and then zero bytes, in a hole of the file.
    void WriteHugeSet(const QString &path, const QString &field, qint64 size, qint64 headSize)
    {
        TCardManager set;
        TCardHolder *kind = AddKind(set, u"種類", {{u"前", 1}, {u"長い", 2, A(u"ふつう")}, {u"後", 3}});
        TCard *card = kind->Items(1);
        if (field == u"kind name")
            kind->SetName(kPlaceholder);
        else if (field == u"card name")
            card->SetName(kPlaceholder);
        else
            card->SetMsg(kPlaceholder);
        const QByteArray bytes = BytesOf(set);
        const QByteArray counted = Le32(quint32(kPlaceholder.size())) + QByteArray::fromStdString(kPlaceholder);
        const qsizetype at = bytes.indexOf(counted);
        QVERIFY(at > 0);

        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QByteArray head = Head(headSize);
        QVERIFY(file.write(bytes.left(at) + Le32(quint32(size)) + head) > 0);
        QVERIFY(file.seek(at + 4 + size));
        QVERIFY(file.write(bytes.mid(at + counted.size())) > 0);
    }

    // Whether the two files hold the same bytes, read a slice at a time.
    static bool SameFiles(const QString &a, const QString &b)
    {
        QFile fa(a), fb(b);
        if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
            return false;
        constexpr qint64 kSlice = 16 << 20;
        while (!fa.atEnd())
            if (fa.read(kSlice) != fb.read(kSlice))
                return false;
        return true;
    }

    TMemo *Memo() const { return Control<TMemo>(u"CardMsgMemo"_s); }

private slots:
    void hugeTextShownCutAndSavedWhole_data();
    void hugeTextShownCutAndSavedWhole();
    void headEndsOnAWholeCharacter();
};

// A text of 300 MB, as long as the ones that overflowed the text layout: the window opens the
// set, lists and shows it with the text cut and marked (the memo read-only), renaming the row
// from its head changes nothing, and Save writes the file back byte for byte.
void TestMainFormLongText::hugeTextShownCutAndSavedWhole_data()
{
    QTest::addColumn<QString>("field");
    QTest::newRow("kind name") << u"kind name"_s;
    QTest::newRow("card name") << u"card name"_s;
    QTest::newRow("message") << u"message"_s;
}

void TestMainFormLongText::hugeTextShownCutAndSavedWhole()
{
    QFETCH(QString, field);
    constexpr qint64 kSize = 300'000'000;
    constexpr qint64 kHead = 1 << 20;
    const QString path = Path(u"huge.kar"), expected = Path(u"expected.kar");
    WriteHugeSet(path, field, kSize, kHead);
    WriteHugeSet(expected, field, kSize, kHead);

    Open(path);
    QCOMPARE(FileName(), path);
    QCOMPARE(Set().Count(), qsizetype(1));
    ClickRow(CardListView(), 1);
    QCOMPARE(Card(), Set().Items(0)->Items(1));
    VerifyLists();

    const QString shownHead = FromAnsi(Head(kHead).toStdString()).left(8);
    if (field == u"message") {
        QVERIFY(Memo()->isReadOnly());
        const QString shown = Memo()->Text();
        QVERIFY(shown.startsWith(LongMemoNote(size_t(kSize)) + u"\r\n"_s + shownHead));
        QVERIFY(shown.size() < qsizetype(kMemoShownBytes) + 200);
        QCOMPARE(Card()->Msg.size(), size_t(kSize));
        // Typing into it changes nothing.
        Memo()->setFocus();
        QTest::keyClicks(Memo(), u"x"_s);
        QCOMPARE(Card()->Msg.size(), size_t(kSize));
        // Another card's message is editable again.
        ClickRow(CardListView(), 0);
        QVERIFY(!Memo()->isReadOnly());
        ClickRow(CardListView(), 1);
        QVERIFY(Memo()->isReadOnly());
    } else {
        TListView *list = field == u"kind name" ? HolderListView() : CardListView();
        QTreeWidgetItem *row = list->Item(field == u"kind name" ? 0 : 1);
        const QString shown = row->text(0);
        QVERIFY2(shown.startsWith(LongRowMark() + shownHead), qPrintable(shown.left(40)));
        QVERIFY(shown.size() <= qsizetype(LongRowMark().size() + kRowShownBytes));
        // Renaming from the head and accepting it as it stands keeps the name whole.
        list->setFocus();
        list->Select(row);
        QTest::keyClick(list, Qt::Key_F2);
        auto *editor = list->findChild<QLineEdit *>();
        QVERIFY(editor && editor->isVisible());
        QVERIFY(editor->text().startsWith(shownHead));
        QTest::keyClick(editor, Qt::Key_Return);
        Idle();
        const AnsiString &name = field == u"kind name" ? Set().Items(0)->Name : Set().Items(0)->Items(1)->Name;
        QCOMPARE(name.size(), size_t(kSize));
    }

    // Moving about still answers, and the text stays whole.
    ClickRow(CardListView(), 2);
    ClickRow(CardListView(), 1);
    Shortcut(Qt::CTRL | Qt::Key_S);
    QVERIFY(SameFiles(path, expected));
}

// The head of a long name is cut before a double-byte character that would cross the limit,
// never inside it.
void TestMainFormLongText::headEndsOnAWholeCharacter()
{
    // One single byte, then double-byte characters: byte kRowShownBytes is a lead byte's pair.
    const AnsiString name = "x" + ToAnsi(QString(int(kRowShownBytes), u'あ'));
    TCardManager set;
    AddKind(set, u"k", {});
    set.Items(0)->SetName(name);
    OpenSet(set);
    const QString shown = HolderListView()->Item(0)->text(0);
    QCOMPARE(shown, LongRowMark() + u"x"_s + QString(int(kRowShownBytes - 1) / 2, u'あ'));
    QCOMPARE(Set().Items(0)->Name, name);
}

} // namespace kartelo

QTEST_MAIN(kartelo::TestMainFormLongText)
#include "tst_mainformlongtext.moc"
