/*
 * Swaps a ready-made menu's undo and redo items, found by object name, then shows it without
 * waiting; the menu must be on the heap, since closing deletes it.
 */
#include "undoitems.h"

#include "action.h"

#include <QMenu>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

namespace {

void ReplaceUndoItems(QMenu *menu, QAction *undo, QAction *redo)
{
    const std::pair<QString, QAction *> items[] = {{u"edit-undo"_s, undo}, {u"edit-redo"_s, redo}};
    for (const auto &[name, replacement] : items) {
        // actions() returns a copy of the list, so inserting and removing inside the loop is
        // harmless.
        for (QAction *own : menu->actions()) {
            if (own->objectName() != name)
                continue;
            if (replacement) {
                if (auto *action = qobject_cast<TAction *>(replacement))
                    action->Update();
                // Goes in before the old item is removed, which marks the place.
                menu->insertAction(own, replacement);
            }
            menu->removeAction(own);
        }
    }
}

} // namespace

void PopUpWithUndoItems(QWidget *control, QMenu *menu, QAction *undo, QAction *redo, const QPoint &at)
{
    ReplaceUndoItems(menu, undo, redo);
    // A menu is a window of its own and takes no font from the control's window.
    menu->setFont(control->font());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(at);
}

} // namespace kartelo
