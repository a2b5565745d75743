#include "droptest.h"
#include "errors.h"
#include "filedrop.h"
#include "listview.h"
#include "longtext.h"
#include "widgettest.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryFile>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

using kartelo::AnsiString;
using kartelo::kRowShownBytes;
using kartelo::LongRowMark;
using kartelo::TListRow;
using kartelo::TListView;

namespace {
AnsiString Sjis(const char *bytes) { return AnsiString(bytes); }

// The captions of the list's rows, joined: "ABC".
QString Captions(const TListView *list)
{
    QString captions;
    for (int i = 0; i < list->Count(); ++i)
        captions += list->Item(i)->text(0);
    return captions;
}
} // namespace

// A shown window with a list of rows A, B, C, D (data: their index + 1) and a field that can
// take the focus. Records every selection event as "A+" / "A-".
class ListFixture
{
public:
    ListFixture()
    {
        list = new TListView(&window);
        list->SetColumn(u"種類の名前"_s, 155);
        for (int i = 0; i < 4; ++i)
            rows[i] = list->AddItem(AnsiString(1, char('A' + i)), reinterpret_cast<void *>(quintptr(i + 1)));
        QObject::connect(list, &TListView::OnSelectItem, list, [this](QTreeWidgetItem *item, bool selected) {
            events << QString::fromStdString(TListView::Caption(item)) + (selected ? u'+' : u'-');
            selectedDuringEvent << list->Selected();
        });
        window.resize(200, 300);
        other = testutil::ShowAboveField(window, list);
    }

    QPoint RowCenter(int row) const { return list->visualItemRect(rows[row]).center(); }
    void Click(int row, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, RowCenter(row));
    }
    QStringList Take()
    {
        QStringList out = events;
        events.clear();
        selectedDuringEvent.clear();
        return out;
    }

    QWidget window;
    TListView *list;
    QLineEdit *other;
    QTreeWidgetItem *rows[4];
    QStringList events;
    QList<QTreeWidgetItem *> selectedDuringEvent;
};

// Changes the fixture's rows: "Clear", "CancelEdit", "delete B" (the item itself),
// "DeleteItem B", "MoveItem 1 3", "InsertItem 0" (a row X without data).
void ChangeRows(ListFixture &f, const QString &change)
{
    if (change == u"Clear")
        f.list->Clear();
    else if (change == u"CancelEdit")
        f.list->CancelEdit();
    else if (change.startsWith(u"delete "))
        delete f.rows[change.back().unicode() - u'A'];
    else if (change.startsWith(u"DeleteItem "))
        f.list->DeleteItem(change.back().unicode() - u'A');
    else if (change.startsWith(u"MoveItem ")) // "MoveItem 1 3"
        f.list->MoveItem(change.section(u' ', 1, 1).toInt(), change.section(u' ', 2, 2).toInt());
    else if (change == u"InsertItem 0")
        f.list->InsertItem(0, "X", nullptr);
    else
        QFAIL("unknown change");
}

class TestListView : public QObject
{
    Q_OBJECT

private slots:
    void rowsKeepCaptionBytesAndData();
    void programSelectionEvents();
    void userSelectionEvents();
    void removingRowsRaisesNothing();
    void handlerMayRebuildAnotherList();
    void rowChangesKeepTheSelectionQuietly_data();
    void rowChangesKeepTheSelectionQuietly();
    void rowIndexesOutsideTheListAreRefused_data();
    void rowIndexesOutsideTheListAreRefused();
    void draggingARowWithinTheList_data();
    void draggingARowWithinTheList();
    void droppingOntoARowOfAnotherList_data();
    void droppingOntoARowOfAnotherList();
    void renameAccepted_data();
    void renameAccepted();
    void renameCancelled();
    void changingTheEditedRowCancelsTheEdit_data();
    void changingTheEditedRowCancelsTheEdit();
    void changingAnotherRowKeepsTheEdit_data();
    void changingAnotherRowKeepsTheEdit();
    void renameUnchangedKeepsBytes();
    void longCaptionShownCut();
    void editEndedByTheUserThenCancelled_data();
    void editEndedByTheUserThenCancelled();
    void handlerChangesAcceptedText();
    void selectionVisibleWithoutFocus();
    void clicksSelectAndRename_data();
    void clicksSelectAndRename();
};

