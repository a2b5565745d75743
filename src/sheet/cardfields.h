#pragma once

// The card's number fields and attribute bytes by the names the JSON form and diff give them.

#include "card.h"

#include <cstdint>
#include <utility>

namespace kartelo::cli {

inline constexpr std::pair<const char16_t *, int32_t TCard::*> kCardNumbers[] = {
    {u"AddRes", &TCard::AddRes}, {u"Serious", &TCard::Serious}, {u"Arashi", &TCard::Arashi},
    {u"Dqn", &TCard::Dqn},       {u"Aori", &TCard::Aori},       {u"Matari", &TCard::Matari}};
inline constexpr std::pair<const char16_t *, uint8_t TCard::*> kCardAttributes[] = {
    {u"Sage", &TCard::Sage}, {u"Trip", &TCard::Trip}, {u"Kotehan", &TCard::Kotehan}};

} // namespace kartelo::cli
