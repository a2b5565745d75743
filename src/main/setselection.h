#pragma once

#include "setchange.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

namespace kartelo {

class TAction;
class TCard;
class TCardHolder;
class TListView;
class TSetDocument;

// What the user has chosen in the open set: the current kind and card, the selected cards,
// the control that has the focus; and, from these and the document, when each command of the
// window is available (TRule, one named rule per command in the action table).
//
// State (see the invariants below):
// - CurrentHolder: the kind whose cards the card list shows, or none.
// - CurrentCard: the card the details panel shows, or none.
// - PreviewCard: the one card that keeps what its last render left behind (the preview's
//   pixels, the picture's decoded top-left), so that a walk through a large set does not pile
//   them up; the card shown, or the one shown last, or none.
//
// Whenever control returns to the user:
// 1. CurrentHolder is none exactly when no kind row is selected, else the selected row's kind.
// 2. CurrentCard is none or a card of CurrentHolder; none while CurrentHolder is none; a card
//    only while its row is the selected card row.
// 3. No row, no open rename and no current reference names a discarded kind or card.
class TSetSelection
{
public:
    // The lists that show the set, in the window.
    TSetSelection(QWidget &window, TListView &holders, TListView &cards);

    // The set shown; none before the window's start and after its end.
    TSetDocument *Document = nullptr;
    TCardHolder *CurrentHolder = nullptr;
    TCard *CurrentCard = nullptr;
    TCard *PreviewCard = nullptr;
    // The control of the window that had the focus last.
    QPointer<QWidget> FocusedControl;

    // The index of the listed kind in the set, and of the current card in it; -1 for none.
    qsizetype ListedHolder() const;
    qsizetype CurrentCardIndex() const;
    // The current card's place in the set.
    TSetPlace CurrentPlace() const;
    // The indexes of the selected cards, ascending, and as a place of the listed kind whose
    // Card is the current card (the selection itself always, also for one card).
    std::vector<qsizetype> SelectedCards() const;
    TSetPlace CardSelection() const;
    // The selection as the user had it (cards by their objects), taken before the rows change.
    struct TKeptSelection
    {
        std::vector<const TCard *> Cards;
        const TCard *Current = nullptr;
    };
    TKeptSelection KeepCardSelection() const;
    // Frees what the last render of the card kept before left behind, unless it is this card.
    void KeepPreviewOf(TCard *card);

    // The control of the window with the focus; while a menu is open, the one that had it.
    QWidget *FocusedInWindow() const;
    // The memo, an ability field or an open rename: a control that edits text of its own.
    QWidget *FocusedTextField() const;
    bool KindListFocused() const;

    // When a command is available.
    enum class TRule {
        Always,
        FileNamed,      // the set belongs to a file
        KindCurrent,    // a kind is current
        CardCurrent,    // a card is current
        CardHasPicture, // the current card has a picture
        BlockCanMoveUp, // the current card's block of selected cards has a card above it
        BlockCanMoveDown,
        KindCanMoveUp, // the current kind has a kind above it
        KindCanMoveDown,
        KindCanSort,     // the current kind has cards to put in order
        HistoryCanUndo,  // a step to undo; the command names it
        HistoryCanRedo,  // a step to redo; the command names it
        ChoiceToCopy,    // a text field has the focus, or the kind (kind list) or a card is current
        ClipboardFits,   // a text field has the focus, or the clipboard holds kinds, or cards
                         // and a kind is listed
        SomethingToPick, // a text field has the focus, or the card list has rows
        CopiesKept,      // a recovery copy is kept
    };
    bool Holds(TRule rule) const;
    // The one update of every command: enabled as its rule says; undo and redo also named
    // after the step they would take (caption: the command's own).
    void Update(TAction *action, TRule rule, const QString &caption) const;

private:
    QWidget &window_;
    TListView &holders_;
    TListView &cards_;
};

} // namespace kartelo