void TestListView::rowsKeepCaptionBytesAndData()
{
    TListView list;
    // "カード" in code page 932, and a byte string that does not decode.
    const AnsiString kana = Sjis("\x83\x4A\x81\x5B\x83\x68");
    const AnsiString broken = Sjis("\x81\xFF");
    const AnsiString z("z");
    int target = 0;
    QTreeWidgetItem *a = list.AddItem(kana, &target);
    list.AddItems(2, [&](int i) { return TListRow{i == 0 ? broken : z, i == 0 ? nullptr : &target}; });
    QCOMPARE(list.Count(), 3);
    QTreeWidgetItem *b = list.Item(1);
    QCOMPARE(a->text(0), u"カード"_s);
    QCOMPARE(TListView::Caption(a), kana);
    QCOMPARE(TListView::Caption(b), broken);
    QCOMPARE(TListView::Caption(list.Item(2)), AnsiString("z"));
    QCOMPARE(TListView::Data(a), static_cast<void *>(&target));
    QCOMPARE(TListView::Data(b), nullptr);
    QCOMPARE(TListView::Data(list.Item(2)), static_cast<void *>(&target));
    QCOMPARE(list.IndexOf(b), 1);

    // What the view paints from: the text by both of the model's ways of asking.
    const QModelIndex index = list.model()->index(0, 0);
    QCOMPARE(index.data(Qt::DisplayRole).toString(), u"カード"_s);
    QModelRoleData roles[] = {QModelRoleData(Qt::DisplayRole), QModelRoleData(Qt::EditRole)};
    list.model()->multiData(index, roles);
    QCOMPARE(roles[0].data().toString(), u"カード"_s);
    QCOMPARE(roles[1].data().toString(), u"カード"_s);
    // A new caption shows at once.
    TListView::SetCaption(a, "new");
    QCOMPARE(index.data(Qt::DisplayRole).toString(), u"new"_s);
}

void TestListView::rowChangesKeepTheSelectionQuietly_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("selected"); // the selected row's caption afterwards, or empty
    const auto row = [](const char *name, const char16_t *change, const char16_t *rows, const char16_t *selected) {
        QTest::newRow(name) << QString::fromUtf16(change) << QString::fromUtf16(rows) << QString::fromUtf16(selected);
    };
    row("insert first", u"InsertItem 0", u"XABCD", u"B");
    row("delete the first", u"DeleteItem A", u"BCD", u"B");
    row("delete the selected", u"DeleteItem B", u"ACD", u"");
    row("move the selected down", u"MoveItem 1 3", u"ACDB", u"B");
    row("move the selected up", u"MoveItem 1 0", u"BACD", u"B");
    row("move another across it", u"MoveItem 3 0", u"DABC", u"B");
}

// Inserting, removing and moving one row raise no selection event. The selected row keeps
// its selection, and stays the one the keyboard works from, wherever it moves; a removed one
// hands it to no other row.
void TestListView::rowChangesKeepTheSelectionQuietly()
{
    QFETCH(QString, change);
    QFETCH(QString, rows);
    QFETCH(QString, selected);
    ListFixture f;
    f.list->Select(f.rows[1]);
    f.Take();
    ChangeRows(f, change);
    QCOMPARE(Captions(f.list), rows);
    QCOMPARE(f.Take(), QStringList{});
    QCOMPARE(f.list->Selected() ? f.list->Selected()->text(0) : QString(), selected);
    for (int i = 0; i < f.list->Count(); ++i) // data travels with its row
        QCOMPARE(TListView::Data(f.list->Item(i)),
                 rows[i] == u'X' ? nullptr : reinterpret_cast<void *>(quintptr(rows[i].unicode() - u'A' + 1)));
    if (selected.isEmpty())
        return;
    const int at = f.list->IndexOf(f.list->Selected());
    QTest::keyClick(f.list, at + 1 < f.list->Count() ? Qt::Key_Down : Qt::Key_Up);
    const QString next = rows.at(at + 1 < f.list->Count() ? at + 1 : at - 1);
    QCOMPARE(f.Take(), (QStringList{selected + u'-', next + u'+'}));
}

void TestListView::rowIndexesOutsideTheListAreRefused_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("index");
    QTest::newRow("insert before the first") << u"insert"_s << -1;
    QTest::newRow("insert past the end") << u"insert"_s << 5;
    QTest::newRow("delete at the count") << u"delete"_s << 4;
    QTest::newRow("move from -1") << u"move from"_s << -1;
    QTest::newRow("move to the count") << u"move to"_s << 4;
}

