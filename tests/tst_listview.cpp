#include "listview.h"
#include "widgettest.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

using kartelo::AnsiString;
using kartelo::TListView;

namespace {
AnsiString Sjis(const char *bytes) { return AnsiString(bytes); }
} // namespace

// A shown window with a list of rows A, B, C (data: their index + 1) and a field that can
// take the focus. Records every selection event as "A+" / "A-".
class ListFixture
{
public:
    ListFixture()
    {
        list = new TListView(&window);
        list->SetColumn(u"種類の名前"_s, 155);
        for (int i = 0; i < 3; ++i)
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
    QTreeWidgetItem *rows[3];
    QStringList events;
    QList<QTreeWidgetItem *> selectedDuringEvent;
};

class TestListView : public QObject
{
    Q_OBJECT

private slots:
    void rowsKeepCaptionBytesAndData();
    void programSelectionEvents();
    void userSelectionEvents();
    void removingRowsRaisesNothing();
    void handlerMayRebuildAnotherList();
    void renameAccepted_data();
    void renameAccepted();
    void renameCancelled();
    void removingTheEditedRowDropsTheEdit_data();
    void removingTheEditedRowDropsTheEdit();
    void renameUnchangedKeepsBytes();
    void handlerChangesAcceptedText();
    void selectionVisibleWithoutFocus();
};

void TestListView::rowsKeepCaptionBytesAndData()
{
    TListView list;
    // "カード" in code page 932, and a byte string that does not decode.
    const AnsiString kana = Sjis("\x83\x4A\x81\x5B\x83\x68");
    const AnsiString broken = Sjis("\x81\xFF");
    int target = 0;
    QTreeWidgetItem *a = list.AddItem(kana, &target);
    QTreeWidgetItem *b = list.AddItem(broken, nullptr);
    QCOMPARE(list.Count(), 2);
    QCOMPARE(a->text(0), u"カード"_s);
    QCOMPARE(TListView::Caption(a), kana);
    QCOMPARE(TListView::Caption(b), broken);
    QCOMPARE(TListView::Data(a), static_cast<void *>(&target));
    QCOMPARE(TListView::Data(b), nullptr);
    QCOMPARE(list.Item(1), b);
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
    QCOMPARE(f.list->Count(), 2);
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
    QCOMPARE(log, (QStringList{u"kind A-"_s, u"end kind"_s,
                               u"kind B+"_s, u"card Bx+"_s,
                               u"end kind"_s}));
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

void TestListView::removingTheEditedRowDropsTheEdit_data()
{
    QTest::addColumn<QString>("removal");
    QTest::newRow("Clear") << u"clear"_s;
    QTest::newRow("the edited row deleted") << u"edited"_s;
    QTest::newRow("CancelEdit") << u"cancel"_s;
    QTest::newRow("another row deleted") << u"other"_s;
}

// A rename open on a row that goes away ends as cancelled: the row's data may already be
// gone, so no event names it. Removing another row leaves the rename open.
void TestListView::removingTheEditedRowDropsTheEdit()
{
    QFETCH(QString, removal);
    ListFixture f;
    QList<QByteArray> passed;
    connect(f.list, &TListView::OnEdited, f.list,
            [&](QTreeWidgetItem *, AnsiString &text) { passed << QByteArray::fromStdString(text); });
    f.list->Select(f.rows[1]);
    QTest::keyClick(f.list, Qt::Key_F2);
    QPointer<QLineEdit> editor = f.list->findChild<QLineEdit *>();
    QVERIFY(editor);
    QTest::keyClicks(editor, u"zz"_s);

    if (removal == u"clear")
        f.list->Clear();
    else if (removal == u"edited")
        delete f.rows[1];
    else if (removal == u"cancel")
        f.list->CancelEdit();
    else
        delete f.rows[2];

    if (removal == u"other") {
        QVERIFY(editor && editor->isVisible());
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(passed, QList<QByteArray>{"zz"});
        return;
    }
    QVERIFY(!editor || !editor->isVisible());
    // Nothing is left to accept when the focus moves on.
    f.other->setFocus();
    QTRY_VERIFY(!editor);
    QCOMPARE(passed, QList<QByteArray>{});
    if (removal == u"cancel")
        QCOMPARE(TListView::Caption(f.rows[1]), AnsiString("B"));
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
}

QTEST_MAIN(TestListView)
#include "tst_listview.moc"

