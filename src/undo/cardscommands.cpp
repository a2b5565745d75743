#include "cardscommands.h"

#include "cardmanager.h"
#include "errors.h"
#include "picturepool.h"
#include "sethistory.h"

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

namespace {

bool Names(const TSetPlace &place) { return place.Holder >= 0; }

// Checks that the indexes ascend and lie within 0..count-1; throws the list error otherwise.
void CheckIndexes(const std::vector<qsizetype> &indexes, qsizetype count)
{
    qsizetype last = -1;
    for (const qsizetype index : indexes) {
        if (index <= last || index >= count)
            throw EListError(index);
        last = index;
    }
}

// Takes the cards at the indexes (ascending) out of the kind, in their order, in one pass
// over the kind. Out of the set a card belongs to no kind and keeps nothing of its last render.
std::vector<std::unique_ptr<TCard>> TakeCards(TCardHolder &holder, const std::vector<qsizetype> &indexes)
{
    const qsizetype count = holder.Count();
    std::vector<bool> taken(size_t(count), false);
    for (const qsizetype index : indexes)
        taken[size_t(index)] = true;
    std::vector<qsizetype> order;
    order.reserve(size_t(count));
    for (qsizetype i = 0; i < count; ++i)
        if (!taken[size_t(i)])
            order.push_back(i);
    order.insert(order.end(), indexes.begin(), indexes.end());
    holder.Reorder(order);
    std::vector<std::unique_ptr<TCard>> cards(indexes.size());
    for (auto card = cards.rbegin(); card != cards.rend(); ++card) {
        *card = holder.Extract(holder.Count() - 1);
        (*card)->Holder = nullptr;
        (*card)->ReleasePreview();
    }
    return cards;
}

// Puts the cards into the kind so that they end at the indexes (ascending), the kind's own
// cards keeping their order around them, in one pass over the kind.
void PutCards(TCardHolder &holder, std::vector<std::unique_ptr<TCard>> &cards, const std::vector<qsizetype> &indexes)
{
    const qsizetype before = holder.Count();
    for (std::unique_ptr<TCard> &card : cards) {
        card->Holder = &holder;
        holder.Add(card.release());
    }
    cards.clear();
    const qsizetype count = holder.Count();
    std::vector<qsizetype> order(static_cast<size_t>(count));
    qsizetype own = 0;
    size_t next = 0;
    for (qsizetype place = 0; place < count; ++place) {
        if (next < indexes.size() && indexes[next] == place)
            order[size_t(place)] = before + qsizetype(next++);
        else
            order[size_t(place)] = own++;
    }
    holder.Reorder(order);
}

// Takes the card at the index out of the kind: out of the set it belongs to no kind and keeps
// nothing of its last render.
std::unique_ptr<TCard> TakeCard(TCardHolder &holder, qsizetype index)
{
    std::unique_ptr<TCard> card = holder.Extract(index);
    card->Holder = nullptr;
    card->ReleasePreview();
    return card;
}

// Puts the card into the kind at the index; the cards from there on move down by one.
void PutCard(TCardHolder &holder, std::unique_ptr<TCard> card, qsizetype index)
{
    card->Holder = &holder;
    holder.Add(card.release());
    holder.Move(holder.Count() - 1, index);
}

TSetChange CardsChanged(qsizetype from, qsizetype to, const TSetPlace &select)
{
    TSetChange change;
    change.Rows = TSetChange::TRows::CardsChanged;
    change.From.Holder = from;
    change.To.Holder = to;
    change.Select = select;
    return change;
}

// The row to select once the row at the index is gone: the one that took its place, or the
// new last one.
qsizetype Neighbour(qsizetype index, qsizetype count) { return count == 0 ? -1 : std::min(index, count - 1); }

// The place with its cards listed: a plain place, {kind, card}, names that one card.
TSetPlace Listed(const TSetPlace &place)
{
    TSetPlace listed = place;
    if (Names(place) && place.Cards.empty() && place.Card >= 0)
        listed.Cards = {place.Card};
    return listed;
}

// The place's cards and current card as a selection: one card alone is a plain place.
TSetPlace Selection(const TSetPlace &place)
{
    if (place.Cards.size() == 1)
        return {place.Holder, place.Cards.front()};
    return place;
}

} // namespace

std::vector<qsizetype> ShiftedCards(const std::vector<qsizetype> &selected, int by)
{
    std::vector<qsizetype> shifted = selected;
    for (qsizetype &index : shifted)
        index += by;
    return shifted;
}

std::unique_ptr<TCard> CopyOfCard(const TCard &card)
{
    TCardManager scratch;
    auto *kind = new TCardHolder(&scratch);
    (new TCard(kind))->Assign(&card);
    std::unique_ptr<TCard> copy = kind->Extract(0);
    copy->Holder = nullptr;
    return copy;
}

TCardsCommand::TCardsCommand(TSetHistory &history, const QString &name, const TSetPlace &from, const TSetPlace &to,
                             std::vector<std::unique_ptr<TCard>> incoming, const TSetPlace &back)
    : TSetCommand(history), from_(Listed(from)), to_(Listed(to)), back_(back), held_(std::move(incoming))
{
    setText(name);
    const TCardManager &set = history.Manager();
    const qsizetype moving = Names(from_) ? qsizetype(from_.Cards.size()) : qsizetype(held_.size());
    KARTELO_ASSERT(moving > 0 && (Names(from_) || Names(to_)) && (!Names(from_) || held_.empty()),
                   u"TCardsCommand ... 動かすカードがありません"_s);
    qsizetype left = 0; // the cards of the target kind once the cards are out
    if (Names(from_)) {
        CheckIndexes(from_.Cards, set.Items(from_.Holder)->Count());
        if (Names(to_) && to_.Holder == from_.Holder)
            left = set.Items(to_.Holder)->Count() - moving;
    }
    if (Names(to_)) {
        if (!Names(from_) || to_.Holder != from_.Holder)
            left = set.Items(to_.Holder)->Count();
        if (qsizetype(to_.Cards.size()) != moving)
            throw EListError(qsizetype(to_.Cards.size()));
        CheckIndexes(to_.Cards, left + moving);
    }
    one_ = moving == 1;
}