void TestListView::rowIndexesOutsideTheListAreRefused()
{
    QFETCH(QString, change);
    QFETCH(int, index);
    ListFixture f;
    try {
        if (change == u"insert")
            f.list->InsertItem(index, "X", nullptr);
        else if (change == u"delete")
            f.list->DeleteItem(index);
        else if (change == u"move from")
            f.list->MoveItem(index, 0);
        else
            f.list->MoveItem(0, index);
        QFAIL("no list error");
    } catch (const kartelo::EListError &e) {
        QCOMPARE(e.Message(), u"リストのインデックスが範囲を超えています (%1)"_s.arg(index));
    }
    QCOMPARE(Captions(f.list), u"ABCD"_s);
}

// What a drag of the list's row carries.
QMimeData *RowDrag(TListView *list, int row) { return list->model()->mimeData({list->model()->index(row, 0)}); }

// A point over row `row` of the list, in its upper or lower half; below the last row for -1.
QPoint Over(TListView *list, int row, bool upper = true)
{
    if (row < 0)
        return QPoint(20, list->visualItemRect(list->Item(list->Count() - 1)).bottom() + 10);
    const QRect rect = list->visualItemRect(list->Item(row));
    return QPoint(rect.center().x(), rect.top() + rect.height() * (upper ? 1 : 3) / 4);
}

void TestListView::draggingARowWithinTheList_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("over"); // the row dropped on, -1 below the last
    QTest::addColumn<bool>("upper");
    QTest::addColumn<int>("to"); // -1: no move, the drop is refused
    QTest::newRow("B onto D's upper half") << 1 << 3 << true << 2;
    QTest::newRow("B onto D's lower half") << 1 << 3 << false << 3;
    QTest::newRow("B below the last row") << 1 << -1 << true << 3;
    QTest::newRow("D onto A's upper half") << 3 << 0 << true << 0;
    QTest::newRow("C onto A's lower half") << 2 << 0 << false << 1;
    QTest::newRow("C onto B's lower half") << 2 << 1 << false << -1;
    QTest::newRow("B onto itself") << 1 << 1 << true << -1;
}

// A row dragged within a list of movable rows asks for a move to where it would end; the
// list moves nothing itself.
void TestListView::draggingARowWithinTheList()
{
    QFETCH(int, from);
    QFETCH(int, over);
    QFETCH(bool, upper);
    QFETCH(int, to);
    ListFixture f;
    f.list->SetRowsMovable(true);
    QList<std::pair<int, int>> moves;
    connect(f.list, &TListView::OnMoveRow, f.list, [&](int a, int b) { moves << std::pair(a, b); });
    const testutil::DropResult result =
        testutil::DropOn(f.list->viewport(), RowDrag(f.list, from), Qt::MoveAction, {}, Over(f.list, over, upper));
    QCOMPARE(result.accepted, to >= 0);
    QCOMPARE(moves, (to >= 0 ? QList<std::pair<int, int>>{{from, to}} : QList<std::pair<int, int>>{}));
    QCOMPARE(Captions(f.list), u"ABCD"_s);
    QCOMPARE(f.Take(), QStringList{});
}

void TestListView::droppingOntoARowOfAnotherList_data()
{
    QTest::addColumn<QString>("drag");
    QTest::addColumn<int>("over"); // -1: below the last row
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("dropped"); // "source row target", or empty
    QTest::newRow("a card onto a kind") << u"card 2"_s << 1 << true << u"cards 2 B"_s;
    QTest::newRow("onto the last kind") << u"card 0"_s << 3 << true << u"cards 0 D"_s;
    QTest::newRow("below the last kind") << u"card 2"_s << -1 << false << QString();
    QTest::newRow("a row of a list not taken from") << u"stranger 0"_s << 1 << false << QString();
    QTest::newRow("a kind within the kinds") << u"kind 0"_s << 2 << false << QString();
    QTest::newRow("a card row that is gone") << u"gone"_s << 1 << false << QString();
    QTest::newRow("a row of another program") << u"other program"_s << 1 << false << QString();
    QTest::newRow("a file, which goes on to the window") << u"file"_s << 1 << true << QString();
}

