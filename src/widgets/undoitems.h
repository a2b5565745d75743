#pragma once

class QAction;
class QMenu;

namespace kartelo {

// The text controls of a window with one undo history of its own (the memo, the spin edits)
// keep no undo of their own: their pop-up menu shows the window's undo and redo commands in
// place of the control's own two items, or neither when the window gives none.
//
// Replaces the items "edit-undo" and "edit-redo" of a control's standard pop-up menu with
// the two actions (brought up to date first when they are TActions), or removes them when
// an action is nullptr.
void ReplaceUndoItems(QMenu *menu, QAction *undo, QAction *redo);

} // namespace kartelo
