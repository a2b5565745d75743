#pragma once

#include <QAction>

#include <functional>

class QAbstractButton;

namespace kartelo {

class TActionList;

// A command of an action list: the caption, shortcut and enabled state that its menu items
// and buttons show, a handler that runs it and a handler that tells whether it is available.
//
// Enabled state, brought up to date by Update():
// - with an OnUpdate handler, whatever that handler sets;
// - else enabled when the action can run: it has an OnExecute handler or a behaviour of its
//   own (the standard actions);
// - else disabled, for good.
//
// Execute() updates the action first and runs it only when it is then enabled. Menu items,
// buttons bound with BindButton and the list's shortcuts all go through Execute(). An error
// raised while running ends the run and goes to the default error handler.
class TAction : public QAction
{
    Q_OBJECT

public:
    // Appends the new action to the list, which owns it.
    TAction(TActionList *list, const QString &name, const QString &caption);

    TActionList *ActionList() const { return list_; }

    // Groups the actions for the developer; shown nowhere.
    QString Category;
    // "short|long": the short part becomes the tool tip, the long part the status tip.
    QString Hint() const { return hint_; }
    void SetHint(const QString &hint);

    // Both get the action as their Sender.
    std::function<void(QObject *Sender)> OnExecute;
    std::function<void(QObject *Sender)> OnUpdate;

    void Update();
    // Returns true when the action was enabled and ran (also when it ended with an error).
    bool Execute() noexcept;

protected:
    // Whether the action has a behaviour of its own besides OnExecute.
    virtual bool HasOwnBehaviour() const { return false; }
    // Runs the action: OnExecute by default. May throw.
    virtual void Run();

private:
    TActionList *list_;
    QString hint_;
};

// Makes the button show the action's caption and enabled state, now and whenever they
// change, and run the action when clicked.
void BindButton(QAbstractButton *button, TAction *action);

} // namespace kartelo
