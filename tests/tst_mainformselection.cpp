// Several cards selected in the card list and the commands on them, the clipboard between
// the window, other windows and spreadsheets, and bringing in the kinds of another set; each
// driven as a user does, saved and compared with the set a plain model of the lists makes,
// and undone back to the set's bytes before.
#include "cardclipboard.h"
#include "csvcodec.h"
#include "csvset.h"
#include "listview.h"
#include "mainformfixture.h"
#include "testutil.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

using namespace testutil;

namespace {

// The kinds of a set as lists of card names, the kind's name first.
using Names = QList<QStringList>;

Names NamesOf(const TCardManager &set)
{
    Names names;
    for (qsizetype k = 0; k < set.Count(); ++k) {
        QStringList kind{FromAnsi(set.Items(k)->Name)};
        for (qsizetype c = 0; c < set.Items(k)->Count(); ++c)
            kind << FromAnsi(set.Items(k)->Items(c)->Name);
        names << kind;
    }
    return names;
}

QList<int> RowsOf(const std::vector<qsizetype> &rows) { return QList<int>(rows.begin(), rows.end()); }

} // namespace

class TestMainFormSelection : public MainFormFixture
{
    Q_OBJECT

private:
    // "雑談" with eight cards c0..c7 (c3 with a picture and a message), "空" with none, "厨"
    // with one; the first kind listed.
    QString OpenEightCards()
    {
        TCardManager set;
        TCardHolder *chat =
            AddKind(set, u"雑談",
                    {{u"c0", 0}, {u"c1", 1}, {u"c2", 2}, {u"c3", 3}, {u"c4", 4}, {u"c5", 5}, {u"c6", 6}, {u"c7", 7}});
        chat->Items(3)->Msg = A(u"一行目\r\n二行目\tタブ");
        QImage image(3, 2, QImage::Format_RGB32);
        image.fill(Qt::red);
        const TBitmap picture = TBitmap::FromImage(image);
        chat->Items(3)->Bitmap.Assign(&picture);
        AddKind(set, u"空", {});
        AddKind(set, u"厨", {{u"k0"}});
        return OpenSet(set, u"eight.kar"_s);
    }

    // Makes the selection as a user does: clicks, Shift and Ctrl with clicks, or すべて選択.
    void MakeSelection(const QString &selection)
    {
        TListView *cards = CardListView();
        if (selection == u"one") {
            ClickRow(cards, 2);
        } else if (selection == u"range") {
            ClickRow(cards, 2);
            ClickRow(cards, 4, Qt::ShiftModifier);
        } else if (selection == u"scattered") {
            ClickRow(cards, 1);
            ClickRow(cards, 4, Qt::ControlModifier);
            ClickRow(cards, 6, Qt::ControlModifier);
        } else {
            ClickRow(cards, 5);
            Shortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_A);
        }
    }

    // Drags the selected rows of the card list and drops them over the upper half of row
    // `over` of the list `onto`.
    bool DragSelected(TListView *onto, int over)
    {
        TListView *cards = CardListView();
        QModelIndexList indexes;
        for (const qsizetype row : cards->SelectedRows())
            indexes << cards->model()->index(int(row), 0);
        const QRect rect = onto->visualItemRect(onto->Item(over));
        QMimeData *data = cards->model()->mimeData(indexes);
        const bool taken = DropOn(onto->viewport(), data, Qt::MoveAction, {},
                                  QPoint(rect.center().x(), rect.top() + rect.height() / 4))
                               .accepted;
        Idle();
        return taken;
    }

    int CurrentRow() const { return CardListView()->currentIndex().row(); }

    // The current card is the keyboard's row, selected, and the panel shows it.
    void VerifyCurrent()
    {
        TListView *cards = CardListView();
        if (Card()) {
            QCOMPARE(TListView::Data(cards->currentItem()), static_cast<const void *>(Card()));
            QVERIFY(cards->currentItem()->isSelected());
        } else {
            QVERIFY(cards->SelectedRows().empty());
        }
        VerifyPanel();
    }

private slots:
    void selectionCommands_data();
    void selectionCommands();
    void extendingTheSelection();
    void plainClickSelectsOneRow_data();
    void plainClickSelectsOneRow();
    void clipboardForms();
    void pasteRows_data();
    void pasteRows();
    void textFieldsKeepTheirKeys();
    void kindsThroughTheClipboard();
    void importAnotherSet();
};

