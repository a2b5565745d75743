/*
 * Keeps an action's enabled state current and runs it on request. Menu triggers and bound buttons
 * both end in Execute, which updates, checks the enabled state and only then calls Run, so a stale
 * state on screen cannot start an action.
 */
#include "action.h"

#include "actionlist.h"
#include "errorbox.h"

#include <QAbstractButton>

namespace kartelo {

TAction::TAction(TActionList *list, const QString &name, const QString &caption) : QAction(caption, list), list_(list)
{
    setObjectName(name);
    list->Add(this);
    // The list runs the action itself, after updating it; a trigger from a menu item or the
    // window's shortcut handling comes here.
    connect(this, &QAction::triggered, this, [this] { Execute(); });
}

void TAction::SetHint(const QString &hint)
{
    hint_ = hint;
    const qsizetype bar = hint.indexOf(u'|');
    // "Open|Open a file" gives the tip "Open" and the status text "Open a file"; without a bar
    // both get the whole hint.
    setToolTip(bar < 0 ? hint : hint.left(bar));
    setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

void TAction::Update()
{
    if (OnUpdate)
        RunGuarded([this] { OnUpdate(this); });
    else
        setEnabled(HasOwnBehaviour() || bool(OnExecute));
}

bool TAction::Execute() noexcept
{
    Update();
    if (!isEnabled())
        return false;
    RunGuarded([this] { Run(); });
    return true;
}

void TAction::Run()
{
    if (OnExecute)
        OnExecute(this);
}

void BindButton(QAbstractButton *button, TAction *action)
{
    auto sync = [button, action] {
        button->setText(action->text());
        button->setEnabled(action->isEnabled());
    };
    sync();
    // Each connection has the other object as its context, so destroying either one ends both.
    QObject::connect(action, &QAction::changed, button, sync);
    QObject::connect(button, &QAbstractButton::clicked, action, [action] { action->Execute(); });
}

} // namespace kartelo
