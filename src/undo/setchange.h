#pragma once

#include <QtGlobal>

#include <cstdint>
#include <vector>

namespace kartelo {

// A place in the set: a kind by its index, and a card of it by its index or none (-1).
// Places are how the history names kinds and cards: a step stays valid however often the
// objects it touched leave the set and come back, since every change of the set's lists
// goes through the history in order.
//
// A place may name several cards of the kind at once (a selection): Cards holds their
// indexes in ascending order, and Card is the current one among them. For one card or none
// Cards is empty.
struct TSetPlace
{
    qsizetype Holder = -1;
    qsizetype Card = -1;
    std::vector<qsizetype> Cards = {};

    // The cards the place names: Cards, or Card alone, or none.
    std::vector<qsizetype> CardList() const
    {
        if (!Cards.empty())
            return Cards;
        return Card >= 0 ? std::vector<qsizetype>{Card} : std::vector<qsizetype>{};
    }

    friend bool operator==(const TSetPlace &, const TSetPlace &) = default;
};

// What a step or a store-back writes: a kind's name, a field of a card, or the set's two
// pictures together.
enum class TSetField : uint8_t {
    None,
    HolderName,
    CardName,
    Bitmap,
    AddRes,
    Serious,
    Arashi,
    Dqn,
    Aori,
    Matari,
    Sage,
    Trip,
    Kotehan,
    Msg,
    SetPictures,
};

// What one step did to the set, as the history reports it after doing, undoing or redoing
// it, so that the window brings up to date only what changed.
struct TSetChange
{
    enum class TCause : uint8_t { Do, Undo, Redo };
    // The rows that came, went or moved. A kind row is named by From.Holder and To.Holder
    // alone; a card row by both parts. A card moved onto another kind is CardMoved with
    // From.Holder and To.Holder apart.
    enum class TRows : uint8_t {
        None,
        HolderInserted, // To
        HolderRemoved,  // From
        HolderMoved,    // From, To
        CardInserted,   // To
        CardRemoved,    // From
        CardMoved,      // From, To
        CardsReordered, // every card row of the kind To.Holder
        CardsChanged,   // cards came, went or moved in the kinds From.Holder and To.Holder (either
                        // may be -1): their card rows are made anew
        HoldersChanged, // kinds came or went: every kind row is made anew
    };
    // What the window selects after the step: what the step touched (Select), or, for a step
    // pushed with TSelectAfter::Kept, the selection as the user had it (the rows still
    // there; a current card whose row left gives its place to the row that took it).
    enum class TSelectAfter : uint8_t { Touched, Kept };

    TCause Cause = TCause::Do;
    TRows Rows = TRows::None;
    TSetPlace From; // where the row was before (removed or moved)
    TSetPlace To;   // where the row is now (inserted or moved)
    // The value that changed without any row coming or going: HolderName and CardName change
    // a row's caption, SetPictures the set's back and mask pictures, the others a card's field.
    TSetField Field = TSetField::None;
    // The kind and card to select and show now. A step on a kind (its name, adding, removing
    // or moving it) names the kind alone, card -1; a step on a card names the card, or after
    // a removal the row that took its place (the new last one at the end, the card copied
    // when its copy is taken back), card -1 when the kind holds none. Both are -1 when no
    // kind is left. With Field SetPictures nothing in the lists was touched, and the selection
    // stays as it is.
    TSetPlace Select;
    // Undone and redone steps always select what they touched.
    TSelectAfter After = TSelectAfter::Touched;
};

} // namespace kartelo
