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

    void LoadFromStream(TStream &stream);
    void SaveToStream(TStream &stream) const;

    TCardManager *Manager = nullptr; // the set the kind was created in
    AnsiString Name;
};

} // namespace kartelo
