#pragma once

// The main window under test and the steps a user takes on it: opening a menu and choosing an
// item, the pop-up menu, a shortcut, a click on a row, answering the boxes and dialogs the
// commands show, opening a card set file. Tests reach the window only through these steps,
// its controls, menus and actions found by their names, and its read-only State().

#include "action.h"
#include "card.h"
#include "cardholder.h"
#include "cardmanager.h"
#include "droptest.h"
#include "filedialogtest.h"
#include "fontsubstitutes.h"
#include "image.h"
#include "listview.h"
#include "mainform.h"
#include "memo.h"
#include "spinedit.h"
#include "stream.h"
#include "testutil.h"
#include "text.h"
#include "widgettest.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QObject>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <initializer_list>
#include <memory>

namespace kartelo {

using namespace Qt::Literals::StringLiterals;

// The text in the card set's code page.
inline AnsiString A(const char16_t *text) { return ToAnsi(QString::fromUtf16(text)); }

// The set as its file holds it.
inline QByteArray BytesOf(const TCardManager &set)
{
    TMemoryStream stream;
    set.SaveToStream(stream);
    return stream.Bytes();
}

// One card's fields, for building a set in a line.
struct CardFields
{
    CardFields(const char16_t *name, int32_t addRes = 0, AnsiString msg = {}, uint8_t sage = 0)
        : name(name), addRes(addRes), msg(std::move(msg)), sage(sage)
    {
    }
    const char16_t *name;
    int32_t addRes;
    AnsiString msg;
    uint8_t sage;
};

// A kind appended to the set, with the cards given.
inline TCardHolder *AddKind(TCardManager &set, const char16_t *name, std::initializer_list<CardFields> cards)
{
    auto *holder = new TCardHolder(&set);
    holder->SetName(A(name));
    for (const CardFields &fields : cards) {
        auto *card = new TCard(holder);
        card->SetName(A(fields.name));
        card->AddRes = fields.addRes;
        card->Msg = fields.msg;
        card->Sage = fields.sage;
    }
    return holder;
}

// The window's test classes derive from it, and QtTest runs these slots for them; a slot of
// the same name in a test class runs instead (and may call the one here).
class MainFormFixture : public QObject
{
    Q_OBJECT

public:
    // The windows keep their recovery copies in a state folder of the test's own.
    MainFormFixture() { qputenv("XDG_STATE_HOME", QFile::encodeName(stateFolder.path())); }

protected slots:
    void initTestCase()
    {
        InstallFontSubstitutes();
        QVERIFY(setFolder.isValid());
    }

    // Each test starts with a new window, shown and active, and the program idle.
    void init()
    {
        ShowNewForm();
        testutil::Idle();
    }

    void cleanup() { form.reset(); }

protected:
    std::unique_ptr<TMainForm> form;
    // The files of the sets the tests build and open.
    QTemporaryDir setFolder;
    // $XDG_STATE_HOME of the windows under test.
    QTemporaryDir stateFolder;

    // A new window, shown and active.
    void ShowNewForm()
    {
        form = std::make_unique<TMainForm>();
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    // A file of the folder the tests' sets are saved in.
    QString Path(const char16_t *name) const { return setFolder.filePath(QString::fromUtf16(name)); }

    // The window's state as it is now.
    const TCardManager &Set() const { return *form->State().Manager; }
    const TCardHolder *Holder() const { return form->State().CurrentHolder; }
    const TCard *Card() const { return form->State().CurrentCard; }
    QString FileName() const { return form->State().FileName; }
    // The window's set as its file holds it.
    QByteArray SetBytes() const { return BytesOf(Set()); }

    // The window's controls, menus and actions, by their names.
    template <typename T = QWidget>
    T *Control(const QString &name) const
    {
        return testutil::Child<T>(form.get(), name);
    }
    TListView *HolderListView() const { return Control<TListView>(u"HolderListView"_s); }
    TListView *CardListView() const { return Control<TListView>(u"CardListView"_s); }
    TAction *Action(const QString &name) const { return Control<TAction>(name); }
    QMenu *Menu(const QString &name) const { return Control<QMenu>(name); }

    // Opens a drop-down of the menu bar as a click on its title does.
    void OpenMenu(QMenu *menu)
    {
        QMenuBar *bar = form->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
        QTRY_VERIFY(menu->isVisible());
    }

    // Opens the pop-up menu as a right click on the list does.
    void OpenPopup(TListView *list)
    {
        const QPoint at(40, 80); // below the rows
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &event);
        QTRY_VERIFY(Menu(u"CardEditPopupMenu"_s)->isVisible());
    }

    // Chooses an item of an open menu, and lets the program fall idle.
    void Choose(QMenu *menu, QAction *item)
    {
        QVERIFY(menu->isVisible());
        QVERIFY(item->isEnabled());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        testutil::Idle();
    }

    // Opens the drop-down and chooses the action's item in it.
    void ChooseFromMenu(const QString &menu, const QString &action)
    {
        OpenMenu(Menu(menu));
        Choose(Menu(menu), Action(action));
    }

    // Clicks an item of the menu bar itself.
    void ClickMenuBar(QAction *item)
    {
        QMenuBar *bar = form->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(item).center());
    }

    // The window active again after a dialog closed: desktops do that, the offscreen platform
    // does not.
    void Reactivate()
    {
        if (QApplication::activeWindow() != form.get()) {
            form->activateWindow();
            QTRY_COMPARE(QApplication::activeWindow(), form.get());
        }
    }

