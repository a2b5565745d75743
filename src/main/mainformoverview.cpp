// Seeing the whole set: the find box, sorting a kind's cards and the statistics window.

#include "mainform.h"

#include "action.h"
#include "actionlist.h"
#include "cardmanager.h"
#include "cardquery.h"
#include "findform.h"
#include "listview.h"
#include "sethistory.h"
#include "setstats.h"
#include "sortcommand.h"
#include "statsform.h"
#include "ui_mainform.h"

#include <QCollator>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <numeric>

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

// F3 and Shift+F3 go on with the box's query also when the box is closed; a closed box comes
// back, leaving the focus where it was, when it has something to say (nothing found, or the
// search went round the set).
void FindAgain(TFindForm *box, bool backward)
{
    box->FindNext(backward);
    if (!box->isVisible() && !box->Status().isEmpty()) {
        box->setAttribute(Qt::WA_ShowWithoutActivating);
        box->show();
        box->setAttribute(Qt::WA_ShowWithoutActivating, false);
    }
}

} // namespace

// The find commands at the end of the 編集 menu, the sort commands in a submenu of the カード
// menu and of the lists' pop-up menu, and the statistics in a menu of their own before the
// set properties.
void TMainForm::CreateOverviewCommands()
{
    auto member = [this](void (TMainForm::*handler)(QObject *)) {
        return [this, handler](QObject *sender) { (this->*handler)(sender); };
    };
    TAction *find = NewCommand(ActionList, u"EditFind"_s, u"検索(&F)..."_s, Qt::CTRL | Qt::Key_F,
                               member(&TMainForm::EditFindExecute));
    TAction *findNext = NewCommand(ActionList, u"EditFindNext"_s, u"次を検索(&N)"_s, Qt::Key_F3,
                                   member(&TMainForm::EditFindNextExecute));
    TAction *findPrevious = NewCommand(ActionList, u"EditFindPrevious"_s, u"前を検索(&P)"_s, Qt::SHIFT | Qt::Key_F3,
                                       member(&TMainForm::EditFindPreviousExecute));
    if (auto *E1 = menuBar()->findChild<QMenu *>(u"E1"_s)) {
        E1->addSeparator()->setObjectName(u"N6"_s);
        E1->addActions({find, findNext, findPrevious});
    }

    auto *SortMenu = new QMenu(u"並べ替え(&S)"_s, this);
    SortMenu->setObjectName(u"SortMenu"_s);
    SortMenu->menuAction()->setObjectName(u"SortMenuItem"_s);
    SortMenu->setFont(font());
    auto sortUpdate = member(&TMainForm::SortCardsUpdate);
    SortMenu->addAction(NewCommand(
        ActionList, u"SortCardsByName"_s, u"名前順(&N)"_s, {}, [this](QObject *) { SortCards(0, false); }, sortUpdate));
    SortMenu->addAction(NewCommand(
        ActionList, u"SortCardsByNameDescending"_s, u"名前の逆順(&R)"_s, {}, [this](QObject *) { SortCards(0, true); },
        sortUpdate));
    for (int a = 0; a < 6; ++a) {
        SortMenu->addSeparator();
        const QString name = QString::fromUtf16(kAbilityFields[size_t(a)].Name);
        const QString label = QString::fromUtf16(kAbilityFields[size_t(a)].Label);
        SortMenu->addAction(NewCommand(
            ActionList, u"SortCardsBy"_s + name, label + u"の小さい順"_s, {},
            [this, a](QObject *) { SortCards(a + 1, false); }, sortUpdate));
        SortMenu->addAction(NewCommand(
            ActionList, u"SortCardsBy"_s + name + u"Descending"_s, label + u"の大きい順"_s, {},
            [this, a](QObject *) { SortCards(a + 1, true); }, sortUpdate));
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
        NewCommand(ActionList, u"ShowStatistics"_s, u"統計(&T)..."_s, {}, member(&TMainForm::StatisticsExecute)));
    menuBar()->insertMenu(Action(u"ManagerProperty"_s), V1);
    ActionList->BindMenu(V1);

    // The statistics of the current kind follow the kind chosen.
    connect(ui->HolderListView, &TListView::OnSelectItem, this, [this](QTreeWidgetItem *, bool) { OverviewChanged(); });
}

