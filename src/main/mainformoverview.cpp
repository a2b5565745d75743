// Seeing the whole set: the menus of the find box, of sorting a kind's cards and of the
// statistics window, and showing the card one of them names.

#include "mainform.h"

#include "action.h"
#include "actionlist.h"
#include "listview.h"
#include "setstats.h"
#include "ui_mainform.h"

#include <QMenu>
#include <QMenuBar>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

namespace {

TAction *NewCommand(TActionList *list, const QString &name, const QString &caption, QKeySequence shortcut,
                    std::function<void(QObject *)> execute, std::function<void(QObject *)> update = {})
{
    auto *action = new TAction(list, name, caption);
    action->Category = u"表示"_s;
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    action->OnExecute = std::move(execute);
    action->OnUpdate = std::move(update);
    return action;
}

} // namespace

// The find commands at the end of the 編集 menu, the sort commands in a submenu of the カード
// menu and of the lists' pop-up menu, and the statistics in a menu of their own before the
// set properties.
void TMainForm::CreateOverviewCommands()
{
    auto member = [this](void (TSetCommands::*handler)(QObject *)) {
        return [this, handler](QObject *sender) { (Commands.get()->*handler)(sender); };
    };
    TAction *find = NewCommand(ActionList, u"EditFind"_s, u"検索(&F)..."_s, Qt::CTRL | Qt::Key_F,
                               member(&TSetCommands::EditFindExecute));
    TAction *findNext = NewCommand(ActionList, u"EditFindNext"_s, u"次を検索(&N)"_s, Qt::Key_F3,
                                   member(&TSetCommands::EditFindNextExecute));
    TAction *findPrevious = NewCommand(ActionList, u"EditFindPrevious"_s, u"前を検索(&P)"_s, Qt::SHIFT | Qt::Key_F3,
                                       member(&TSetCommands::EditFindPreviousExecute));
    if (auto *E1 = menuBar()->findChild<QMenu *>(u"E1"_s)) {
        E1->addSeparator()->setObjectName(u"N6"_s);
        E1->addActions({find, findNext, findPrevious});
    }

    auto *SortMenu = new QMenu(u"並べ替え(&S)"_s, this);
    SortMenu->setObjectName(u"SortMenu"_s);
    SortMenu->menuAction()->setObjectName(u"SortMenuItem"_s);
    SortMenu->setFont(font());
    // Available while the current kind has cards to put in order.
    auto sortUpdate = [this](QObject *sender) {
        Selection->Update(static_cast<TAction *>(sender), TSetSelection::TRule::KindCanSort, {});
    };
    SortMenu->addAction(NewCommand(
        ActionList, u"SortCardsByName"_s, u"名前順(&N)"_s, {}, [this](QObject *) { Commands->SortCards(0, false); },
        sortUpdate));
    SortMenu->addAction(NewCommand(
        ActionList, u"SortCardsByNameDescending"_s, u"名前の逆順(&R)"_s, {},
        [this](QObject *) { Commands->SortCards(0, true); }, sortUpdate));
    for (int a = 0; a < 6; ++a) {
        SortMenu->addSeparator();
        const QString name = QString::fromUtf16(kAbilityFields[size_t(a)].Name);
        const QString label = QString::fromUtf16(kAbilityFields[size_t(a)].Label);
        SortMenu->addAction(NewCommand(
            ActionList, u"SortCardsBy"_s + name, label + u"の小さい順"_s, {},
            [this, a](QObject *) { Commands->SortCards(a + 1, false); }, sortUpdate));
        SortMenu->addAction(NewCommand(
            ActionList, u"SortCardsBy"_s + name + u"Descending"_s, label + u"の大きい順"_s, {},
            [this, a](QObject *) { Commands->SortCards(a + 1, true); }, sortUpdate));
    }
    ActionList->BindMenu(SortMenu);
    if (auto *C1 = menuBar()->findChild<QMenu *>(u"C1"_s)) {
        C1->addSeparator()->setObjectName(u"N7"_s);
        C1->addMenu(SortMenu);
    }
    CardEditPopupMenu->addSeparator()->setObjectName(u"N8"_s);
    CardEditPopupMenu->addMenu(SortMenu);

    auto *V1 = new QMenu(u"表示(&V)"_s, this);
    V1->setObjectName(u"V1"_s);
    V1->setFont(font());
    V1->addAction(
        NewCommand(ActionList, u"ShowStatistics"_s, u"統計(&T)..."_s, {}, member(&TSetCommands::StatisticsExecute)));
    menuBar()->insertMenu(Action(u"ManagerProperty"_s), V1);
    ActionList->BindMenu(V1);

    // The statistics of the current kind follow the kind chosen.
    connect(ui->HolderListView, &TListView::OnSelectItem, this,
            [this](QTreeWidgetItem *, bool) { Commands->OverviewChanged(); });
}

// Selects the kind and the card, scrolls to them and shows the card.
void TMainForm::ShowCardAt(qsizetype holder, qsizetype card)
{
    CancelRenames();
    SelectPlace({holder, card});
    for (TListView *list : {ui->HolderListView, ui->CardListView})
        if (QTreeWidgetItem *selected = list->Selected())
            list->scrollToItem(selected);
}

} // namespace kartelo
