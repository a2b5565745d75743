// The two lists: rebuilding them and what selecting or renaming a row does.

#include "mainform.h"

#include "cardmanager.h"
#include "editcommands.h"
#include "listcommands.h"
#include "listview.h"
#include "mainformrows.h"
#include "sethistory.h"
#include "ui_mainform.h"

#include <QScopedValueRollback>

namespace kartelo {

// Rebuilds the kind list from the set. With at least one kind the first kind ends current,
// its cards listed with none selected, and the panel blank; otherwise everything is blank.
void TMainForm::RefreshHolderList()
{
    PreviewCard = nullptr; // gone with the set's old contents when the set was emptied
    ui->HolderListView->BeginUpdate();
    ui->HolderListView->Clear();
    CurrentHolder = nullptr;
    CurrentCard = nullptr;
    ui->HolderListView->AddItems(int(Manager->Count()), [this](int i) {
        TCardHolder *holder = Manager->Items(i);
        return TListRow{holder->Name, holder};
    });
    ui->HolderListView->EndUpdate();

    if (ui->HolderListView->Count() > 0) {
        QTreeWidgetItem *first = ui->HolderListView->Item(0);
        ui->HolderListView->Select(first);
        CurrentHolder = HolderOf(first);
    } else {
        ui->HolderListView->ClearSelection();
    }
    RefreshCardList();
    ShowCurrentCard();
    OverviewChanged();
}

// Rebuilds the card list from CurrentHolder, with no card selected, and blanks the panel.
void TMainForm::RefreshCardList()
{
    ui->CardListView->BeginUpdate();
    ui->CardListView->Clear();
    CurrentCard = nullptr;
    if (TCardHolder *holder = CurrentHolder) {
        ui->CardListView->AddItems(int(holder->Count()), [holder](int i) {
            TCard *card = holder->Items(i);
            return TListRow{card->Name, card};
        });
    }
    ui->CardListView->EndUpdate();
    ShowCurrentCard();
}

bool TMainForm::CancelRenames()
{
    const bool holder = ui->HolderListView->CancelEdit();
    const bool card = ui->CardListView->CancelEdit();
    return holder || card;
}

void TMainForm::HolderListViewSelectItem(QObject *, QTreeWidgetItem *Item, bool Selected)
{
    if (Selected) {
        CurrentHolder = HolderOf(Item);
        RefreshCardList();
        if (ui->CardListView->Count() > 0)
            ui->CardListView->Select(ui->CardListView->Item(0));
    } else {
        CurrentHolder = nullptr;
        RefreshCardList();
    }
}

void TMainForm::CardListViewSelectItem(QObject *, QTreeWidgetItem *Item, bool Selected)
{
    CurrentCard = Selected ? CardOf(Item) : nullptr;
    ShowCurrentCard();
}

// A rename is a step; the row shows the accepted text as its caption.
void TMainForm::HolderListViewEdited(QObject *, QTreeWidgetItem *Item, AnsiString &S)
{
    History->Push<TEditFieldCommand>(TSetPlace{Manager->IndexOf(HolderOf(Item)), -1}, TSetField::HolderName, S);
}

void TMainForm::CardListViewEdited(QObject *, QTreeWidgetItem *Item, AnsiString &S)
{
    TCard *card = CardOf(Item);
    History->Push<TEditFieldCommand>(TSetPlace{Manager->IndexOf(card->Holder), card->Holder->IndexOf(card)},
                                     TSetField::CardName, S);
}

// The kind dragged becomes current where it lands.
void TMainForm::HolderListViewMoveRow(QObject *, int From, int To)
{
    CancelRenames();
    History->Push<TMoveHolderCommand>(From, To);
}

// The card dragged becomes current where it lands.
void TMainForm::CardListViewMoveRow(QObject *, int From, int To)
{
    CancelRenames();
    History->Push<TMoveCardCommand>(ListedHolder(), From, To);
}

// The card goes to the end of the kind it is dropped on. The listed kind stays listed, so
// that card after card can be sorted out of it: when the card leaves it, the row that took
// its place becomes current.
void TMainForm::HolderListViewDropRow(QObject *, TListView *Source, int Row, QTreeWidgetItem *Target)
{
    if (Source != ui->CardListView)
        return;
    CancelRenames();
    const QScopedValueRollback keep(KeepSelection, true);
    History->Push<TMoveCardToHolderCommand>(TSetPlace{ListedHolder(), Row}, Manager->IndexOf(HolderOf(Target)));
}

} // namespace kartelo
