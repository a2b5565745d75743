#pragma once

#include "setcommand.h"

#include <memory>
#include <vector>

namespace kartelo {

class TCard;
class TCardHolder;

// Steps on several cards or kinds at once: a selection deleted, moved, copied, cut or pasted,
// kinds pasted or brought in from another set. Each is one step however many it touches. The
// cards and kinds out of the set are held (and owned) by the step while they are out, and the
// same objects come back, so every field, picture and byte comes back as it was.
//
// Within a kind of n cards each is done in time of order n, whatever the number of cards, and
// kinds in time of order of the set's kinds, whatever the number of kinds.

// Cards out of one kind and into another (or the same), or only out, or only in: delete,
// duplicate, move, drag, cut and paste, of one card or of a selection.
//
// `from` names the cards taken out (Holder -1: none, the cards are `incoming`); `to` names
// the places the cards end at, in the kind as it is once they are out, in the same order
// (Holder -1: none, the cards leave the set). In both, Card is the current card among them.
// `back` is what undoing selects when `from` names nothing (the card current before a paste,
// or the cards copied).
//
// One card, named by a plain place ({kind, card}) or by a selection of one, is the step of
// that one card: it is taken out and put in place by place, in time of order of its kind,
// and the report names its row alone (CardRemoved, CardInserted or CardMoved), so that the
// window brings that one row up to date. Several cards are taken out and put in, in one pass
// over the kind each, and the report names their kinds (CardsChanged), whose rows the window
// makes anew.
//
// Done, the step selects the cards at `to` (or, when they left the set, the row that took the
// first one's place); undone, the cards at `from` (or `back`).
class TCardsCommand : public TSetCommand
{
public:
    TCardsCommand(TSetHistory &history, const QString &name, const TSetPlace &from, const TSetPlace &to,
                  std::vector<std::unique_ptr<TCard>> incoming = {}, const TSetPlace &back = {});
    ~TCardsCommand() override;
    bool ChangesNothing() const override;
    void CollectPictures(TPictureSet &pictures) const override;

protected:
    TSetChange Do() override;
    TSetChange Revert() override;

private:
    // The step of one card, done (from_ to to_) or undone (to_ to from_).
    TSetChange MoveOne(const TSetPlace &from, const TSetPlace &to);

    TSetPlace from_, to_, back_;
    std::vector<std::unique_ptr<TCard>> held_;
    bool one_ = false; // one card: the one-row report
};

// Kinds put into the set at an index, the kinds from there moving down; selected done, and
// `back` selected undone.
class TInsertHoldersCommand : public TSetCommand
{
public:
    TInsertHoldersCommand(TSetHistory &history, const QString &name, qsizetype at,
                          std::vector<std::unique_ptr<TCardHolder>> incoming, qsizetype back);
    ~TInsertHoldersCommand() override;
    void CollectPictures(TPictureSet &pictures) const override;

protected:
    TSetChange Do() override;
    TSetChange Revert() override;

private:
    qsizetype at_, count_, back_;
    std::vector<std::unique_ptr<TCardHolder>> held_;
};

// The places of the cards, as they end when the cards at `selected` (ascending) of a kind of
// `count` cards move one place up (by -1) or down (by +1) as a block: each selected card
// passes the unselected card next to it. The selected cards must not touch that end.
std::vector<qsizetype> ShiftedCards(const std::vector<qsizetype> &selected, int by);

// A copy of the card, every field and the picture's pixels (shared), belonging to no kind.
std::unique_ptr<TCard> CopyOfCard(const TCard &card);

} // namespace kartelo