// The list of kinds takes rows of the list of cards dropped onto its rows; a drag it does
// not take (its own rows, not movable here, or a file) goes on to the window.
void TestListView::droppingOntoARowOfAnotherList()
{
    QFETCH(QString, drag);
    QFETCH(int, over);
    QFETCH(bool, taken);
    QFETCH(QString, dropped);
    ListFixture f;
    TListView cards, stranger;
    for (TListView *list : {&cards, &stranger})
        for (const char *name : {"x", "y", "z"})
            list->AddItem(name, nullptr);
    f.list->AcceptRowsFrom(&cards);
    new kartelo::TFileDrop(
        &f.window, [](const QString &) { return true; }, [](const QString &) {});
    QStringList drops;
    connect(f.list, &TListView::OnDropRow, f.list, [&](TListView *source, int row, QTreeWidgetItem *target) {
        drops << u"%1 %2 %3"_s.arg(source == &cards ? u"cards" : u"?").arg(row).arg(target->text(0));
    });
    QTemporaryFile file;
    QVERIFY(file.open());

    QMimeData *data = nullptr;
    if (drag.startsWith(u"card "))
        data = RowDrag(&cards, drag.back().digitValue());
    else if (drag.startsWith(u"stranger "))
        data = RowDrag(&stranger, 0);
    else if (drag.startsWith(u"kind "))
        data = RowDrag(f.list, 0);
    else if (drag == u"file")
        data = testutil::FileDrag({file.fileName()});
    else {
        // A card row as another list or program would describe it: "<process> <list> <row>".
        data = RowDrag(&cards, 0);
        QList<QByteArray> fields = data->data(data->formats().first()).split(' ');
        if (drag == u"gone")
            fields[2] = "3";
        else
            fields[0] = QByteArray::number(fields[0].toLongLong() + 1);
        data->setData(data->formats().first(), fields.join(' '));
    }
    const testutil::DropResult result =
        testutil::DropOn(f.list->viewport(), data, Qt::CopyAction | Qt::MoveAction, {}, Over(f.list, over));
    QCOMPARE(result.accepted, taken);
    QCOMPARE(drops, dropped.isEmpty() ? QStringList{} : QStringList{dropped});
    QCOMPARE(Captions(f.list), u"ABCD"_s);
    QCOMPARE(Captions(&cards), u"xyz"_s);
}

void TestListView::programSelectionEvents()
{
    ListFixture f;
    f.list->Select(f.rows[0]);
    QCOMPARE(f.Take(), QStringList{u"A+"_s});
    f.list->Select(f.rows[1]);
    // Old row first; both run before Select returns, with the new selection already made.
    QCOMPARE(f.events, (QStringList{u"A-"_s, u"B+"_s}));
    QCOMPARE(f.selectedDuringEvent, (QList<QTreeWidgetItem *>{f.rows[1], f.rows[1]}));
    f.Take();
    f.list->Select(f.rows[1]);
    QCOMPARE(f.Take(), QStringList{});
    QCOMPARE(f.list->Selected(), f.rows[1]);
    f.list->ClearSelection();
    QCOMPARE(f.Take(), QStringList{u"B-"_s});
    QCOMPARE(f.list->Selected(), nullptr);
    f.list->ClearSelection();
    QCOMPARE(f.Take(), QStringList{});
}

void TestListView::userSelectionEvents()
{
    ListFixture f;
    f.Click(0);
    QCOMPARE(f.Take(), QStringList{u"A+"_s});
    f.Click(2);
    QCOMPARE(f.Take(), (QStringList{u"A-"_s, u"C+"_s}));
    f.Click(2); // already selected
    QCOMPARE(f.Take(), QStringList{});
    QTest::keyClick(f.list, Qt::Key_Up);
    QCOMPARE(f.Take(), (QStringList{u"C-"_s, u"B+"_s}));
    // Ctrl+click on the selected row, and a click below the last row, leave none selected.
    f.Click(1, Qt::ControlModifier);
    QCOMPARE(f.Take(), QStringList{u"B-"_s});
    f.Click(0);
    f.Take();
    QTest::mouseClick(f.list->viewport(), Qt::LeftButton, {}, QPoint(20, f.list->viewport()->height() - 5));
    QCOMPARE(f.Take(), QStringList{u"A-"_s});
    QCOMPARE(f.list->Selected(), nullptr);
    // The program's selection moves the keyboard's starting point with it.
    f.list->Select(f.rows[0]);
    f.Take();
    QTest::keyClick(f.list, Qt::Key_Down);
    QCOMPARE(f.Take(), (QStringList{u"A-"_s, u"B+"_s}));
}

void TestListView::removingRowsRaisesNothing()
{
    ListFixture f;
    f.list->Select(f.rows[1]);
    f.Take();
    delete f.rows[1];
    QCOMPARE(f.Take(), QStringList{});
    QCOMPARE(f.list->Count(), 3);
    // No neighbour takes over the selection, not even from a current row that was not selected.
    QCOMPARE(f.list->Selected(), nullptr);
    f.list->setCurrentItem(f.rows[2], 0, QItemSelectionModel::NoUpdate);
    delete f.rows[2];
    QCOMPARE(f.Take(), QStringList{});
    QCOMPARE(f.list->Selected(), nullptr);
    f.list->Select(f.rows[0]);
    f.Take();
    f.list->Clear();
    QCOMPARE(f.Take(), QStringList{});
    QCOMPARE(f.list->Count(), 0);
    QCOMPARE(f.list->Selected(), nullptr);
    // Events work again after the rows are made anew.
    QTreeWidgetItem *d = f.list->AddItem("D", nullptr);
    f.list->Select(d);
    QCOMPARE(f.Take(), QStringList{u"D+"_s});
}

