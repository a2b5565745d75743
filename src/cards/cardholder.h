#pragma once

#include "card.h"
#include "objectlist.h"
#include "text.h"

namespace kartelo {

class TCardManager;
class TStream;

// One kind of card: its name and its cards in order.
class TCardHolder : public TObjectList<TCard>
{
public:
    // Appends the new kind to the owner's kinds; the owner frees it.
    explicit TCardHolder(TCardManager *owner);
    ~TCardHolder() override;

    void SetName(const AnsiString &value) { Name = value; }

    // Moves the card at the index to the end of the target kind (this one or another), which
    // then owns it; the card's Holder names the target.
    void MoveCard(qsizetype index, TCardHolder *target);
    // Inserts a copy of the card at the index right after it and returns it: every field as
    // Assign copies them, the picture's pixels shared until either card's picture changes,
    // and no preview.
    TCard *InsertCopy(qsizetype index);

    void LoadFromStream(TStream &stream);
    void SaveToStream(TStream &stream) const;

    TCardManager *Manager = nullptr; // the set the kind was created in
    AnsiString Name;
};

} // namespace kartelo
