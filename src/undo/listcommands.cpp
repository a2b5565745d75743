#include "listcommands.h"

#include "cardmanager.h"
#include "picturepool.h"
#include "sethistory.h"

#include <algorithm>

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

} // namespace

TAddHolderCommand::TAddHolderCommand(TSetHistory &history) : TSetCommand(history), index_(history.Manager().Count()) {}

TAddHolderCommand::~TAddHolderCommand() = default;

void TAddHolderCommand::CollectPictures(TPictureSet &pictures) const
{
    if (held_)
        AddPicturesOf(*held_, pictures);
}

TSetChange TAddHolderCommand::Do()
{
    if (held_)
        InsertAt(Manager(), held_, index_);
    else
        new TCardHolder(&Manager());
    return Rows(TSetChange::TRows::HolderInserted, kNowhere, {index_, -1}, {index_, -1});
}

TSetChange TAddHolderCommand::Revert()
{
    held_ = Manager().Extract(index_);
    return Rows(TSetChange::TRows::HolderRemoved, {index_, -1}, kNowhere, {Neighbour(index_, Manager().Count()), -1});
}

TAddCardCommand::TAddCardCommand(TSetHistory &history, qsizetype holder)
    : TSetCommand(history), place_{holder, history.Manager().Items(holder)->Count()}
{
}

TAddCardCommand::~TAddCardCommand() = default;

void TAddCardCommand::CollectPictures(TPictureSet &pictures) const
{
    if (held_)
        pictures.Add(held_->Bitmap);
}

TSetChange TAddCardCommand::Do()
{
    TCardHolder &holder = HolderAt(Manager(), place_);
    if (held_)
        PutCard(holder, held_, place_.Card);
    else
        new TCard(&holder);
    return Rows(TSetChange::TRows::CardInserted, kNowhere, place_, place_);
}

TSetChange TAddCardCommand::Revert()
{
    TCardHolder &holder = HolderAt(Manager(), place_);
    held_ = TakeCard(holder, place_.Card);
    return Rows(TSetChange::TRows::CardRemoved, place_, kNowhere,
                {place_.Holder, Neighbour(place_.Card, holder.Count())});
}

TDeleteHolderCommand::TDeleteHolderCommand(TSetHistory &history, qsizetype holder)
    : TSetCommand(history), index_(holder)
{
    history.Manager().Items(holder);
}

TDeleteHolderCommand::~TDeleteHolderCommand() = default;

void TDeleteHolderCommand::CollectPictures(TPictureSet &pictures) const
{
    if (held_)
        AddPicturesOf(*held_, pictures);
}

TSetChange TDeleteHolderCommand::Do()
{
    held_ = Manager().Extract(index_);
    return Rows(TSetChange::TRows::HolderRemoved, {index_, -1}, kNowhere, {Neighbour(index_, Manager().Count()), -1});
}

TSetChange TDeleteHolderCommand::Revert()
{
    InsertAt(Manager(), held_, index_);
    return Rows(TSetChange::TRows::HolderInserted, kNowhere, {index_, -1}, {index_, -1});
}

TDeleteCardCommand::TDeleteCardCommand(TSetHistory &history, const TSetPlace &card) : TSetCommand(history), place_(card)
{
    CardAt(history.Manager(), card);
}

TDeleteCardCommand::~TDeleteCardCommand() = default;

void TDeleteCardCommand::CollectPictures(TPictureSet &pictures) const
{
    if (held_)
        pictures.Add(held_->Bitmap);
}

TSetChange TDeleteCardCommand::Do()
{
    TCardHolder &holder = HolderAt(Manager(), place_);
    held_ = TakeCard(holder, place_.Card);
    return Rows(TSetChange::TRows::CardRemoved, place_, kNowhere,
                {place_.Holder, Neighbour(place_.Card, holder.Count())});
}

TSetChange TDeleteCardCommand::Revert()
{
    PutCard(HolderAt(Manager(), place_), held_, place_.Card);
    return Rows(TSetChange::TRows::CardInserted, kNowhere, place_, place_);
}

TDuplicateCardCommand::TDuplicateCardCommand(TSetHistory &history, const TSetPlace &card)
    : TSetCommand(history), source_(card)
{
    CardAt(history.Manager(), card);
}

TDuplicateCardCommand::~TDuplicateCardCommand() = default;

void TDuplicateCardCommand::CollectPictures(TPictureSet &pictures) const
{
    if (held_)
        pictures.Add(held_->Bitmap);
}

TSetChange TDuplicateCardCommand::Do()
{
    TCardHolder &holder = HolderAt(Manager(), source_);
    if (held_)
        PutCard(holder, held_, source_.Card + 1);
    else
        holder.InsertCopy(source_.Card);
    const TSetPlace copy{source_.Holder, source_.Card + 1};
    return Rows(TSetChange::TRows::CardInserted, kNowhere, copy, copy);
}

// The card copied is the one shown afterwards.
TSetChange TDuplicateCardCommand::Revert()
{
    const TSetPlace copy{source_.Holder, source_.Card + 1};
    held_ = TakeCard(HolderAt(Manager(), source_), copy.Card);
    return Rows(TSetChange::TRows::CardRemoved, copy, kNowhere, source_);
}

TMoveHolderCommand::TMoveHolderCommand(TSetHistory &history, qsizetype from, qsizetype to)
    : TSetCommand(history), from_(from), to_(to)
{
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

TMoveCardCommand::TMoveCardCommand(TSetHistory &history, qsizetype holder, qsizetype from, qsizetype to)
    : TSetCommand(history), holder_(holder), from_(from), to_(to)
{
    const TCardHolder *kind = history.Manager().Items(holder);
    kind->Items(from);
    kind->Items(to);
}

TSetChange TMoveCardCommand::Do() { return Moved(from_, to_); }

TSetChange TMoveCardCommand::Revert() { return Moved(to_, from_); }

TSetChange TMoveCardCommand::Moved(qsizetype from, qsizetype to)
{
    Manager().Items(holder_)->Move(from, to);
    return Rows(TSetChange::TRows::CardMoved, {holder_, from}, {holder_, to}, {holder_, to});
}

// The card ends as the target's last one; moved within its own kind, the others close up first.
TMoveCardToHolderCommand::TMoveCardToHolderCommand(TSetHistory &history, const TSetPlace &card, qsizetype target)
    : TSetCommand(history), from_(card)
{
    CardAt(history.Manager(), card);
    const qsizetype count = history.Manager().Items(target)->Count();
    to_ = {target, target == card.Holder ? count - 1 : count};
}

TSetChange TMoveCardToHolderCommand::Do()
{
    HolderAt(Manager(), from_).MoveCard(from_.Card, &HolderAt(Manager(), to_));
    return Rows(TSetChange::TRows::CardMoved, from_, to_, to_);
}

TSetChange TMoveCardToHolderCommand::Revert()
{
    std::unique_ptr<TCard> card = HolderAt(Manager(), to_).Extract(to_.Card);
    PutCard(HolderAt(Manager(), from_), card, from_.Card);
    return Rows(TSetChange::TRows::CardMoved, to_, from_, from_);
}

} // namespace kartelo
