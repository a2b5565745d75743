#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QMenu;
class QWidget;

namespace kartelo {

class TAction;

// The commands of one window, in order, kept up to date and reachable by their shortcuts.
//
// Updates (TAction::Update of every action concerned) happen
// - at idle: each time the program's event loop has handled what was pending and is about
//   to wait for more (QAbstractEventDispatcher::aboutToBlock), every action, except while a
//   modal dialog or box is open;
// - when a menu bound with BindMenu is about to show, each action of that menu;
// - just before an action runs (TAction::Execute).
//
// Shortcuts: while the focus is anywhere in the window, a key that is a shortcut of one of
// the actions (its first or any further one) is taken before the focused control sees it, also a key the control would
// claim for itself (Ctrl+A in a text field): the action is executed when it is available,
// and the key is swallowed either way. Keys reaching other windows (a menu, a dialog) are
// left alone.
class TActionList : public QObject
{
    Q_OBJECT

public:
    // The list belongs to the window whose shortcuts it handles.
    explicit TActionList(QWidget *window);
    ~TActionList() override;

    // The actions in order of construction; an action destroyed before the list reads as
    // nullptr.
    int Count() const { return int(actions_.size()); }
    TAction *Items(int index) const { return actions_.at(index); }
    // Called by the TAction constructor.
    void Add(TAction *action);

    // Updates every action.
    void UpdateActions();
    // Updates the menu's actions each time before it shows.
    void BindMenu(QMenu *menu);

    // The action one of whose shortcuts the key is, or nullptr.
    TAction *FindShortcut(int key, Qt::KeyboardModifiers modifiers) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Idle();

    QWidget *window_;
    QList<QPointer<TAction>> actions_;
    bool updating_ = false;
};

} // namespace kartelo