void TestMainFormSelection::selectionCommands_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("command");
    for (const char *selection : {"one", "range", "scattered", "all"})
        for (const char *command : {"delete", "up", "down", "duplicate", "drag", "drop", "cut", "copy", "paste"})
            QTest::addRow("%s %s", selection, command)
                << QString::fromLatin1(selection) << QString::fromLatin1(command);
}

// Each command on each selection: the saved set is the one the model makes, the rows it
// touched are selected, and undo gives the set's bytes and the selection back.
void TestMainFormSelection::selectionCommands()
{
    QFETCH(QString, selection);
    QFETCH(QString, command);
    const QString path = OpenEightCards();
    MakeSelection(selection);
    const std::vector<qsizetype> selected = CardListView()->SelectedRows();
    const int current = CurrentRow();
    QVERIFY(std::find(selected.begin(), selected.end(), current) != selected.end());
    VerifyCurrent();
    const QByteArray before = SetBytes();

    // The model: the first kind's cards by name.
    QStringList chat = NamesOf(Set()).at(0).mid(1);
    QStringList empty;
    QStringList picked;
    for (const qsizetype row : selected)
        picked << chat.at(int(row));
    auto without = [&] {
        QStringList rest = chat;
        for (auto row = selected.rbegin(); row != selected.rend(); ++row)
            rest.removeAt(int(*row));
        return rest;
    };
    std::vector<qsizetype> expectSelected;
    bool changes = true, undoSelects = true;
    const int count = int(chat.size());

    if (command == u"delete" || command == u"cut") {
        if (command == u"cut")
            Shortcut(Qt::CTRL | Qt::Key_X);
        else
            Shortcut(Qt::CTRL | Qt::Key_D);
        chat = without();
        if (!chat.isEmpty())
            expectSelected = {std::min<qsizetype>(selected.front(), chat.size() - 1)};
        if (command == u"cut") {
            QStringList onClipboard;
            for (const auto &card : cardclipboard::Read(QGuiApplication::clipboard()->mimeData()).Cards)
                onClipboard << FromAnsi(card->Name);
            QCOMPARE(onClipboard, picked);
        }
    } else if (command == u"up" || command == u"down") {
        const int by = command == u"up" ? -1 : +1;
        const bool atEnd = by < 0 ? selected.front() == 0 : selected.back() == count - 1;
        Action(command == u"up" ? u"MoveCardUp"_s : u"MoveCardDown"_s)->Update();
        QCOMPARE(Action(command == u"up" ? u"MoveCardUp"_s : u"MoveCardDown"_s)->isEnabled(), !atEnd);
        Shortcut(Qt::ALT | (by < 0 ? Qt::Key_Up : Qt::Key_Down));
        if (atEnd) {
            changes = false;
        } else {
            QStringList rest = without();
            for (const qsizetype row : selected)
                expectSelected.push_back(row + by);
            for (size_t i = 0; i < expectSelected.size(); ++i)
                rest.insert(int(expectSelected[i]), picked.at(int(i)));
            chat = rest;
        }
    } else if (command == u"duplicate") {
        ChooseFromMenu(u"C1"_s, u"DuplicateCard"_s);
        for (int i = 0; i < picked.size(); ++i) {
            chat.insert(int(selected.back()) + 1 + i, picked.at(i));
            expectSelected.push_back(selected.back() + 1 + i);
        }
        undoSelects = false;
    } else if (command == u"drag") {
        // Onto the top of the list: the rows go there together, in order.
        const bool nothing =
            selected.front() == 0 && selected.back() - selected.front() == qsizetype(selected.size()) - 1;
        QCOMPARE(DragSelected(CardListView(), 0), !nothing);
        if (nothing) {
            changes = false;
        } else {
            chat = picked + without();
            for (qsizetype i = 0; i < qsizetype(selected.size()); ++i)
                expectSelected.push_back(i);
        }
    } else if (command == u"drop") {
        QVERIFY(DragSelected(HolderListView(), 1));
        chat = without();
        empty = picked;
        // The kind stays listed; the row at the current card's place becomes current.
        if (!chat.isEmpty())
            expectSelected = {std::min<qsizetype>(current, chat.size() - 1)};
        QCOMPARE(Holder(), Set().Items(0));
    } else if (command == u"copy" || command == u"paste") {
        QStringList pasted = picked;
        if (command == u"copy") {
            Shortcut(Qt::CTRL | Qt::Key_C);
        } else {
            TCardManager other;
            AddKind(other, u"よそ", {{u"p0", 10}, {u"p1", 11}});
            QGuiApplication::clipboard()->setMimeData(
                cardclipboard::CardsData(other.Items(0)->Name, {other.Items(0)->Items(0), other.Items(0)->Items(1)}));
            pasted = QStringList{u"p0"_s, u"p1"_s};
        }
        QCOMPARE(SetBytes(), before); // copying changes nothing
        Shortcut(Qt::CTRL | Qt::Key_V);
        for (int i = 0; i < pasted.size(); ++i) {
            chat.insert(current + 1 + i, pasted.at(i));
            expectSelected.push_back(current + 1 + i);
        }
        undoSelects = false;
    }

    VerifyCurrent();
    if (!changes) {
        QCOMPARE(SetBytes(), before);
        QVERIFY(!Action(u"EditUndo"_s)->isEnabled());
        return;
    }
    QCOMPARE(RowsOf(CardListView()->SelectedRows()), RowsOf(expectSelected));
    Shortcut(Qt::CTRL | Qt::Key_S);
    TCardManager saved;
    QVERIFY(saved.LoadFromFile(path));
    const Names expected{QStringList{u"雑談"_s} + chat, QStringList{u"空"_s} + empty, {u"厨"_s, u"k0"_s}};
    QCOMPARE(NamesOf(saved), expected);
    QCOMPARE(BytesOf(saved), SetBytes());

    // One step: one undo gives the set's bytes back, and the cards that were selected.
    Shortcut(Qt::CTRL | Qt::Key_Z);
    QCOMPARE(SetBytes(), before);
    QVERIFY(!Action(u"EditUndo"_s)->isEnabled());
    QCOMPARE(Holder(), Set().Items(0));
    if (undoSelects) {
        QCOMPARE(RowsOf(CardListView()->SelectedRows()), RowsOf(selected));
        QCOMPARE(CurrentRow(), current);
    }
    VerifyCurrent();
    // And redo does it again.
    Shortcut(Qt::CTRL | Qt::Key_Y);
    QCOMPARE(NamesOf(Set()), expected);
    VerifyCurrent();
}

