#pragma once

#include <QtGlobal>

#include <memory>

namespace kartelo {

class TCardManager;

// A copy of the set as it is now, to be written on another thread while the set goes on
// changing: every kind and card with its fields, and the set's two pictures. Pictures share
// their contents with the set (they are immutable), so the copy costs the texts and numbers.
std::unique_ptr<TCardManager> TakeSnapshot(const TCardManager &set);

// The kinds and cards of a set.
qsizetype CountCards(const TCardManager &set);

} // namespace kartelo
