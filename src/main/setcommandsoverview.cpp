// Seeing the whole set: finding a card, sorting a kind's cards and the statistics window.

#include "setcommands.h"

#include "card.h"
#include "cardmanager.h"
#include "cardquery.h"
#include "findform.h"
#include "sethistory.h"
#include "setselection.h"
#include "setstats.h"
#include "sortcommand.h"
#include "statsform.h"

#include <QCollator>
#include <QLineEdit>

#include <algorithm>
#include <numeric>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

namespace {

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

void TSetCommands::EditFindExecute(QObject *)
{
    if (!FindForm) {
        FindForm = new TFindForm(Window);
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
void TSetCommands::EditFindNextExecute(QObject *Sender)
{
    if (!FindForm || FindForm->QueryText().isEmpty())
        EditFindExecute(Sender);
    else
        FindAgain(FindForm, false);
}

void TSetCommands::EditFindPreviousExecute(QObject *Sender)
{
    if (!FindForm || FindForm->QueryText().isEmpty())
        EditFindExecute(Sender);
    else
        FindAgain(FindForm, true);
}

QString TSetCommands::FindAndShow(bool backward)
{
    const TCardQuery query = FindForm->Query();
    if (query.Empty())
        return u"検索する文字列か条件を入力してください。"_s;
    const TCardPosition from{Selection.ListedHolder(), Selection.CurrentCard ? Selection.CurrentCardIndex() : -1};
    const std::optional<TFindResult> found = FindCard(*Manager, query, from, backward);
    if (!found)
        return u"見つかりませんでした。"_s;
    const bool same = found->Found.Holder == from.Holder && found->Found.Card == from.Card;
    View.ShowCardAt(found->Found.Holder, found->Found.Card);
    if (same)
        return u"ほかには見つかりませんでした。"_s;
    if (found->Wrapped)
        return backward ? u"先頭まで検索したので、末尾から検索しました。"_s
                        : u"末尾まで検索したので、先頭から検索しました。"_s;
    return {};
}

// Equal keys keep their order, rising or falling. Names are compared as the Japanese locale
// orders them (ICU's collation, through QCollator), numbers in names by their value.
void TSetCommands::SortCards(int key, bool descending)
{
    TCardHolder *holder = Selection.CurrentHolder;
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
    History->Push<TSortCardsCommand>(Selection.ListedHolder(), std::move(order),
                                     Selection.CurrentCard ? Selection.CurrentCardIndex() : -1);
}

void TSetCommands::StatisticsExecute(QObject *)
{
    if (!StatsForm) {
        StatsForm = new TStatsForm(Window, *Manager);
        StatsForm->CurrentHolder = [this] { return Selection.ListedHolder(); };
        StatsForm->OnShowCard = [this](qsizetype holder, qsizetype card) {
            View.ShowCardAt(holder, card);
            // In front of the statistics window, which may cover it.
            Window->raise();
            Window->activateWindow();
        };
    }
    StatsForm->show();
    StatsForm->raise();
    StatsForm->activateWindow();
}

void TSetCommands::OverviewChanged()
{
    if (StatsForm)
        StatsForm->SetChanged();
}

} // namespace kartelo