    // A key pressed in the window, wherever its focus is, and the idle time after it.
    void Shortcut(QKeyCombination key)
    {
        Reactivate();
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : form.get(), key.key(), key.keyboardModifiers());
        testutil::Idle();
    }

    QPoint RowCenter(TListView *list, int row) { return list->visualItemRect(list->Item(row)).center(); }
    // A click on a row, and the idle time after it.
    void ClickRow(TListView *list, int row, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, RowCenter(list, row));
        testutil::Idle();
    }

    // Drags row `row` of the list `from` and drops it on the list `onto`: over the upper half
    // of row `over` there, or below its last row for -1. The press that starts a drag selects
    // the row first, as a click does. Returns whether the drop was taken.
    bool DragRow(TListView *from, int row, TListView *onto, int over)
    {
        if (from->Selected() != from->Item(row))
            ClickRow(from, row);
        QPoint at(20, 0);
        if (over < 0) {
            at.setY(onto->visualItemRect(onto->Item(onto->Count() - 1)).bottom() + 4);
        } else {
            const QRect rect = onto->visualItemRect(onto->Item(over));
            at = QPoint(rect.center().x(), rect.top() + rect.height() / 4);
        }
        QMimeData *data = from->model()->mimeData({from->model()->index(row, 0)});
        const bool taken = testutil::DropOn(onto->viewport(), data, Qt::MoveAction, {}, at).accepted;
        testutil::Idle();
        return taken;
    }

    // Empties the field as a user does: gives it the focus, selects its text and deletes it.
    void EmptyField(TSpinEdit *edit)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
    }

    // Answers the box of the next New with the button, checking what it shows.
    void AnswerNew(QMessageBox::StandardButton answer)
    {
        testutil::WhenModal<QMessageBox>([answer, this](QMessageBox *box) {
            QCOMPARE(box->parentWidget(), form.get());
            QCOMPARE(box->windowTitle(), u"確認"_s);
            QCOMPARE(box->text(), u"新規作成、ほんまにいいの？"_s);
            QCOMPARE(box->icon(), QMessageBox::Warning);
            QCOMPARE(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
            QCOMPARE(box->defaultButton(), box->button(QMessageBox::Yes));
            box->button(answer)->click();
        });
    }

    // File > Save As, the path typed into the dialog; the window active again afterwards.
    void SaveAs(const QString &path)
    {
        OpenMenu(Menu(u"File1"_s));
        testutil::WhenModal<QFileDialog>([path](QFileDialog *modal) { testutil::EnterFileName(modal, path); });
        Choose(Menu(u"File1"_s), Action(u"FileSaveAs"_s));
        Reactivate();
    }

    // Ctrl+O, the path typed into the dialog; the window active again afterwards.
    void Open(const QString &path)
    {
        testutil::WhenModal<QFileDialog>([path](QFileDialog *modal) { testutil::EnterFileName(modal, path); });
        Shortcut(Qt::CTRL | Qt::Key_O);
        Reactivate();
    }

    // Saves the set into a file of its own and opens that file in the window. Returns its path.
    QString OpenSet(const TCardManager &set, const QString &name = u"built.kar"_s)
    {
        const QString path = setFolder.filePath(name);
        if (!set.SaveToFile(path))
            qFatal("cannot save %s", qPrintable(path));
        Open(path);
        return path;
    }

    // Opens a set of three kinds: "雑談" with three cards, "空" with none, "厨" with one. The
    // first kind is then current, its cards listed, none of them shown.
    void OpenSampleSet()
    {
        TCardManager set;
        AddKind(set, u"雑談", {{u"名無し"}, {u"コテ"}, {u"荒らし"}});
        AddKind(set, u"空", {});
        AddKind(set, u"厨", {{u"厨房"}});
        OpenSet(set, u"sample.kar"_s);
    }

    QStringList Captions(TListView *list)
    {
        QStringList captions;
        for (int i = 0; i < list->Count(); ++i)
            captions << list->Item(i)->text(0);
        return captions;
    }

    // Every row names an object of the set, in the set's order; the current references are
    // those of the selected rows, and the current card is one of the current kind.
    void VerifyLists()
    {
        TListView *kinds = HolderListView(), *cards = CardListView();
        QCOMPARE(kinds->Count(), int(Set().Count()));
        for (int i = 0; i < kinds->Count(); ++i)
            QCOMPARE(TListView::Data(kinds->Item(i)), static_cast<void *>(Set().Items(i)));
        QTreeWidgetItem *kindRow = kinds->Selected();
        QCOMPARE(Holder(), kindRow ? static_cast<TCardHolder *>(TListView::Data(kindRow)) : nullptr);
        QCOMPARE(cards->Count(), Holder() ? int(Holder()->Count()) : 0);
        for (int i = 0; i < cards->Count(); ++i)
            QCOMPARE(TListView::Data(cards->Item(i)), static_cast<void *>(Holder()->Items(i)));
        QTreeWidgetItem *cardRow = cards->Selected();
        QCOMPARE(Card(), cardRow ? static_cast<TCard *>(TListView::Data(cardRow)) : nullptr);
        if (Card())
            QCOMPARE(Card()->Holder, Holder());
    }

    // The details panel shows the current card, or is blank and disabled without one.
    void VerifyPanel()
    {
        auto *memo = Control<TMemo>(u"CardMsgMemo"_s);
        const QImage preview = Control<TImage>(u"CardPreviewImage"_s)->Pixels();
        QCOMPARE(memo->isEnabled(), Card() != nullptr);
        QCOMPARE(Control<QWidget>(u"AddResSpinEdit"_s)->isEnabled(), Card() != nullptr);
        if (Card()) {
            QCOMPARE(memo->Text(), FromAnsi(Card()->Msg));
            QCOMPARE(preview, Card()->Preview.Image());
        } else {
            QVERIFY(preview.isNull());
        }
    }
};

} // namespace kartelo
