#pragma once

// The main window under test and the steps both main window test programs take on it.

#include "card.h"
#include "cardholder.h"
#include "cardmanager.h"
#include "listview.h"
#include "mainform.h"
#include "spinedit.h"
#include "testutil.h"
#include "text.h"

#include <QObject>
#include <QtTest>

#include <initializer_list>
#include <memory>

namespace kartelo {

// The text in the card set's code page.
inline AnsiString A(const char16_t *text) { return ToAnsi(QString::fromUtf16(text)); }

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

// A friend of the window: reads its state and builds sets directly in its Manager, then
// rebuilds the lists as Open does.
class MainFormFixture : public QObject
{
protected:
    std::unique_ptr<TMainForm> form;

    // A new window, shown and active.
    void ShowNewForm()
    {
        form = std::make_unique<TMainForm>();
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    TCardManager &Set() { return *form->Manager; }
    TCardHolder *Holder() { return form->CurrentHolder; }
    TCard *Card() { return form->CurrentCard; }
    QString &FileName() { return form->FileName; }

    // A kind added at the end of the set, with the cards given; the lists are not rebuilt.
    TCardHolder *AddKind(const char16_t *name, std::initializer_list<CardFields> cards)
    {
        auto *holder = new TCardHolder(form->Manager.get());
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

    // Three kinds: "雑談" with three cards, "空" with none, "厨" with one. The lists are
    // rebuilt; nothing has run at idle yet.
    void BuildSampleSet()
    {
        AddKind(u"雑談", {{u"名無し"}, {u"コテ"}, {u"荒らし"}});
        AddKind(u"空", {});
        AddKind(u"厨", {{u"厨房"}});
        form->RefreshHolderList();
    }

    QPoint RowCenter(TListView *list, int row) { return list->visualItemRect(list->Item(row)).center(); }
    // A click on a row, and the idle time after it.
    void ClickRow(TListView *list, int row, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, RowCenter(list, row));
        testutil::Idle();
    }

    // Empties the field as a user does: gives it the focus, selects its text and deletes it.
    void EmptyField(TSpinEdit *edit)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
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
        QCOMPARE(form->HolderListView->Count(), int(Set().Count()));
        for (int i = 0; i < form->HolderListView->Count(); ++i)
            QCOMPARE(TListView::Data(form->HolderListView->Item(i)), static_cast<void *>(Set().Items(i)));
        QTreeWidgetItem *kindRow = form->HolderListView->Selected();
        QCOMPARE(Holder(), kindRow ? static_cast<TCardHolder *>(TListView::Data(kindRow)) : nullptr);
        QCOMPARE(form->CardListView->Count(), Holder() ? int(Holder()->Count()) : 0);
        for (int i = 0; i < form->CardListView->Count(); ++i)
            QCOMPARE(TListView::Data(form->CardListView->Item(i)), static_cast<void *>(Holder()->Items(i)));
        QTreeWidgetItem *cardRow = form->CardListView->Selected();
        QCOMPARE(Card(), cardRow ? static_cast<TCard *>(TListView::Data(cardRow)) : nullptr);
        if (Card())
            QCOMPARE(Card()->Holder, Holder());
    }
};

} // namespace kartelo
