#pragma once

#include "fieldwrite.h"
#include "picturepool.h"
#include "setchange.h"

#include <QUndoStack>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kartelo {

class TCardManager;
class TSetCommand;

// The undo history of one card set: every change a user makes to the set is pushed here as
// a step (a TSetCommand), and undone and redone here, in order. Nothing else may add, remove
// or move kinds and cards of the set while the history lives, or the places its steps hold
// would name other objects; New and Open, which empty the set, start a fresh history (Clear).
//
// After each step is done, undone or redone the history calls OnChange with what the step
// touched, once the step has run to its end (so the listener may read CanUndo, and an error
// it raises never unwinds through the undo stack).
//
// Typing in one field merges into one step (see TEditFieldCommand) until CloseMerge.
//
// While the history reports an undo or a redo, Push makes no step: the window's controls,
// filled with the card the step touched, raise their change handlers, and those must not cut
// off the steps to redo. Undoing every step therefore gives the set exactly as the history
// began with it (the file as opened, or the set New left), and redoing them gives it exactly
// as the steps left it.
class TSetHistory
{
public:
    explicit TSetHistory(TCardManager &manager);
    ~TSetHistory();
    TSetHistory(const TSetHistory &) = delete;
    TSetHistory &operator=(const TSetHistory &) = delete;

    TCardManager &Manager() const { return manager_; }

    // Makes the step, Command(*this, args...), and does it. Returns false, with nothing
    // changed, when the step would change nothing (or an undo or redo is being reported); a
    // step the set cannot take (an index outside a list, a value a setter refuses) throws the
    // set's error, with nothing changed.
    template <typename Command, typename... Args>
    bool Push(Args &&...args)
    {
        return Push(std::unique_ptr<TSetCommand>(new Command(*this, std::forward<Args>(args)...)));
    }
    // The same, with what the report asks the window to select once the step is done; undone
    // and redone, the step always selects what it touched.
    template <typename Command, typename... Args>
    bool PushWith(TSetChange::TSelectAfter after, Args &&...args)
    {
        return Push(std::unique_ptr<TSetCommand>(new Command(*this, std::forward<Args>(args)...)), after);
    }
    bool Push(std::unique_ptr<TSetCommand> command, TSetChange::TSelectAfter after = TSetChange::TSelectAfter::Touched);

    bool CanUndo() const { return stack_.canUndo(); }
    bool CanRedo() const { return stack_.canRedo(); }
    // The short name of the step Undo or Redo would take (what the user changed, in the
    // window's words); empty when there is none.
    QString UndoText() const { return stack_.undoText(); }
    QString RedoText() const { return stack_.redoText(); }
    // Undo and Redo do nothing when there is nothing to undo or redo.
    void Undo();
    void Redo();
    // Forgets every step: the history starts afresh with the set as it is.
    void Clear();
    // Ends the merging of typing: the next edit of a field is a step of its own. The window
    // calls it when the focus moves to another control or another card is shown.
    void CloseMerge() { ++mergeEpoch_; }

    // The clean point: where the set is as its file holds it. Clear puts it at the start;
    // SetClean (after a save) where the history is now; ResetClean nowhere, for a set that
    // differs from its file from the start (a recovered set). A step pushed after undoing
    // past the clean point takes it away.
    bool IsClean() const { return stack_.isClean(); }
    void SetClean() { stack_.setClean(); }
    void ResetClean() { stack_.resetClean(); }

    // Steps in the history and the index of the next one to redo, as QUndoStack counts them.
    int Count() const { return stack_.count(); }
    int Index() const { return stack_.index(); }
    // The distinct pictures the steps hold, and their bytes.
    TPictureSet HeldPictures() const;

    // Called after every step done, undone or redone.
    std::function<void(const TSetChange &)> OnChange;

    // For the steps: pictures with the same contents become one (TPicturePool), and what a
    // step touched is recorded for the report.
    TBitmap InternPicture(const TBitmap &picture) { return pictures_.Intern(picture); }
    void Record(const TSetChange &change) { recorded_ = change; }

private:
    bool ReportingUndoOrRedo() const { return reporting_ && *reporting_ != TSetChange::TCause::Do; }
    void Report(TSetChange::TCause cause, TSetChange::TSelectAfter after = TSetChange::TSelectAfter::Touched);
    TSetCommand *CommandAt(int index) const;

    TCardManager &manager_;
    QUndoStack stack_;
    TPicturePool pictures_;
    std::optional<TSetChange> recorded_;
    std::optional<TSetChange::TCause> reporting_;
    quint64 mergeEpoch_ = 0;
};

} // namespace kartelo
