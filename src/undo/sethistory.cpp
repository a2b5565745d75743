/*
 * Drives the steps through a QUndoStack and turns each into an OnChange call. The stack runs the
 * step, the step leaves its change in recorded_ through Record, and Report picks it up once the
 * stack call has returned. Undo, Redo and Clear also raise the merge epoch, so a later edit cannot
 * merge into a step from before them.
 */
#include "sethistory.h"

#include "cardmanager.h"
#include "errors.h"
#include "fieldwrite.h"
#include "setcommand.h"

#include <QScopeGuard>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

TSetHistory::TSetHistory(TCardManager &manager) : manager_(manager) {}

// The steps go first: they may hold kinds and cards out of the set.
TSetHistory::~TSetHistory() { stack_.clear(); }

bool TSetHistory::Push(std::unique_ptr<TSetCommand> command, TSetChange::TSelectAfter after)
{
    KARTELO_ASSERT(&command->history_ == this, u"TSetHistory::Push ... 別の履歴の手順です"_s);
    if (ReportingUndoOrRedo() || command->ChangesNothing())
        return false;
    // Stamped before the push, since QUndoStack tries the merge inside push().
    command->mergeEpoch_ = mergeEpoch_;
    recorded_.reset();
    stack_.push(command.release());
    Report(TSetChange::TCause::Do, after);
    return true;
}

void TSetHistory::Undo()
{
    if (!CanUndo())
        return;
    CloseMerge();
    recorded_.reset();
    stack_.undo();
    Report(TSetChange::TCause::Undo);
}

void TSetHistory::Redo()
{
    if (!CanRedo())
        return;
    CloseMerge();
    recorded_.reset();
    stack_.redo();
    Report(TSetChange::TCause::Redo);
}

void TSetHistory::Clear()
{
    stack_.clear();
    recorded_.reset();
    CloseMerge();
}

TPictureSet TSetHistory::HeldPictures() const
{
    TPictureSet pictures;
    for (int i = 0; i < stack_.count(); ++i)
        CommandAt(i)->CollectPictures(pictures);
    return pictures;
}

void TSetHistory::Report(TSetChange::TCause cause, TSetChange::TSelectAfter after)
{
    if (!recorded_)
        return;
    TSetChange change = *recorded_;
    // Emptied before OnChange runs, because a listener that pushes a step records a change of its
    // own here.
    recorded_.reset();
    change.Cause = cause;
    change.After = after;
    if (!OnChange)
        return;
    const std::optional<TSetChange::TCause> outer = reporting_;
    reporting_ = cause;
    // Reports can nest, so the outer cause is put back, also when OnChange throws.
    const auto restore = qScopeGuard([this, outer] { reporting_ = outer; });
    OnChange(change);
}

TSetCommand *TSetHistory::CommandAt(int index) const
{
    return static_cast<TSetCommand *>(const_cast<QUndoCommand *>(stack_.command(index)));
}

} // namespace kartelo