void TestListView::handlerMayRebuildAnotherList()
{
    // The nesting of the editor's two lists: selecting in the first rebuilds the second and
    // selects its first row, whose event runs inside the first one's.
    TListView kinds;
    TListView cards;
    QStringList log;
    connect(&kinds, &TListView::OnSelectItem, &kinds, [&](QTreeWidgetItem *item, bool selected) {
        log << u"kind %1%2"_s.arg(QString::fromStdString(TListView::Caption(item))).arg(QChar(selected ? u'+' : u'-'));
        cards.BeginUpdate();
        cards.Clear();
        if (selected)
            for (const char *name : {"x", "y"})
                cards.AddItem(TListView::Caption(item) + name, nullptr);
        cards.EndUpdate();
        if (selected)
            cards.Select(cards.Item(0));
        log << u"end kind"_s;
    });
    connect(&cards, &TListView::OnSelectItem, &cards, [&](QTreeWidgetItem *item, bool selected) {
        log << u"card %1%2"_s.arg(QString::fromStdString(TListView::Caption(item))).arg(QChar(selected ? u'+' : u'-'));
    });
    QTreeWidgetItem *a = kinds.AddItem("A", nullptr);
    QTreeWidgetItem *b = kinds.AddItem("B", nullptr);
    kinds.Select(a);
    cards.Select(cards.Item(1));
    log.clear();
    kinds.Select(b);
    QCOMPARE(log, (QStringList{u"kind A-"_s, u"end kind"_s, u"kind B+"_s, u"card Bx+"_s, u"end kind"_s}));
    QCOMPARE(TListView::Caption(cards.Selected()), AnsiString("Bx"));
}

void TestListView::renameAccepted_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ascii") << u"Zed"_s << QByteArray("Zed");
    QTest::newRow("japanese") << u"新規"_s << QByteArray("\x90\x56\x8B\x4B");
    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("outside the code page") << u"a한b"_s << QByteArray("a?b");
}

void TestListView::renameAccepted()
{
    QFETCH(QString, typed);
    QFETCH(QByteArray, bytes);
    ListFixture f;
    QList<QByteArray> passed;
    QStringList captionDuringHandler;
    connect(f.list, &TListView::OnEdited, f.list, [&](QTreeWidgetItem *item, AnsiString &text) {
        passed << QByteArray::fromStdString(text);
        captionDuringHandler << item->text(0);
    });
    f.list->Select(f.rows[1]);
    f.Take();
    QTest::keyClick(f.list, Qt::Key_F2);
    auto *editor = f.list->findChild<QLineEdit *>();
    QVERIFY(editor);
    QCOMPARE(editor->text(), u"B"_s);
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, typed, Qt::NoModifier);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(passed, QList<QByteArray>{bytes});
    QCOMPARE(captionDuringHandler, QStringList{u"B"_s});
    QCOMPARE(QByteArray::fromStdString(TListView::Caption(f.rows[1])), bytes);
    QCOMPARE(f.rows[1]->text(0), kartelo::FromAnsi(bytes.toStdString()));
    QCOMPARE(f.Take(), QStringList{});
}

void TestListView::renameCancelled()
{
    ListFixture f;
    int edited = 0;
    connect(f.list, &TListView::OnEdited, f.list, [&] { ++edited; });
    f.list->EditCaption(f.rows[2]);
    auto *editor = f.list->findChild<QLineEdit *>();
    QVERIFY(editor);
    QTest::keyClicks(editor, u"zz"_s);
    QTest::keyClick(editor, Qt::Key_Escape);
    QTRY_VERIFY(!f.list->findChild<QLineEdit *>());
    QCOMPARE(edited, 0);
    QCOMPARE(TListView::Caption(f.rows[2]), AnsiString("C"));
    QCOMPARE(f.rows[2]->text(0), u"C"_s);
}

void TestListView::changingTheEditedRowCancelsTheEdit_data()
{
    QTest::addColumn<QString>("change");
    for (const char *change : {"Clear", "CancelEdit", "delete B", "DeleteItem B", "MoveItem 1 3", "MoveItem 1 0"})
        QTest::newRow(change) << QString::fromLatin1(change);
}

