/*
 * Reorders the cards of one kind and can put them back. The constructor checks the order and
 * builds its inverse; Do applies the first, Revert the second, both through Reordered.
 */
#include "sortcommand.h"

#include "cardmanager.h"
#include "errors.h"

namespace kartelo {

TSortCardsCommand::TSortCardsCommand(TSetHistory &history, qsizetype holder, std::vector<qsizetype> order,
                                     qsizetype current)
    : TSetCommand(history), holder_(holder), order_(std::move(order)), current_(current)
{
    TCardHolder *kind = Manager().Items(holder);
    if (qsizetype(order_.size()) != kind->Count())
        kind->Items(qsizetype(order_.size()));
    // The order {2, 0, 1} gives the inverse {1, 2, 0}: old card 2 goes to place 0, so inverse_[2]
    // is 0. The -1 marks an old index not named yet. With equal counts, indexes in range and none
    // named twice, every slot ends up filled.
    inverse_.assign(order_.size(), -1);
    for (size_t place = 0; place < order_.size(); ++place) {
        const qsizetype old = order_[place];
        // Checks the range before old is used to index inverse_.
        kind->Items(old);
        if (inverse_[size_t(old)] >= 0)
            kind->Items(-1); // named twice: not an order
        inverse_[size_t(old)] = qsizetype(place);
    }
    if (current_ >= 0)
        kind->Items(current_);
}

bool TSortCardsCommand::ChangesNothing() const
{
    for (size_t place = 0; place < order_.size(); ++place)
        if (order_[place] != qsizetype(place))
            return false;
    return true;
}

TSetChange TSortCardsCommand::Do() { return Reordered(order_, current_ >= 0 ? inverse_[size_t(current_)] : -1); }

TSetChange TSortCardsCommand::Revert() { return Reordered(inverse_, current_); }

TSetChange TSortCardsCommand::Reordered(const std::vector<qsizetype> &order, qsizetype select)
{
    Manager().Items(holder_)->Reorder(order);
    TSetChange change;
    change.Rows = TSetChange::TRows::CardsReordered;
    change.To = {holder_, -1};
    change.Select = {holder_, select};
    return change;
}

} // namespace kartelo
