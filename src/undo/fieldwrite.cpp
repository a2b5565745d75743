/*
 * Reads, writes, classifies and compares the fields of a kind or card through one variant type.
 * Two lookups turn a field into a pointer to the card's member, or null, and the type checks,
 * reads and writes go through them, so they agree on which member and type a field has. The
 * remaining fields, the texts and the picture, are handled by name.
 */
#include "fieldwrite.h"

#include "cardmanager.h"

namespace kartelo {

namespace {

// Null means the field is not an ability. One added here is at once classified, read and written
// as int32_t.
int32_t TCard::*AbilityOf(TSetField field)
{
    switch (field) {
    case TSetField::AddRes:
        return &TCard::AddRes;
    case TSetField::Serious:
        return &TCard::Serious;
    case TSetField::Arashi:
        return &TCard::Arashi;
    case TSetField::Dqn:
        return &TCard::Dqn;
    case TSetField::Aori:
        return &TCard::Aori;
    case TSetField::Matari:
        return &TCard::Matari;
    default:
        return nullptr;
    }
}

uint8_t TCard::*AttributeOf(TSetField field)
{
    switch (field) {
    case TSetField::Sage:
        return &TCard::Sage;
    case TSetField::Trip:
        return &TCard::Trip;
    case TSetField::Kotehan:
        return &TCard::Kotehan;
    default:
        return nullptr;
    }
}

} // namespace

bool IsAbility(TSetField field) { return AbilityOf(field) != nullptr; }

bool IsAttribute(TSetField field) { return AttributeOf(field) != nullptr; }

bool IsText(TSetField field)
{
    return field == TSetField::HolderName || field == TSetField::CardName || field == TSetField::Msg;
}

bool FitsField(TSetField field, const TFieldValue &value)
{
    if (IsAbility(field))
        return std::holds_alternative<int32_t>(value);
    if (IsAttribute(field))
        return std::holds_alternative<uint8_t>(value);
    if (IsText(field))
        return std::holds_alternative<AnsiString>(value);
    // None and SetPictures fit no value at all, so a single-field edit cannot be built for them.
    switch (field) {
    case TSetField::Bitmap:
        return std::holds_alternative<TBitmap>(value);
    default:
        return false;
    }
}

bool SameValue(const TFieldValue &a, const TFieldValue &b)
{
    // Without this check std::get below would throw. An int32_t 1 and a uint8_t 1 count as
    // different.
    if (a.index() != b.index())
        return false;
    return std::visit(
        [&b](const auto &value) {
            using Value = std::decay_t<decltype(value)>;
            // Only the pointer is compared, so two separately loaded copies of one image differ
            // unless both were interned first.
            if constexpr (std::is_same_v<Value, TBitmap>)
                return value.Data() == std::get<TBitmap>(b).Data();
            else
                return value == std::get<Value>(b);
        },
        a);
}

TCardHolder &HolderAt(const TCardManager &manager, const TSetPlace &place) { return *manager.Items(place.Holder); }

TCard &CardAt(const TCardManager &manager, const TSetPlace &place)
{
    return *HolderAt(manager, place).Items(place.Card);
}

TFieldValue ReadField(const TCardManager &manager, const TSetPlace &place, TSetField field)
{
    // This is settled before any card is looked up, because the place may carry card index -1.
    if (field == TSetField::HolderName)
        return HolderAt(manager, place).Name;
    const TCard &card = CardAt(manager, place);
    if (const auto ability = AbilityOf(field))
        return card.*ability;
    if (const auto attribute = AttributeOf(field))
        return card.*attribute;
    if (field == TSetField::Bitmap)
        return card.Bitmap;
    // Any field not handled above reads as the card's name, so callers must rule out None and
    // SetPictures beforehand.
    return field == TSetField::Msg ? card.Msg : card.Name;
}

void TFieldWrite::Write(const TCardManager &manager, const TFieldValue &value) const
{
    // Returning here keeps CardAt from being asked for card -1.
    if (Field == TSetField::HolderName) {
        HolderAt(manager, Place).Name = std::get<AnsiString>(value);
        return;
    }
    // The value must hold the field's own type, or std::get throws. As in ReadField, the last
    // branch takes whatever is left as the card's name.
    TCard &card = CardAt(manager, Place);
    if (const auto ability = AbilityOf(Field))
        card.*ability = std::get<int32_t>(value);
    else if (const auto attribute = AttributeOf(Field))
        card.*attribute = std::get<uint8_t>(value);
    else if (Field == TSetField::Bitmap)
        card.Bitmap.Assign(&std::get<TBitmap>(value));
    else if (Field == TSetField::Msg)
        card.SetMsg(std::get<AnsiString>(value));
    else
        card.SetName(std::get<AnsiString>(value));
}

} // namespace kartelo