// Shift extends the selection from the row clicked first, Ctrl adds and takes away a row,
// a plain click or arrow key selects one row; the current card is the keyboard's row.
void TestMainFormSelection::extendingTheSelection()
{
    OpenEightCards();
    TListView *cards = CardListView();
    ClickRow(cards, 1);
    QCOMPARE(Card(), Set().Items(0)->Items(1));
    ClickRow(cards, 3, Qt::ShiftModifier);
    QCOMPARE(RowsOf(cards->SelectedRows()), (QList<int>{1, 2, 3}));
    QCOMPARE(Card(), Set().Items(0)->Items(3));
    VerifyCurrent();
    QTest::keyClick(cards, Qt::Key_Down, Qt::ShiftModifier);
    Idle();
    QCOMPARE(RowsOf(cards->SelectedRows()), (QList<int>{1, 2, 3, 4}));
    QCOMPARE(Card(), Set().Items(0)->Items(4));
    ClickRow(cards, 6, Qt::ControlModifier);
    QCOMPARE(RowsOf(cards->SelectedRows()), (QList<int>{1, 2, 3, 4, 6}));
    QCOMPARE(Card(), Set().Items(0)->Items(6));
    // Ctrl+click on the current card's row takes it away; another selected card is current.
    ClickRow(cards, 6, Qt::ControlModifier);
    QCOMPARE(RowsOf(cards->SelectedRows()), (QList<int>{1, 2, 3, 4}));
    QVERIFY(Card() && cards->Item(int(Set().Items(0)->IndexOf(Card())))->isSelected());
    VerifyPanel();
    // A plain arrow key selects one row again.
    cards->setFocus();
    QTest::keyClick(cards, Qt::Key_Down);
    Idle();
    QCOMPARE(cards->SelectedRows().size(), size_t(1));
    VerifyCurrent();
    // Ctrl+A is still カード追加: a card is added, and the selection stays.
    const std::vector<qsizetype> kept = cards->SelectedRows();
    Shortcut(Qt::CTRL | Qt::Key_A);
    QCOMPARE(Set().Items(0)->Count(), 9);
    QCOMPARE(RowsOf(cards->SelectedRows()), RowsOf(kept));
    // The kind list keeps single selection.
    QCOMPARE(HolderListView()->selectionMode(), QAbstractItemView::SingleSelection);
}

