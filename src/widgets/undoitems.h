#pragma once

class QAction;
class QMenu;
class QPoint;
class QWidget;

namespace kartelo {

// The text controls of a window with one undo history of its own (the memo, the spin edits)
// keep no undo of their own: their pop-up menu shows the window's undo and redo commands in
// place of the control's own two items, or neither when the window gives none.
//
// Shows the control's standard pop-up menu at the point (global coordinates), in the
// control's font, with its items "edit-undo" and "edit-redo" replaced by the two actions
// (brought up to date first when they are TActions), or removed where an action is nullptr.
// The menu is deleted when it closes.
void PopUpWithUndoItems(QWidget *control, QMenu *menu, QAction *undo, QAction *redo, const QPoint &at);

} // namespace kartelo
