#include "listcommands.h"

#include "cardmanager.h"
#include "picturepool.h"
#include "sethistory.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

namespace {

// Puts the item back into the list at the index; the items from there on move down by one.
template <typename List, typename Item>
void InsertAt(List &list, std::unique_ptr<Item> &item, qsizetype index)
{
    list.Add(item.get());
    item.release();
    list.Move(list.Count() - 1, index);
}

// Takes the card out of its kind. Out of the set it belongs to no kind, and keeps nothing of
// its last render.
std::unique_ptr<TCard> TakeCard(TCardHolder &holder, qsizetype index)
{
    std::unique_ptr<TCard> card = holder.Extract(index);
    card->Holder = nullptr;
    card->ReleasePreview();
    return card;
}

void PutCard(TCardHolder &holder, std::unique_ptr<TCard> &card, qsizetype index)
{
    card->Holder = &holder;
    InsertAt(holder, card, index);
}

// The row to select once the row at the index is gone: the one that took its place, or the
// new last one.
qsizetype Neighbour(qsizetype index, qsizetype count) { return count == 0 ? -1 : std::min(index, count - 1); }

TSetChange Rows(TSetChange::TRows rows, const TSetPlace &from, const TSetPlace &to, const TSetPlace &select)
{
    TSetChange change;
    change.Rows = rows;
    change.From = from;
    change.To = to;
    change.Select = select;
    return change;
}

void AddPicturesOf(const TCardHolder &holder, TPictureSet &pictures)
{
    for (qsizetype i = 0; i < holder.Count(); ++i)
        pictures.Add(holder.Items(i)->Bitmap);
}

constexpr TSetPlace kNowhere{};

// Takes the kind at the index out of the set into `held`; its neighbour is selected.
TSetChange RemoveHolder(TCardManager &manager, qsizetype index, std::unique_ptr<TCardHolder> &held)
{
    held = manager.Extract(index);
    return Rows(TSetChange::TRows::HolderRemoved, {index, -1}, kNowhere, {Neighbour(index, manager.Count()), -1});
}

// Puts the kind held back at the index, selected.
TSetChange RestoreHolder(TCardManager &manager, qsizetype index, std::unique_ptr<TCardHolder> &held)
{
    InsertAt(manager, held, index);
    return Rows(TSetChange::TRows::HolderInserted, kNowhere, {index, -1}, {index, -1});
}

// Takes the card at the place out of its kind into `held`; the row that takes its place is
// selected.
TSetChange RemoveCard(TCardManager &manager, const TSetPlace &place, std::unique_ptr<TCard> &held)
{
    TCardHolder &holder = HolderAt(manager, place);
    held = TakeCard(holder, place.Card);
    return Rows(TSetChange::TRows::CardRemoved, place, kNowhere, {place.Holder, Neighbour(place.Card, holder.Count())});
}

// Puts the card held back at the place, selected.
TSetChange RestoreCard(TCardManager &manager, const TSetPlace &place, std::unique_ptr<TCard> &held)
{
    PutCard(HolderAt(manager, place), held, place.Card);
    return Rows(TSetChange::TRows::CardInserted, kNowhere, place, place);
}

} // namespace

TAddHolderCommand::TAddHolderCommand(TSetHistory &history) : TSetCommand(history), index_(history.Manager().Count())
{
    setText(u"種類追加"_s);
}

TAddHolderCommand::~TAddHolderCommand() = default;

void TAddHolderCommand::CollectPictures(TPictureSet &pictures) const
{
    if (held_)
        AddPicturesOf(*held_, pictures);
}

TSetChange TAddHolderCommand::Do()
{
    if (held_)
        return RestoreHolder(Manager(), index_, held_);
    new TCardHolder(&Manager());
    return Rows(TSetChange::TRows::HolderInserted, kNowhere, {index_, -1}, {index_, -1});
}

TSetChange TAddHolderCommand::Revert() { return RemoveHolder(Manager(), index_, held_); }

TAddCardCommand::TAddCardCommand(TSetHistory &history, qsizetype holder)
    : TSetCommand(history), place_{holder, history.Manager().Items(holder)->Count()}
{
    setText(u"カード追加"_s);
}

TAddCardCommand::~TAddCardCommand() = default;

void TAddCardCommand::CollectPictures(TPictureSet &pictures) const
{
    if (held_)
        pictures.Add(held_->Bitmap);
}

TSetChange TAddCardCommand::Do()
{
    if (held_)
        return RestoreCard(Manager(), place_, held_);
    new TCard(&HolderAt(Manager(), place_));
    return Rows(TSetChange::TRows::CardInserted, kNowhere, place_, place_);
}

TSetChange TAddCardCommand::Revert() { return RemoveCard(Manager(), place_, held_); }

TDeleteHolderCommand::TDeleteHolderCommand(TSetHistory &history, qsizetype holder, const QString &name)
    : TSetCommand(history), index_(holder)
{
    setText(name.isEmpty() ? u"種類削除"_s : name);
    history.Manager().Items(holder);
}

TDeleteHolderCommand::~TDeleteHolderCommand() = default;

void TDeleteHolderCommand::CollectPictures(TPictureSet &pictures) const
{
    if (held_)
        AddPicturesOf(*held_, pictures);
}

TSetChange TDeleteHolderCommand::Do() { return RemoveHolder(Manager(), index_, held_); }

TSetChange TDeleteHolderCommand::Revert() { return RestoreHolder(Manager(), index_, held_); }

TMoveHolderCommand::TMoveHolderCommand(TSetHistory &history, qsizetype from, qsizetype to)
    : TSetCommand(history), from_(from), to_(to)
{
    setText(u"種類の移動"_s);
    history.Manager().Items(from);
    history.Manager().Items(to);
}

TSetChange TMoveHolderCommand::Do() { return Moved(from_, to_); }

TSetChange TMoveHolderCommand::Revert() { return Moved(to_, from_); }

TSetChange TMoveHolderCommand::Moved(qsizetype from, qsizetype to)
{
    Manager().Move(from, to);
    return Rows(TSetChange::TRows::HolderMoved, {from, -1}, {to, -1}, {to, -1});
}

} // namespace kartelo