// A plain click on one of several selected cards selects it alone, however the several were
// selected, and Ctrl+D then deletes that card only.
void TestMainFormSelection::plainClickSelectsOneRow_data()
{
    QTest::addColumn<QString>("selection");
    QTest::newRow("all") << u"all"_s;
    QTest::newRow("range") << u"range"_s;
    QTest::newRow("scattered") << u"scattered"_s;
    QTest::newRow("undone deletion") << u"undone"_s;
}

void TestMainFormSelection::plainClickSelectsOneRow()
{
    QFETCH(QString, selection);
    OpenEightCards();
    TListView *cards = CardListView();
    if (selection == u"undone") {
        MakeSelection(u"range"_s);
        Shortcut(Qt::CTRL | Qt::Key_D);
        Shortcut(Qt::CTRL | Qt::Key_Z);
    } else {
        MakeSelection(selection);
    }
    QVERIFY(cards->SelectedRows().size() > 1);
    const int row = int(cards->SelectedRows().back());
    ClickRow(cards, row);
    QCOMPARE(RowsOf(cards->SelectedRows()), (QList<int>{row}));
    VerifyCurrent();
    Shortcut(Qt::CTRL | Qt::Key_D);
    QStringList left{u"雑談"_s};
    for (int c = 0; c < 8; ++c)
        if (c != row)
            left << u"c%1"_s.arg(c);
    QCOMPARE(NamesOf(Set()).first(), left);
}

// What is copied is on the clipboard three times: the card set file's bytes, tab-separated
// rows and comma-separated rows, in the columns of the sheet form, pictures left out.
void TestMainFormSelection::clipboardForms()
{
    OpenEightCards();
    ClickRow(CardListView(), 2);
    ClickRow(CardListView(), 3, Qt::ShiftModifier);
    Shortcut(Qt::CTRL | Qt::Key_C);
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data);

    // The cards byte for byte, picture and message included.
    TCardManager read;
    TMemoryStream stream(data->data(QString::fromLatin1(cardclipboard::kCardsType)));
    read.LoadFromStream(stream);
    QCOMPARE(read.Count(), 1);
    QCOMPARE(read.Items(0)->Name, Set().Items(0)->Name);
    QCOMPARE(read.Items(0)->Count(), 2);
    for (int i = 0; i < 2; ++i) {
        TMemoryStream a, b;
        read.Items(0)->Items(i)->SaveToStream(a);
        Set().Items(0)->Items(2 + i)->SaveToStream(b);
        QCOMPARE(a.Bytes(), b.Bytes());
    }
    QVERIFY(!read.Items(0)->Items(1)->Bitmap.Empty());

    // The text forms: a header and one row per card.
    const QStringList columns = cli::csv::Columns();
    const QString tsv = data->text();
    QVERIFY(tsv.startsWith(columns.join(u'\t') + u"\r\n"_s));
    const QList<QStringList> csv = cli::csv::Parse(QString::fromUtf8(data->data(u"text/csv"_s)));
    QCOMPARE(csv.size(), 3);
    QCOMPARE(csv.at(0), columns);
    QCOMPARE(csv.at(2).at(1), u"c3"_s);
    QCOMPARE(csv.at(2).at(2), u"3"_s);
    QCOMPARE(csv.at(2).at(11), u"一行目\r\n二行目\tタブ"_s);
    QVERIFY(csv.at(2).at(12).isEmpty()); // no picture in the text
    // Both read back as the same cards (pictures left out).
    for (const bool comma : {false, true}) {
        const auto cards =
            cardclipboard::CardsFromRows(comma ? QString::fromUtf8(data->data(u"text/csv"_s)) : tsv, comma);
        QCOMPARE(cards.size(), size_t(2));
        QCOMPARE(cards[1]->Name, Set().Items(0)->Items(3)->Name);
        QCOMPARE(cards[1]->Msg, Set().Items(0)->Items(3)->Msg);
        QCOMPARE(cards[1]->AddRes, 3);
        QVERIFY(cards[1]->Bitmap.Empty());
    }
}

