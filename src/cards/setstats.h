#pragma once

#include "card.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace kartelo {

class TCardHolder;
class TCardManager;

// The six abilities of a card, in the order the JSON form and the statistics list them:
// the name the JSON form gives the field, the label the window shows it under, the field.
struct TAbilityField
{
    const char16_t *Name;
    const char16_t *Label;
    int32_t TCard::*Field;
};
inline constexpr std::array<TAbilityField, 6> kAbilityFields = {{
    {u"AddRes", u"相手に追加するレスの数", &TCard::AddRes},
    {u"Serious", u"まじれす度", &TCard::Serious},
    {u"Arashi", u"荒らし度", &TCard::Arashi},
    {u"Dqn", u"DQN度", &TCard::Dqn},
    {u"Aori", u"あおり度", &TCard::Aori},
    {u"Matari", u"またーり度", &TCard::Matari},
}};

// The three attributes, as above.
struct TAttributeField
{
    const char16_t *Name;
    const char16_t *Label;
    uint8_t TCard::*Field;
};
inline constexpr std::array<TAttributeField, 3> kAttributeFields = {{
    {u"Sage", u"sage", &TCard::Sage},
    {u"Trip", u"トリップ", &TCard::Trip},
    {u"Kotehan", u"こてはん", &TCard::Kotehan},
}};

// One bar of a histogram: the cards whose value lies in From..To (both included).
struct THistogramBin
{
    int64_t From = 0;
    int64_t To = 0;
    qsizetype Cards = 0;
};

// How one ability spreads over some cards. Without cards there are no figures (nullopt).
struct TAbilityFigures
{
    int32_t Min = 0;
    int32_t Max = 0;
    double Mean = 0;
    double Median = 0; // of an even count, the mean of the two middle values
    // At most 10 bars of one width (1, 2 or 5 times a power of ten), the first starting at a
    // multiple of the width, together covering Min..Max; empty bars included.
    std::vector<THistogramBin> Histogram;
};

// The figures of some cards: a kind's, or the whole set's.
struct TCardFigures
{
    qsizetype Cards = 0;
    qsizetype WithPicture = 0;                               // cards whose picture is not empty
    std::array<std::optional<TAbilityFigures>, 6> Abilities; // in the order of kAbilityFields
    std::array<qsizetype, 3> Attributes{};                   // cards ticked, as kAttributeFields
};

// The set's figures: over all its cards, and kind by kind in the set's order.
struct TSetFigures
{
    qsizetype Kinds = 0;
    TCardFigures All;
    std::vector<TCardFigures> PerKind;
};

// The figures of the cards given.
TCardFigures FiguresOf(const std::vector<const TCard *> &cards);
TCardFigures FiguresOf(const TCardHolder &holder);
TSetFigures FiguresOf(const TCardManager &set);

// The bars over Min..Max (see TAbilityFigures::Histogram).
std::vector<THistogramBin> HistogramOf(const std::vector<int32_t> &values);

} // namespace kartelo
