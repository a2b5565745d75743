#pragma once

// Dragging files onto a window from a file manager, as the window system delivers it.

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <memory>

namespace testutil {

// What a file manager puts on a drag of files: their addresses, and their paths as text.
inline QMimeData *FileDrag(const QStringList &paths)
{
    auto *data = new QMimeData;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    data->setUrls(urls);
    data->setText(paths.join(u'\n'));
    return data;
}

struct DropResult
{
    bool accepted = false;                    // the drop cursor showed and the drop was taken
    Qt::DropAction action = Qt::IgnoreAction; // what the source is told was done
};

// Drags the data over `control` (at `at` in its coordinates, its centre by default) and drops it
// there, as Qt's window does with the window system's drag: the drag enters the control under
// the point that takes drops, or the nearest of its parents that does (Qt passes a refused
// drag on to the parents), moves once, and drops on whichever took it. Events a drop posts are
// not run yet. Shift held makes the source propose a move.
inline DropResult DropOn(QWidget *control, QMimeData *data,
                         Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction,
                         Qt::KeyboardModifiers modifiers = {}, QPoint at = QPoint(-1, -1))
{
    std::unique_ptr<QMimeData> owned(data);
    QWidget *window = control->window();
    const QPoint inWindow = control->mapTo(window, at == QPoint(-1, -1) ? control->rect().center() : at);
    QWidget *target = window->childAt(inWindow);
    if (!target)
        target = window;
    while (!target->isWindow() && !target->acceptDrops())
        target = target->parentWidget();
    if (!target->acceptDrops())
        return {};
    const QPointF point = target->mapFrom(window, inWindow);
    QDragEnterEvent enter(point.toPoint(), actions, data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return {};
    QDragMoveEvent move(point.toPoint(), actions, data, Qt::LeftButton, modifiers);
    move.setAccepted(true);
    move.setDropAction(enter.dropAction());
    QApplication::sendEvent(target, &move);
    if (!move.isAccepted())
        return {};
    QDropEvent drop(point, actions, data, Qt::LeftButton, modifiers);
    drop.setDropAction(move.dropAction());
    QApplication::sendEvent(target, &drop);
    return {drop.isAccepted(), drop.dropAction()};
}

} // namespace testutil