void TestMainFormSelection::pasteRows_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names"); // the cards added, in order; none for a bad cell
    QTest::addColumn<QString>("message");   // the box's first line, for a bad cell
    QTest::addColumn<QString>("reason");    // the reason the box gives below it
    QTest::newRow("with the header") << u"Kind\tName\tAddRes\tSerious\nx\tあ\t5\t6\ny\tい\t7\t\n"_s
                                     << QStringList{u"あ"_s, u"い"_s} << QString() << QString();
    QTest::newRow("without a header") << u"x\tあ\t5\t6\t1\t7\t3\t2\t0\t1\t0\t\"言う\r\n言った\"\t\r\n\tい\t7\n"_s
                                      << QStringList{u"あ"_s, u"い"_s} << QString() << QString();
    QTest::newRow("columns in another order")
        << u"Name\tMsg\n\"a\"\"b\"\tこんにちは\n"_s << QStringList{u"a\"b"_s} << QString() << QString();
    // A bad cell is named as the spreadsheet names it, the first cell pasted being A1, with
    // the reason in words.
    QTest::newRow("a bad cell")
        << u"Name\tAddRes\nあ\t5\nい\tたくさん\n"_s << QStringList{}
        << u"B3（AddRes）が読めへんので、何も貼り付けてへん。"_s
        << u"「たくさん」は AddRes に入れられへん。-2147483648 から 2147483647 までの整数を入れてな。"_s;
    QTest::newRow("a bad cell without a header")
        << u"x\tあ\t5\nx\tい\t6\t\t\t\t\t\t9999\n"_s << QStringList{}
        << u"I2（Sage）が読めへんので、何も貼り付けてへん。"_s
        << u"「9999」は Sage に入れられへん。0 から 255 までの数か、TRUE、FALSE のどれかを入れてな。"_s;
    QTest::newRow("full-width digits") << u"Name\tDqn\nあ\t－１２\n"_s << QStringList{}
                                       << u"B2（Dqn）が読めへんので、何も貼り付けてへん。"_s
                                       << u"「－１２」は全角の数字やから、数として読めへん。半角で -12 と入れてな。"_s;
    QTest::newRow("spaces around a number")
        << u"Name\tAori\nあ\t 12\n"_s << QStringList{} << u"B2（Aori）が読めへんので、何も貼り付けてへん。"_s
        << u"「 12」は数の前後に空白があるで。空白を取ってな。"_s;
    QTest::newRow("a character Shift-JIS lacks")
        << u"Name\tMsg\nあ\tcafé\n"_s << QStringList{} << u"B2（Msg）が読めへんので、何も貼り付けてへん。"_s
        << u"「é」は Shift-JIS にない文字やから、カードに入れられへん。消すか、ほかの文字にしてな。"_s;
    QTest::newRow("a cell outside the columns named")
        << u"Name\tAddRes\nあ\t5\tはみ出し\n"_s << QStringList{} << u"C2が読めへんので、何も貼り付けてへん。"_s
        << u"見出しの行に名前のない列に値が入ってるで。"_s;
    QTest::newRow("a column named twice")
        << u"Name\tName\nあ\tい\n"_s << QStringList{} << u"B1（Name）が読めへんので、何も貼り付けてへん。"_s
        << u"同じ列の名前が二回出てくるで。"_s;
}

// Rows copied from a spreadsheet become cards after the current card, one step; a row that
// does not fit adds nothing and the box names its row and column.
void TestMainFormSelection::pasteRows()
{
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    QFETCH(QString, message);
    QFETCH(QString, reason);
    OpenEightCards();
    ClickRow(CardListView(), 1);
    const QByteArray before = SetBytes();
    QGuiApplication::clipboard()->setText(text);
    QString shown;
    if (!message.isEmpty())
        WhenModal<QMessageBox>([&shown](QMessageBox *box) {
            shown = box->text();
            box->accept();
        });
    Shortcut(Qt::CTRL | Qt::Key_V);
    if (!message.isEmpty()) {
        QCOMPARE(shown.section(u'\n', 0, 0), message);
        QVERIFY2(shown.section(u'\n', 2, 2).startsWith(reason), qPrintable(shown));
        QCOMPARE(SetBytes(), before);
        QVERIFY(!Action(u"EditUndo"_s)->isEnabled());
        return;
    }
    const QStringList chat = NamesOf(Set()).at(0).mid(1);
    QCOMPARE(chat.mid(2, int(names.size())), names);
    QCOMPARE(chat.size(), 8 + names.size());
    if (QTest::currentDataTag() == QByteArray("without a header")) {
        const TCard *card = Set().Items(0)->Items(2);
        QCOMPARE(card->AddRes, 5);
        QCOMPARE(card->Matari, 2);
        QCOMPARE(card->Trip, uint8_t(1));
        QCOMPARE(card->Msg, A(u"言う\r\n言った"));
    }
    Shortcut(Qt::CTRL | Qt::Key_Z);
    QCOMPARE(SetBytes(), before);
}

