/*
 * Keeps the cards of one kind and saves them as nested records. The loader hands the stream to
 * each new card, which consumes its own kEnd, so the next kEnd seen here closes the kind.
 */
#include "cardholder.h"

#include "cardio.h"
#include "cardmanager.h"

namespace kartelo {

namespace {
// "新規種類" in code page 932.
const char kNewHolderName[] = "\x90\x56\x8B\x4B\x8E\xED\x97\xDE";

enum HolderTag : uint8_t { kEnd = 0, kName = 1, kCard = 2 };
} // namespace

TCardHolder::TCardHolder(TCardManager *owner) : Manager(owner)
{
    owner->Add(this);
    SetName(kNewHolderName);
}

TCardHolder::~TCardHolder() = default;

void TCardHolder::MoveCard(qsizetype index, TCardHolder *target)
{
    // Taken out before it is added, so a move within the same kind also works: the card goes last.
    std::unique_ptr<TCard> card = Extract(index);
    card->Holder = target;
    target->Add(card.release());
}

TCard *TCardHolder::InsertCopy(qsizetype index)
{
    const TCard *source = Items(index);
    auto *copy = new TCard(this);
    copy->Assign(source);
    // The constructor has already appended the copy. With 5 cards and index 1, it moves from 5 to
    // 2.
    Move(Count() - 1, index + 1);
    return copy;
}

void TCardHolder::SaveToStream(TStream &stream) const
{
    cardio::WriteTag(stream, kName);
    cardio::WriteString(stream, Name);
    for (qsizetype i = 0; i < Count(); ++i) {
        cardio::WriteTag(stream, kCard);
        Items(i)->SaveToStream(stream);
    }
    cardio::WriteTag(stream, kEnd);
}

void TCardHolder::LoadFromStream(TStream &stream)
{
    uint8_t tag;
    while (cardio::ReadTag(stream, tag)) {
        if (tag == kEnd)
            return;
        if (tag == kName)
            cardio::ReadString(stream, Name);
        else if (tag == kCard)
            (new TCard(this))->LoadFromStream(stream);
    }
}

} // namespace kartelo