// A rename open on a row that goes away or moves ends as cancelled: the row's data may
// already be gone, so no event names it.
void TestListView::changingTheEditedRowCancelsTheEdit()
{
    QFETCH(QString, change);
    ListFixture f;
    QList<QByteArray> passed;
    connect(f.list, &TListView::OnEdited, f.list,
            [&](QTreeWidgetItem *, AnsiString &text) { passed << QByteArray::fromStdString(text); });
    f.list->Select(f.rows[1]);
    QTest::keyClick(f.list, Qt::Key_F2);
    QPointer<QLineEdit> editor = f.list->findChild<QLineEdit *>();
    QVERIFY(editor);
    QTest::keyClicks(editor, u"zz"_s);

    ChangeRows(f, change);
    QVERIFY(!editor || !editor->isVisible());
    // Nothing is left to accept when the focus moves on.
    f.other->setFocus();
    QTRY_VERIFY(!editor);
    QCOMPARE(passed, QList<QByteArray>{});
    QVERIFY(!Captions(f.list).contains(u'z'));
}

void TestListView::changingAnotherRowKeepsTheEdit_data()
{
    QTest::addColumn<QString>("change");
    for (const char *change : {"delete C", "DeleteItem A", "MoveItem 3 0", "MoveItem 0 2", "InsertItem 0"})
        QTest::newRow(change) << QString::fromLatin1(change);
}

// The rename stays open on its row, wherever the row went, and accepting it renames that row.
void TestListView::changingAnotherRowKeepsTheEdit()
{
    QFETCH(QString, change);
    ListFixture f;
    QList<QTreeWidgetItem *> renamed;
    connect(f.list, &TListView::OnEdited, f.list, [&](QTreeWidgetItem *item, AnsiString &) { renamed << item; });
    f.list->Select(f.rows[1]);
    QTest::keyClick(f.list, Qt::Key_F2);
    QPointer<QLineEdit> editor = f.list->findChild<QLineEdit *>();
    QVERIFY(editor);
    QTest::keyClicks(editor, u"zz"_s);

    ChangeRows(f, change);
    QVERIFY(editor && editor->isVisible());
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(renamed, QList<QTreeWidgetItem *>{f.rows[1]});
    QCOMPARE(f.rows[1]->text(0), u"zz"_s);
}

void TestListView::renameUnchangedKeepsBytes()
{
    // Bytes that do not survive a trip through Unicode reach the handler as they were when
    // the caption is accepted without a change.
    ListFixture f;
    const AnsiString broken = Sjis("ab\x81\xFF");
    TListView::SetCaption(f.rows[0], broken);
    AnsiString passed = "unset";
    connect(f.list, &TListView::OnEdited, f.list, [&](QTreeWidgetItem *, AnsiString &text) { passed = text; });
    f.list->EditCaption(f.rows[0]);
    auto *editor = f.list->findChild<QLineEdit *>();
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(passed, broken);
    QCOMPARE(TListView::Caption(f.rows[0]), broken);
}

void TestListView::handlerChangesAcceptedText()
{
    ListFixture f;
    connect(f.list, &TListView::OnEdited, f.list, [](QTreeWidgetItem *, AnsiString &text) { text += "!"; });
    f.list->EditCaption(f.rows[0]);
    auto *editor = f.list->findChild<QLineEdit *>();
    QVERIFY(editor);
    editor->setText(u"Q"_s);
    // Moving the focus away accepts the edit, as the platform's lists do.
    f.other->setFocus(Qt::MouseFocusReason);
    QTRY_COMPARE(TListView::Caption(f.rows[0]), AnsiString("Q!"));
}