// In the memo and the ability fields the keys edit the text, as they always did.
void TestMainFormSelection::textFieldsKeepTheirKeys()
{
    OpenEightCards();
    ClickRow(CardListView(), 3);
    const QByteArray before = SetBytes();
    auto *memo = Control<TMemo>(u"CardMsgMemo"_s);
    memo->setFocus();
    memo->selectAll();
    Shortcut(Qt::CTRL | Qt::Key_C);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"一行目\n二行目\tタブ"_s);
    QVERIFY(!QGuiApplication::clipboard()->mimeData()->hasFormat(QString::fromLatin1(cardclipboard::kCardsType)));
    QCOMPARE(SetBytes(), before);
    memo->moveCursor(QTextCursor::End);
    Shortcut(Qt::CTRL | Qt::Key_V);
    QCOMPARE(Set().Items(0)->Count(), 8);
    QCOMPARE(Card()->Msg, A(u"一行目\r\n二行目\tタブ一行目\r\n二行目\tタブ"));
    auto *addRes = Control<QLineEdit>(u"AddResSpinEdit"_s);
    addRes->setFocus();
    addRes->selectAll();
    Shortcut(Qt::CTRL | Qt::Key_X);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"3"_s);
    QCOMPARE(Set().Items(0)->Count(), 8);
    QCOMPARE(addRes->text(), QString());
}

// A kind with its cards and pictures copies and pastes after the current kind; cut takes it
// away; each is one step.
void TestMainFormSelection::kindsThroughTheClipboard()
{
    OpenEightCards();
    ClickRow(HolderListView(), 0);
    HolderListView()->setFocus();
    const QByteArray before = SetBytes();
    // From the menu, the focus still in the kind list: the kind is copied, not a card.
    ChooseFromMenu(u"E1"_s, u"EditCopy"_s);
    QVERIFY(QGuiApplication::clipboard()->mimeData()->hasFormat(QString::fromLatin1(cardclipboard::kKindsType)));
    ClickRow(HolderListView(), 1);
    Shortcut(Qt::CTRL | Qt::Key_V);
    QCOMPARE(Set().Count(), 4);
    QCOMPARE(Holder(), Set().Items(2));
    TMemoryStream a, b;
    Set().Items(0)->SaveToStream(a);
    Set().Items(2)->SaveToStream(b);
    QCOMPARE(a.Bytes(), b.Bytes());
    VerifyLists();
    // Cut the pasted kind: the set is as before, in two steps back to one.
    Shortcut(Qt::CTRL | Qt::Key_X);
    QCOMPARE(SetBytes(), before);
    Shortcut(Qt::CTRL | Qt::Key_Z);
    QCOMPARE(Set().Count(), 4);
    Shortcut(Qt::CTRL | Qt::Key_Z);
    QCOMPARE(SetBytes(), before);
    VerifyLists();
}

// ほかのセットから取り込む: the chosen file's kinds after the last kind, one step.
void TestMainFormSelection::importAnotherSet()
{
    TCardManager other;
    AddKind(other, u"よそ1", {{u"y0", 1}});
    AddKind(other, u"よそ2", {{u"y1", 2}, {u"y2", 3}});
    const QString otherPath = Path(u"other.kar");
    QVERIFY(other.SaveToFile(otherPath));
    OpenEightCards();
    const QByteArray before = SetBytes();
    OpenMenu(Menu(u"File1"_s));
    WhenModal<QFileDialog>([otherPath](QFileDialog *modal) { EnterFileName(modal, otherPath); });
    Choose(Menu(u"File1"_s), Action(u"FileImport"_s));
    Reactivate();
    QCOMPARE(Set().Count(), 5);
    QCOMPARE(NamesOf(Set()).mid(3), NamesOf(other));
    QCOMPARE(Holder(), Set().Items(3));
    VerifyLists();
    QCOMPARE(Action(u"EditUndo"_s)->text(), u"元に戻す(&U) 取り込み"_s);
    Shortcut(Qt::CTRL | Qt::Key_Z);
    QCOMPARE(SetBytes(), before);
    VerifyLists();
}

} // namespace kartelo

QTEST_MAIN(kartelo::TestMainFormSelection)
#include "tst_mainformselection.moc"
