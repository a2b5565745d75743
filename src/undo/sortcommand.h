#pragma once

#include "setcommand.h"

#include <vector>

namespace kartelo {

// Sort a kind: puts its cards in a new order, given as the old index of the card for each
// place (order[i] is the card that goes to place i). The card the window showed is followed:
// done, the step selects it at its new place; undone, at its old one.
class TSortCardsCommand : public TSetCommand
{
public:
    TSortCardsCommand(TSetHistory &history, qsizetype holder, std::vector<qsizetype> order, qsizetype current);
    bool ChangesNothing() const override;

protected:
    TSetChange Do() override;
    TSetChange Revert() override;

private:
    TSetChange Reordered(const std::vector<qsizetype> &order, qsizetype select);

    qsizetype holder_;
    std::vector<qsizetype> order_;   // old index by new place
    std::vector<qsizetype> inverse_; // new place by old index
    qsizetype current_;              // the shown card's old index, or -1
};

} // namespace kartelo
