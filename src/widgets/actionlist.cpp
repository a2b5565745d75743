#include "actionlist.h"

#include "action.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScopedValueRollback>

namespace kartelo {

TActionList::TActionList(QWidget *window) : QObject(window), window_(window)
{
    if (auto *dispatcher = QAbstractEventDispatcher::instance(thread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TActionList::Idle);
    qApp->installEventFilter(this);
}

TActionList::~TActionList() { qApp->removeEventFilter(this); }

void TActionList::Add(TAction *action) { actions_.append(action); }

void TActionList::UpdateActions()
{
    // An update handler runs nothing that could come back here, but an error box shown for
    // one would: one pass at a time.
    if (updating_)
        return;
    QScopedValueRollback guard(updating_, true);
    for (TAction *action : std::as_const(actions_))
        if (action)
            action->Update();
}

void TActionList::Idle()
{
    if (!QApplication::activeModalWidget())
        UpdateActions();
}

void TActionList::BindMenu(QMenu *menu)
{
    connect(menu, &QMenu::aboutToShow, this, [menu] {
        for (QAction *item : menu->actions())
            if (auto *action = qobject_cast<TAction *>(item))
                action->Update();
    });
}

TAction *TActionList::FindShortcut(int key, Qt::KeyboardModifiers modifiers) const
{
    if (key == 0 || key == Qt::Key_unknown)
        return nullptr;
    const QKeySequence pressed(QKeyCombination(modifiers & ~Qt::KeypadModifier, Qt::Key(key)));
    for (TAction *action : actions_)
        if (action && action->shortcuts().contains(pressed))
            return action;
    return nullptr;
}

bool TActionList::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != window_)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    TAction *action = FindShortcut(key->key(), key->modifiers());
    if (!action)
        return false;
    if (type == QEvent::ShortcutOverride) {
        // Claimed here, so that neither Qt's shortcut handling nor the focused control acts on
        // it; the key press that follows comes to this filter first.
        key->accept();
        return true;
    }
    action->Execute();
    return true;
}

} // namespace kartelo
