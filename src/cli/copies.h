#pragma once

// How many copies of each card a deck holds, from the --copies option of the verbs that lay
// out or export a deck.

#include "options.h"

#include <QtGlobal>

namespace kartelo {
class TCardManager;
} // namespace kartelo

namespace kartelo::cli {

// The option as the verbs declare it.
extern const Option kCopiesOption;

class TCopies
{
public:
    // The copies the arguments ask for: "--copies N" gives every card N copies; without the
    // option every card has one. Throws UsageError for a count that is not a whole number
    // from 1 to 1000.
    static TCopies FromArguments(const Arguments &arguments, const TCardManager &set);

    // The copies of the card at the index of the kind at the index.
    int Of(qsizetype holder, qsizetype card) const;
    // The copies of every card together: the deck's size.
    qsizetype Total() const;

private:
    int each_ = 1;
    qsizetype cards_ = 0;
};

} // namespace kartelo::cli