TCardsCommand::~TCardsCommand() = default;

bool TCardsCommand::ChangesNothing() const
{
    return Names(from_) && from_.Holder == to_.Holder && from_.Cards == to_.Cards;
}

void TCardsCommand::CollectPictures(TPictureSet &pictures) const
{
    for (const std::unique_ptr<TCard> &card : held_)
        pictures.Add(card->Bitmap);
}

TSetChange TCardsCommand::Do()
{
    if (one_)
        return MoveOne(from_, to_);
    TCardManager &set = Manager();
    std::vector<std::unique_ptr<TCard>> cards =
        Names(from_) ? TakeCards(*set.Items(from_.Holder), from_.Cards) : std::move(held_);
    if (Names(to_)) {
        PutCards(*set.Items(to_.Holder), cards, to_.Cards);
        return CardsChanged(from_.Holder, to_.Holder, Selection(to_));
    }
    held_ = std::move(cards);
    const TCardHolder *holder = set.Items(from_.Holder);
    return CardsChanged(from_.Holder, -1, {from_.Holder, Neighbour(from_.Cards.front(), holder->Count())});
}

TSetChange TCardsCommand::Revert()
{
    if (one_) {
        TSetChange change = MoveOne(to_, from_);
        if (!Names(from_))
            change.Select = Selection(back_);
        return change;
    }
    TCardManager &set = Manager();
    std::vector<std::unique_ptr<TCard>> cards =
        Names(to_) ? TakeCards(*set.Items(to_.Holder), to_.Cards) : std::move(held_);
    if (Names(from_)) {
        PutCards(*set.Items(from_.Holder), cards, from_.Cards);
        return CardsChanged(from_.Holder, to_.Holder, Selection(from_));
    }
    held_ = std::move(cards);
    return CardsChanged(-1, to_.Holder, Selection(back_));
}

// The card moves, place by place, within its kind or to another; one held out of the set
// comes in, or the card leaves the set and is held. The card's own row is reported.
TSetChange TCardsCommand::MoveOne(const TSetPlace &from, const TSetPlace &to)
{
    TCardManager &set = Manager();
    TSetChange change;
    change.From = {from.Holder, Names(from) ? from.Cards.front() : -1};
    change.To = {to.Holder, Names(to) ? to.Cards.front() : -1};
    change.Select = change.To;
    if (Names(from) && Names(to)) {
        change.Rows = TSetChange::TRows::CardMoved;
        TCardHolder &source = *set.Items(from.Holder);
        if (from.Holder == to.Holder)
            source.Move(change.From.Card, change.To.Card);
        else
            PutCard(*set.Items(to.Holder), source.Extract(change.From.Card), change.To.Card);
    } else if (Names(to)) {
        change.Rows = TSetChange::TRows::CardInserted;
        PutCard(*set.Items(to.Holder), std::move(held_.front()), change.To.Card);
        held_.clear();
    } else {
        change.Rows = TSetChange::TRows::CardRemoved;
        TCardHolder &source = *set.Items(from.Holder);
        held_.push_back(TakeCard(source, change.From.Card));
        change.Select = {from.Holder, Neighbour(change.From.Card, source.Count())};
    }
    return change;
}

TInsertHoldersCommand::TInsertHoldersCommand(TSetHistory &history, const QString &name, qsizetype at,
                                             std::vector<std::unique_ptr<TCardHolder>> incoming, qsizetype back)
    : TSetCommand(history), at_(at), count_(qsizetype(incoming.size())), back_(back), held_(std::move(incoming))
{
    setText(name);
    KARTELO_ASSERT(count_ > 0, u"TInsertHoldersCommand ... 種類がありません"_s);
    if (at < 0 || at > history.Manager().Count())
        throw EListError(at);
    for (std::unique_ptr<TCardHolder> &holder : held_)
        holder->Manager = &history.Manager();
}

TInsertHoldersCommand::~TInsertHoldersCommand() = default;

void TInsertHoldersCommand::CollectPictures(TPictureSet &pictures) const
{
    for (const std::unique_ptr<TCardHolder> &holder : held_)
        for (qsizetype i = 0; i < holder->Count(); ++i)
            pictures.Add(holder->Items(i)->Bitmap);
}

TSetChange TInsertHoldersCommand::Do()
{
    Manager().InsertAll(at_, std::move(held_));
    held_.clear();
    TSetChange change;
    change.Rows = TSetChange::TRows::HoldersChanged;
    change.Select = {at_, -1};
    return change;
}

TSetChange TInsertHoldersCommand::Revert()
{
    TCardManager &set = Manager();
    held_ = set.ExtractRange(at_, count_);
    TSetChange change;
    change.Rows = TSetChange::TRows::HoldersChanged;
    change.Select = {set.Count() == 0 ? -1 : std::min(back_, set.Count() - 1), -1};
    return change;
}

} // namespace kartelo
