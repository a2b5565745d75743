#pragma once

#include "fieldwrite.h"
#include "setchange.h"

#include <QUndoCommand>

#include <vector>

namespace kartelo {

class TCardManager;
class TPictureSet;
class TSetHistory;

// One undoable step on the set of a TSetHistory. Steps are made and pushed by the history
// (TSetHistory::Push), never pushed onto a QUndoStack of their own.
//
// A step names the kinds and cards it touches by their places (TSetPlace). It holds only what
// it changed: the values a field had and has, or the kind or card it took out of the set,
// which it owns while that is out and gives back, the same object, when it puts it back. So
// a deleted kind comes back with every card, picture and byte it had, and no step refers to
// an object that has been freed.
//
// Its constructor checks everything the step needs (indexes, the values a setter would
// refuse) and throws the set's errors with nothing changed; redo() and undo() then cannot
// fail, since the history does and undoes steps in order, each on the set as it left it.
class TSetCommand : public QUndoCommand
{
public:
    ~TSetCommand() override;

    // Does the step and tells the history what the step touched; undo() reverts it and tells
    // the same.
    void redo() final;
    void undo() final;

    // True when doing the step would change nothing; the history then makes no step of it.
    virtual bool ChangesNothing() const { return false; }
    // Adds the pictures the step holds: the values it keeps, and those of the kinds and cards
    // it holds out of the set.
    virtual void CollectPictures(TPictureSet &) const {}

protected:
    explicit TSetCommand(TSetHistory &history);

    // The step itself, on the set as the step before it (or its own undo) left it; each
    // returns what it touched (the history sets the cause).
    virtual TSetChange Do() = 0;
    virtual TSetChange Revert() = 0;

    TCardManager &Manager() const;
    // Whether the step pushed next may merge into this one: the user has not moved on in
    // between (TSetHistory::CloseMerge, an undo or a redo). The step itself checks that both
    // edit the same field of the same card.
    bool MayMergeWith(const TSetCommand &next) const;

private:
    friend class TSetHistory;

    TSetHistory &history_;
    quint64 mergeEpoch_ = 0;
};

} // namespace kartelo
