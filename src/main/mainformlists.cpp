// The two lists: rebuilding them and what selecting a row does.

#include "mainform.h"

#include "card.h"
#include "cardmanager.h"
#include "listview.h"
#include "mainformrows.h"
#include "ui_mainform.h"

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

// Rebuilds the kind list from the set. With at least one kind the first kind ends current,
// its cards listed with none selected, and the panel blank; otherwise everything is blank.
void TMainForm::RefreshHolderList()
{
    Selection->PreviewCard = nullptr; // gone with the set's old contents when the set was emptied
    ui->HolderListView->BeginUpdate();
    ui->HolderListView->Clear();
    Selection->CurrentHolder = nullptr;
    Selection->CurrentCard = nullptr;
    ui->HolderListView->AddItems(int(Document->Manager().Count()), [this](int i) {
        TCardHolder *holder = Document->Manager().Items(i);
        return TListRow{holder->Name, holder};
    });
    ui->HolderListView->EndUpdate();

    if (ui->HolderListView->Count() > 0) {
        QTreeWidgetItem *first = ui->HolderListView->Item(0);
        ui->HolderListView->Select(first);
        Selection->CurrentHolder = HolderOf(first);
    } else {
        ui->HolderListView->ClearSelection();
    }
    RefreshCardList();
    ShowCurrentCard();
    Commands->OverviewChanged();
}

// Rebuilds the card list from Selection->CurrentHolder, with no card selected, and blanks the panel.
void TMainForm::RefreshCardList()
{
    RebuildCardRows();
    ShowCurrentCard();
}

void TMainForm::RebuildCardRows()
{
    ui->CardListView->BeginUpdate();
    ui->CardListView->Clear();
    Selection->CurrentCard = nullptr;
    if (TCardHolder *holder = Selection->CurrentHolder) {
        ui->CardListView->AddItems(int(holder->Count()), [holder](int i) {
            TCard *card = holder->Items(i);
            return TListRow{card->Name, card};
        });
    }
    ui->CardListView->EndUpdate();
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
        Selection->CurrentHolder = HolderOf(Item);
        RefreshCardList();
        if (ui->CardListView->Count() > 0)
            ui->CardListView->Select(ui->CardListView->Item(0));
    } else {
        Selection->CurrentHolder = nullptr;
        RefreshCardList();
    }
}

// Each row's change of state, and each move of the keyboard's row, brings the current card
// up to date; the panel is filled again only when it changes. The current card's row losing
// its selection blanks the panel first, as it always did when another row was clicked.
void TMainForm::CardListViewSelectItem(QObject *, QTreeWidgetItem *Item, bool Selected)
{
    if (!Selected && Selection->CurrentCard && CardOf(Item) == Selection->CurrentCard) {
        Selection->CurrentCard = nullptr;
        ShowCurrentCard();
    }
    FollowCardSelection();
}

void TMainForm::FollowCardSelection()
{
    TListView *cards = ui->CardListView;
    TCard *now = nullptr;
    QTreeWidgetItem *focused = cards->currentItem();
    if (focused && focused->isSelected()) {
        now = CardOf(focused);
    } else if (Selection->CurrentCard && Selection->CurrentCard->Holder == Selection->CurrentHolder) {
        const qsizetype row = Selection->CurrentCardIndex();
        if (row >= 0 && row < cards->Count() && cards->Item(int(row))->isSelected())
            now = Selection->CurrentCard;
    }
    if (!now)
        if (QTreeWidgetItem *first = cards->Selected())
            now = CardOf(first);
    if (now == Selection->CurrentCard)
        return;
    Selection->CurrentCard = now;
    ShowCurrentCard();
}

} // namespace kartelo