void TMainForm::EditFindExecute(QObject *)
{
    if (!FindForm) {
        FindForm = new TFindForm(this);
        FindForm->OnFind = [this](bool backward) { return FindAndShow(backward); };
    }
    FindForm->show();
    FindForm->raise();
    FindForm->activateWindow();
    if (auto *edit = FindForm->findChild<QWidget *>(u"FindEdit"_s)) {
        edit->setFocus();
        if (auto *line = qobject_cast<QLineEdit *>(edit))
            line->selectAll();
    }
}

// Without a query yet, F3 opens the box to ask for one.
void TMainForm::EditFindNextExecute(QObject *Sender)
{
    if (!FindForm || FindForm->QueryText().isEmpty())
        EditFindExecute(Sender);
    else
        FindAgain(FindForm, false);
}

void TMainForm::EditFindPreviousExecute(QObject *Sender)
{
    if (!FindForm || FindForm->QueryText().isEmpty())
        EditFindExecute(Sender);
    else
        FindAgain(FindForm, true);
}

QString TMainForm::FindAndShow(bool backward)
{
    const CardQuery query = FindForm->Query();
    if (query.Empty())
        return u"検索する文字列か条件を入力してください。"_s;
    const CardPosition from{ListedHolder(), CurrentCard ? CurrentCardIndex() : -1};
    const std::optional<FindResult> found = FindCard(*Manager, query, from, backward);
    if (!found)
        return u"見つかりませんでした。"_s;
    const bool same = found->Found.Holder == from.Holder && found->Found.Card == from.Card;
    ShowCardAt(found->Found.Holder, found->Found.Card);
    if (same)
        return u"ほかには見つかりませんでした。"_s;
    if (found->Wrapped)
        return backward ? u"先頭まで検索したので、末尾から検索しました。"_s
                        : u"末尾まで検索したので、先頭から検索しました。"_s;
    return {};
}

void TMainForm::ShowCardAt(qsizetype holder, qsizetype card)
{
    CancelRenames();
    SelectPlace({holder, card});
    for (TListView *list : {ui->HolderListView, ui->CardListView})
        if (QTreeWidgetItem *selected = list->Selected())
            list->scrollToItem(selected);
}

void TMainForm::SortCardsUpdate(QObject *Sender)
{
    static_cast<TAction *>(Sender)->setEnabled(CurrentHolder && CurrentHolder->Count() > 1);
}

// Equal keys keep their order, rising or falling. Names are compared as the Japanese locale
// orders them (ICU's collation, through QCollator), numbers in names by their value.
void TMainForm::SortCards(int key, bool descending)
{
    TCardHolder *holder = CurrentHolder;
    std::vector<qsizetype> order(size_t(holder->Count()));
    std::iota(order.begin(), order.end(), 0);
    if (key == 0) {
        QCollator collator(QLocale(QLocale::Japanese, QLocale::Japan));
        collator.setNumericMode(true);
        std::vector<QCollatorSortKey> keys;
        keys.reserve(order.size());
        for (const qsizetype c : order)
            keys.push_back(collator.sortKey(FromAnsi(holder->Items(c)->Name)));
        std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
            const int compared = keys[size_t(a)].compare(keys[size_t(b)]);
            return descending ? compared > 0 : compared < 0;
        });
    } else {
        const auto field = kAbilityFields[size_t(key - 1)].Field;
        std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
            const int32_t x = holder->Items(a)->*field, y = holder->Items(b)->*field;
            return descending ? x > y : x < y;
        });
    }
    History->Push<TSortCardsCommand>(ListedHolder(), std::move(order), CurrentCard ? CurrentCardIndex() : -1);
}

void TMainForm::StatisticsExecute(QObject *)
{
    if (!StatsForm) {
        StatsForm = new TStatsForm(this, *Manager);
        StatsForm->CurrentHolder = [this] { return ListedHolder(); };
        StatsForm->OnShowCard = [this](qsizetype holder, qsizetype card) {
            ShowCardAt(holder, card);
            // In front of the statistics window, which may cover it.
            raise();
            activateWindow();
        };
        // Every step, done, undone or redone, changes the figures.
        History->OnChange = [this, report = History->OnChange](const TSetChange &change) {
            report(change);
            OverviewChanged();
        };
    }
    StatsForm->show();
    StatsForm->raise();
    StatsForm->activateWindow();
}

void TMainForm::OverviewChanged()
{
    if (StatsForm)
        StatsForm->SetChanged();
}

} // namespace kartelo
