/*
 * Builds a second card set holder by holder and card by card, so that the copy has objects of its
 * own, and adds up the cards of a set over its holders.
 */
#include "setsnapshot.h"

#include "cardmanager.h"

namespace kartelo {

std::unique_ptr<TCardManager> TakeSnapshot(const TCardManager &set)
{
    auto copy = std::make_unique<TCardManager>();
    copy->BackBitmap.Assign(&set.BackBitmap);
    copy->MaskBitmap.Assign(&set.MaskBitmap);
    for (qsizetype k = 0; k < set.Count(); ++k) {
        const TCardHolder *holder = set.Items(k);
        auto *kind = new TCardHolder(copy.get());
        kind->Name = holder->Name;
        for (qsizetype c = 0; c < holder->Count(); ++c) {
            auto *card = new TCard(kind);
            card->Assign(holder->Items(c));
            // Set after Assign, so that the card ends up pointing at its holder in the copy.
            card->Holder = kind;
        }
    }
    return copy;
}

qsizetype CountCards(const TCardManager &set)
{
    qsizetype cards = 0;
    for (qsizetype k = 0; k < set.Count(); ++k)
        cards += set.Items(k)->Count();
    return cards;
}

} // namespace kartelo
