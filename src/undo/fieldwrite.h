#pragma once

#include "bitmap.h"
#include "setchange.h"
#include "text.h"

#include <cstdint>
#include <variant>

namespace kartelo {

class TCard;
class TCardHolder;
class TCardManager;

// The value of one field: an ability (int32_t), an attribute byte (uint8_t), a name or a
// message (AnsiString, the bytes as held), or a picture.
using TFieldValue = std::variant<int32_t, uint8_t, AnsiString, TBitmap>;

// The kinds of field: the six abilities (int32_t), the three attribute bytes (uint8_t), and
// the texts (a kind's name, a card's name, its message).
bool IsAbility(TSetField field);
bool IsAttribute(TSetField field);
bool IsText(TSetField field);

// Whether the value has the type the field holds (a card's field, or a kind's name).
bool FitsField(TSetField field, const TFieldValue &value);
// Two values are the same when their bytes are: pictures when they share their contents.
bool SameValue(const TFieldValue &a, const TFieldValue &b);

// The kind or card at the place; an index outside its list raises the list error.
TCardHolder &HolderAt(const TCardManager &manager, const TSetPlace &place);
TCard &CardAt(const TCardManager &manager, const TSetPlace &place);

// The field's value at the place (a kind's name when Field is HolderName).
TFieldValue ReadField(const TCardManager &manager, const TSetPlace &place, TSetField field);

// One write of one field, with the value it replaced: what a step that edits a field holds,
// and what the history keeps of a store-back. A number is written directly, not through the
// card's setter, so that a value the setter would refuse (a negative AddRes read from a
// file) comes back on undo; a card's texts go through their setters, which drop the folded
// forms a search keeps of them.
struct TFieldWrite
{
    TSetPlace Place;
    TSetField Field = TSetField::None;
    TFieldValue Before;
    TFieldValue After;

    void Apply(const TCardManager &manager) const { Write(manager, After); }
    void Revert(const TCardManager &manager) const { Write(manager, Before); }

private:
    void Write(const TCardManager &manager, const TFieldValue &value) const;
};

} // namespace kartelo
