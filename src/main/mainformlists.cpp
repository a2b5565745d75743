// The two lists: rebuilding them and what selecting or renaming a row does.

#include "mainform.h"

#include "cardmanager.h"
#include "cardscommands.h"
#include "editcommands.h"
#include "listcommands.h"
#include "listview.h"
#include "mainformrows.h"
#include "sethistory.h"
#include "ui_mainform.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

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
    RebuildCardRows();
    ShowCurrentCard();
}

void TMainForm::RebuildCardRows()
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

// Each row's change of state, and each move of the keyboard's row, brings the current card
// up to date; the panel is filled again only when it changes. The current card's row losing
// its selection blanks the panel first, as it always did when another row was clicked.
void TMainForm::CardListViewSelectItem(QObject *, QTreeWidgetItem *Item, bool Selected)
{
    if (!Selected && CurrentCard && CardOf(Item) == CurrentCard) {
        CurrentCard = nullptr;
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
    } else if (CurrentCard && CurrentCard->Holder == CurrentHolder) {
        const qsizetype row = CurrentCardIndex();
        if (row >= 0 && row < cards->Count() && cards->Item(int(row))->isSelected())
            now = CurrentCard;
    }
    if (!now)
        if (QTreeWidgetItem *first = cards->Selected())
            now = CardOf(first);
    if (now == CurrentCard)
        return;
    CurrentCard = now;
    ShowCurrentCard();
}

std::vector<qsizetype> TMainForm::SelectedCards() const
{
    if (!CurrentHolder)
        return {};
    return ui->CardListView->SelectedRows();
}

TSetPlace TMainForm::CardSelection() const
{
    TSetPlace place{ListedHolder(), CurrentCardIndex(), SelectedCards()};
    if (place.Card < 0 && !place.Cards.empty())
        place.Card = place.Cards.front();
    return place;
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

// The card dragged becomes current where it lands; cards dragged together land together, in
// their order, selected, the current one current.
void TMainForm::CardListViewMoveRows(QObject *, const QList<int> &Rows, int To)
{
    CancelRenames();
    TSetPlace from{ListedHolder(), -1, std::vector<qsizetype>(Rows.begin(), Rows.end())};
    const qsizetype current = CurrentCardIndex();
    TSetPlace to{from.Holder, To, {}};
    for (qsizetype i = 0; i < qsizetype(from.Cards.size()); ++i) {
        to.Cards.push_back(To + i);
        if (from.Cards[size_t(i)] == current) {
            from.Card = current;
            to.Card = To + i;
        }
    }
    if (from.Card < 0)
        from.Card = from.Cards.front();
    History->Push<TCardsCommand>(u"カードの移動"_s, from, to);
}

// The cards go to the end of the kind they are dropped on. The listed kind stays listed, so
// that card after card can be sorted out of it: when the cards leave it, the row that took
// the current card's place becomes current.
void TMainForm::HolderListViewDropRows(QObject *, TListView *Source, const QList<int> &Rows, QTreeWidgetItem *Target)
{
    if (Source != ui->CardListView)
        return;
    CancelRenames();
    const qsizetype target = Manager->IndexOf(HolderOf(Target));
    TSetPlace from{ListedHolder(), -1, std::vector<qsizetype>(Rows.begin(), Rows.end())};
    const qsizetype current = CurrentCardIndex();
    from.Card =
        std::find(from.Cards.begin(), from.Cards.end(), current) != from.Cards.end() ? current : from.Cards.front();
    const qsizetype moving = qsizetype(from.Cards.size());
    const qsizetype first = Manager->Items(target)->Count() - (target == from.Holder ? moving : 0);
    TSetPlace to{target, -1, {}};
    for (qsizetype i = 0; i < moving; ++i) {
        to.Cards.push_back(first + i);
        if (from.Cards[size_t(i)] == from.Card)
            to.Card = first + i;
    }
    History->PushWith<TCardsCommand>(TSetChange::TSelectAfter::Kept, u"カードの移動"_s, from, to);
}

} // namespace kartelo