void TestListView::selectionVisibleWithoutFocus()
{
    ListFixture f;
    f.list->Select(f.rows[1]);
    f.other->setFocus(Qt::TabFocusReason);
    QVERIFY(!f.list->hasFocus());
    const QRect rect = f.list->visualItemRect(f.rows[1]);
    const QImage shot = f.list->viewport()->grab().toImage();
    const QColor highlight = f.list->palette().color(QPalette::Active, QPalette::Highlight);
    // The row's background, right of the caption's text.
    QCOMPARE(QColor(shot.pixel(rect.right() - 3, rect.center().y())), highlight);
    // And for an inactive window the same colour is used.
    QCOMPARE(f.list->palette().color(QPalette::Inactive, QPalette::Highlight), highlight);
    // The desktop's colours changed (a dark theme): the selection takes the new ones, whether
    // the window is active or not.
    const QPalette before = QApplication::palette();
    QPalette dark = before;
    dark.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
    dark.setColor(QPalette::HighlightedText, QColor(0x10, 0x10, 0x10));
    dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
    QApplication::setPalette(dark);
    // Qt passes the change on to the windows when it next runs its events.
    QTRY_COMPARE(f.list->palette().color(QPalette::Base), QColor(0x20, 0x20, 0x20));
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        QCOMPARE(f.list->palette().color(group, QPalette::Highlight), QColor(0x3d, 0xae, 0xe9));
        QCOMPARE(f.list->palette().color(group, QPalette::HighlightedText), QColor(0x10, 0x10, 0x10));
    }
    QApplication::setPalette(before);
    QTRY_COMPARE(f.list->palette().color(QPalette::Inactive, QPalette::Highlight), highlight);
}

// A caption longer than the row shows is held and shown as its head after the mark; renaming
// starts from the head, and accepting it unchanged raises nothing.
void TestListView::longCaptionShownCut()
{
    ListFixture f;
    const AnsiString name = "long " + AnsiString(kRowShownBytes, 'n');
    TListView::SetCaption(f.rows[0], name);
    QCOMPARE(f.rows[0]->text(0), LongRowMark() + u"long "_s + QString(qsizetype(kRowShownBytes) - 5, u'n'));
    QCOMPARE(TListView::Caption(f.rows[0]).size(), kRowShownBytes);
    int edited = 0;
    connect(f.list, &TListView::OnEdited, f.list, [&](QTreeWidgetItem *, AnsiString &) { ++edited; });
    f.list->EditCaption(f.rows[0]);
    auto *editor = f.list->findChild<QLineEdit *>();
    QVERIFY(editor);
    QVERIFY(editor->text().startsWith(u"long nnn"_s));
    QVERIFY(!editor->text().startsWith(LongRowMark()));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!f.list->Editing());
    QCOMPARE(edited, 0);
    QVERIFY(f.rows[0]->text(0).startsWith(LongRowMark()));
    // A new short caption is shown whole.
    f.list->EditCaption(f.rows[0]);
    editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->setText(u"short"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(edited, 1);
    QCOMPARE(f.rows[0]->text(0), u"short"_s);
}

// An edit the user ended (Enter, Tab, Escape) is no longer open: cancelling then, or changing
// its row, closes nothing and Qt warns of nothing.
void TestListView::editEndedByTheUserThenCancelled_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("change");
    const std::pair<Qt::Key, const char *> keys[] = {
        {Qt::Key_Return, "Enter"}, {Qt::Key_Tab, "Tab"}, {Qt::Key_Escape, "Escape"}};
    for (const auto &[key, name] : keys)
        for (const char *change : {"CancelEdit", "DeleteItem B", "MoveItem 1 3", "Clear"})
            QTest::addRow("%s, %s", name, change) << int(key) << QString::fromLatin1(change);
}

void TestListView::editEndedByTheUserThenCancelled()
{
    QFETCH(int, key);
    QFETCH(QString, change);
    QTest::failOnWarning(QRegularExpression(u"closeEditor"_s));
    ListFixture f;
    f.list->Select(f.rows[1]);
    f.list->setFocus();
    QTest::keyClick(f.list, Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    QVERIFY(f.list->Editing());
    QTest::keyClicks(editor, u"zz"_s);
    QTest::keyClick(editor, Qt::Key(key));
    QTest::qWait(10);                            // Enter ends the edit once the event loop runs
    if (key == Qt::Key_Tab && f.list->Editing()) // the next row's edit: ended too
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!f.list->Editing());
    QCOMPARE(f.list->CancelEdit(), false);
    ChangeRows(f, change);
    QCOMPARE(f.list->CancelEdit(), false);
}

