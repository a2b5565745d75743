/*
 * Runs a step through the subclass's Do or Revert and passes the change it returns to the history,
 * which reports it later.
 */
#include "setcommand.h"

#include "sethistory.h"

namespace kartelo {

TSetCommand::TSetCommand(TSetHistory &history) : history_(history) {}

TSetCommand::~TSetCommand() = default;

TCardManager &TSetCommand::Manager() const { return history_.Manager(); }

void TSetCommand::redo() { history_.Record(Do()); }

void TSetCommand::undo() { history_.Record(Revert()); }

bool TSetCommand::MayMergeWith(const TSetCommand &next) const { return mergeEpoch_ == next.mergeEpoch_; }

} // namespace kartelo
