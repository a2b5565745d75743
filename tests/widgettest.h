#pragma once

// Finding a window's controls by name, answering the windows a test's next step opens, and a
// window for one control.

#include <QApplication>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>
#include <initializer_list>

namespace testutil {

using namespace Qt::Literals::StringLiterals;

// The child of that name and type: a control, menu or action of a window found as a test finds
// it, by the name the window gives it. A missing one ends the test program: the window is not
// what the tests were written for.
template <typename T>
T *Child(const QObject *parent, const QString &name)
{
    T *child = parent->findChild<T *>(name);
    if (!child)
        qFatal("no %s named %s", T::staticMetaObject.className(), qPrintable(name));
    return child;
}

// Runs `answer` on the first visible widget of type T that `find` gives, as soon as one
// shows. It polls from whatever event loop runs, so `answer` may itself open further modal
// windows and answer them the same way. Fails the running test when none shows within ten
// seconds.
template <typename T, typename Find, typename F>
void WhenShown(Find find, F answer)
{
    auto *timer = new QTimer;
    timer->setInterval(2);
    QObject::connect(timer, &QTimer::timeout, [timer, find, answer, deadline = QDeadlineTimer(10000)]() mutable {
        auto *widget = qobject_cast<T *>(find());
        if (widget && widget->isVisible()) {
            timer->stop();
            timer->deleteLater();
            answer(widget);
        } else if (deadline.hasExpired()) {
            timer->stop();
            timer->deleteLater();
            QFAIL(qPrintable(u"no %1 was shown"_s.arg(QString::fromLatin1(T::staticMetaObject.className()))));
        }
    });
    timer->start();
}

// Runs `answer` on the modal widget of type T that the next step opens.
template <typename T = QWidget, typename F>
void WhenModal(F answer)
{
    WhenShown<T>([] { return QApplication::activeModalWidget(); }, answer);
}

// The visible message box that has no owner window, or nullptr.
inline QMessageBox *OwnerlessBox()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(top); box && box->isVisible() && !box->parentWidget())
            return box;
    return nullptr;
}

// Runs `answer` on the ownerless box as soon as one shows.
template <typename F>
void WhenOwnerlessBox(F answer)
{
    WhenShown<QMessageBox>(OwnerlessBox, answer);
}

// Opens the control's pop-up menu as a right click at `at` on `receiver` (the control, or the
// viewport of a scrolling one) does, and returns it, shown.
inline QMenu *OpenContextMenu(QWidget *receiver, QPoint at = {5, 5})
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, receiver->mapToGlobal(at));
    QApplication::sendEvent(receiver, &event);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (!menu)
        qWarning("no pop-up menu shown");
    return menu;
}

// The items of a menu that undo or redo: the actions named "edit-undo" and "edit-redo" of a
// control's own menu, and those given.
inline QList<QAction *> UndoItems(QMenu *menu, std::initializer_list<QAction *> given = {})
{
    QList<QAction *> found;
    for (QAction *item : menu->actions())
        if (item->objectName() == u"edit-undo"_s || item->objectName() == u"edit-redo"_s
            || std::find(given.begin(), given.end(), item) != given.end())
            found << item;
    return found;
}

// Puts the control above a plain field that can take the focus from it, shows the window and
// waits until it is active. Returns the field.
inline QLineEdit *ShowAboveField(QWidget &window, QWidget *control)
{
    auto *layout = new QVBoxLayout(&window);
    auto *other = new QLineEdit(&window);
    layout->addWidget(control);
    layout->addWidget(other);
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        qWarning("window not active");
    return other;
}

} // namespace testutil