// Clicks as a user makes them, on a list where B is selected and has the focus: a plain click
// selects its row alone, and opens a rename only on the row that was already the only one
// selected, once the double-click interval has passed with nothing else done. Steps: "click
// X", "shift X", "ctrl X", "dclick X", "jiggle X" (pressed, moved 3 pixels, released),
// "below" (the empty area under the rows), "all" (every row selected), "other" (a click on
// the field beside the list), "focus" (given to that field), "key" (Shift pressed and
// released), "wheel".
void TestListView::clicksSelectAndRename_data()
{
    QTest::addColumn<bool>("multi");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("renamed"); // the row whose rename is open after the interval
    QTest::newRow("selected row") << false << u"click B"_s << u"B"_s << u"B"_s;
    QTest::newRow("selected row, several allowed") << true << u"click B"_s << u"B"_s << u"B"_s;
    QTest::newRow("another row") << true << u"click C"_s << u"C"_s << QString();
    QTest::newRow("jiggled click") << true << u"jiggle B"_s << u"B"_s << u"B"_s;
    QTest::newRow("one of all") << true << u"all,click C"_s << u"C"_s << QString();
    QTest::newRow("one of a range") << true << u"shift D,click C"_s << u"C"_s << QString();
    QTest::newRow("end of a range") << true << u"shift D,click D"_s << u"D"_s << QString();
    QTest::newRow("one of scattered") << true << u"ctrl D,click B"_s << u"B"_s << QString();
    QTest::newRow("shift on the selected row") << true << u"shift B"_s << u"B"_s << QString();
    QTest::newRow("double click") << true << u"click B,dclick B"_s << u"B"_s << QString();
    QTest::newRow("Ctrl+click then click, fast") << true << u"ctrl D,dclick D"_s << u"D"_s << QString();
    QTest::newRow("Shift+click then click, fast") << true << u"shift D,dclick D"_s << u"D"_s << QString();
    QTest::newRow("then another field") << true << u"click B,other"_s << u"B"_s << QString();
    QTest::newRow("then a key") << true << u"click B,key"_s << u"B"_s << QString();
    QTest::newRow("then the focus elsewhere") << true << u"click B,focus"_s << u"B"_s << QString();
    QTest::newRow("then the wheel") << true << u"click B,wheel"_s << u"B"_s << QString();
    QTest::newRow("then below the rows") << true << u"click B,below"_s << QString() << QString();
    QTest::newRow("below the rows") << true << u"below"_s << QString() << QString();
}

void TestListView::clicksSelectAndRename()
{
    QFETCH(bool, multi);
    QFETCH(QString, steps);
    QFETCH(QString, selected);
    QFETCH(QString, renamed);
    ListFixture f;
    f.list->SetMultiSelect(multi);
    f.list->Select(f.rows[1]);
    f.list->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    QWidget *viewport = f.list->viewport();
    const QPoint below(20, f.list->visualItemRect(f.rows[3]).bottom() + 20);
    for (const QString &step : steps.split(u',')) {
        const QString verb = step.section(u' ', 0, 0);
        const int row = step.size() > verb.size() ? step.back().unicode() - u'A' : -1;
        if (verb == u"click")
            f.Click(row);
        else if (verb == u"shift")
            f.Click(row, Qt::ShiftModifier);
        else if (verb == u"ctrl")
            f.Click(row, Qt::ControlModifier);
        else if (verb == u"dclick") {
            // The second press of a double click, as the window system delivers it: the double
            // click alone, no press before it.
            const QPoint at = f.RowCenter(row);
            QMouseEvent twice(QEvent::MouseButtonDblClick, at, viewport->mapToGlobal(at), Qt::LeftButton,
                              Qt::LeftButton, {});
            QApplication::sendEvent(viewport, &twice);
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
        } else if (verb == u"jiggle") {
            QTest::mousePress(viewport, Qt::LeftButton, {}, f.RowCenter(row));
            QTest::mouseMove(viewport, f.RowCenter(row) + QPoint(3, 1));
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, f.RowCenter(row) + QPoint(3, 1));
        } else if (verb == u"below")
            QTest::mouseClick(viewport, Qt::LeftButton, {}, below);
        else if (verb == u"all")
            f.list->SelectRows({0, 1, 2, 3}, 1);
        else if (verb == u"other")
            QTest::mouseClick(f.other, Qt::LeftButton);
        else if (verb == u"focus")
            f.other->setFocus(Qt::OtherFocusReason);
        else if (verb == u"key")
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Shift);
        else if (verb == u"wheel") {
            QWheelEvent wheel(QPointF(below), viewport->mapToGlobal(QPointF(below)), {}, {0, -120}, Qt::NoButton, {},
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &wheel);
        } else
            QFAIL("unknown step");
    }
    QTest::qWait(QApplication::doubleClickInterval() + 200);
    QString rows;
    for (const qsizetype row : f.list->SelectedRows())
        rows += QChar(char16_t(u'A' + row));
    QCOMPARE(rows, selected);
    auto *editor = f.list->findChild<QLineEdit *>();
    QCOMPARE(f.list->Editing() && editor && editor->isVisible() ? editor->text() : QString(), renamed);
    QCOMPARE(f.list->RenamePending(), false);
}

QTEST_MAIN(TestListView)
#include "tst_listview.moc"
