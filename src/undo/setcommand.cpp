#include "setcommand.h"

#include "sethistory.h"

namespace kartelo {

TSetCommand::TSetCommand(TSetHistory &history) : history_(history) {}

TSetCommand::~TSetCommand() = default;

TCardManager &TSetCommand::Manager() const { return history_.Manager(); }

void TSetCommand::redo()
{
    for (const TFieldWrite &write : before_)
        write.Apply(Manager());
    history_.Record(Do());
}

void TSetCommand::undo()
{
    const TSetChange change = Revert();
    for (auto write = before_.rbegin(); write != before_.rend(); ++write)
        write->Revert(Manager());
    history_.Record(change);
}

bool TSetCommand::MayMergeWith(const TSetCommand &next) const
{
    return mergeEpoch_ == next.mergeEpoch_ && next.before_.empty();
}

} // namespace kartelo
