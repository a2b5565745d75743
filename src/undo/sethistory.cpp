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
    command->before_ = std::move(pending_);
    pending_.clear();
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
    RevertPending();
    recorded_.reset();
    stack_.undo();
    Report(TSetChange::TCause::Undo);
}

void TSetHistory::Redo()
{
    if (!CanRedo())
        return;
    CloseMerge();
    RevertPending();
    recorded_.reset();
    stack_.redo();
    Report(TSetChange::TCause::Redo);
}

void TSetHistory::Clear()
{
    stack_.clear();
    pending_.clear();
    recorded_.reset();
    CloseMerge();
}

bool TSetHistory::StoreBack(const TSetPlace &card, TSetField field, const TFieldValue &value)
{
    const bool shown = field == TSetField::Msg || IsAbility(field) || IsAttribute(field);
    KARTELO_ASSERT(shown && FitsField(field, value), u"TSetHistory::StoreBack ... 書き戻す値ではありません"_s);
    if (ReportingUndoOrRedo())
        return false;
    TFieldWrite write{card, field, ReadField(manager_, card, field), value};
    if (SameValue(write.Before, write.After))
        return false;
    write.Apply(manager_);
    pending_.push_back(std::move(write));
    return true;
}

void TSetHistory::RevertPending()
{
    for (auto write = pending_.rbegin(); write != pending_.rend(); ++write)
        write->Revert(manager_);
    pending_.clear();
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
    recorded_.reset();
    change.Cause = cause;
    change.After = after;
    if (!OnChange)
        return;
    const std::optional<TSetChange::TCause> outer = reporting_;
    reporting_ = cause;
    const auto restore = qScopeGuard([this, outer] { reporting_ = outer; });
    OnChange(change);
}

TSetCommand *TSetHistory::CommandAt(int index) const
{
    return static_cast<TSetCommand *>(const_cast<QUndoCommand *>(stack_.command(index)));
}

} // namespace kartelo
