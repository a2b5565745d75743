/*
 * Decides through event filters whether a control takes a dragged file. A drag that enters is
 * judged in full and the answer kept in taken_, which later moves reuse; a drop is judged afresh
 * and, if taken, answered before a zero timer runs the handler. The conditions are tested again in
 * the timer, since they may have changed by then. A second filter turns file drags away from a
 * control with drops of its own.
 */
#include "filedrop.h"

#include "filename.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace kartelo {

namespace {

// Whether a modal window other than the control's own keeps the control from taking input.
bool BlockedByModal(QWidget *control)
{
    QWidget *modal = QApplication::activeModalWidget();
    return modal && modal != control->window();
}

// Refuses file drags and lets everything else through to the control.
class TFileDragPass : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Refusing the entry is enough, as Qt sends moves and the drop to a widget that accepted
        // it.
        if (event->type() != QEvent::DragEnter)
            return false;
        auto *drag = static_cast<QDragEnterEvent *>(event);
        if (!drag->mimeData()->hasUrls())
            return false;
        drag->ignore();
        return true;
    }
};

} // namespace

TFileDrop::TFileDrop(QWidget *control, std::function<bool(const QString &path)> accepts,
                     std::function<void(const QString &path)> onDrop)
    : QObject(control), control_(control), accepts_(std::move(accepts)), onDrop_(std::move(onDrop))
{
    control->setAcceptDrops(true);
    control->installEventFilter(this);
}

QString TFileDrop::DraggedFile(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return QString();
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return QString();
    const QString path = FileNameFromUrl(urls.first());
    return IsRegularFile(path) ? path : QString();
}

bool TFileDrop::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != control_)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        break;
    case QEvent::DragLeave:
        taken_ = false;
        return false;
    default:
        return false;
    }

    auto *drag = static_cast<QDropEvent *>(event);
    bool take = false;
    QString path;
    if (event->type() == QEvent::DragMove) {
        // The file stays the same while the drag goes on; only the control's state can change.
        take = taken_ && !BlockedByModal(control_);
    } else {
        path = DraggedFile(drag->mimeData());
        // accepts_ comes last, so it is asked only about a nonempty path, with a copy possible and
        // no modal window in the way.
        take = !path.isEmpty() && (drag->possibleActions() & Qt::CopyAction) && !BlockedByModal(control_)
            && accepts_(path);
    }
    if (event->type() == QEvent::DragEnter)
        taken_ = take;
    if (!take) {
        // Ignoring lets Qt offer an entering drag to the parent, while true keeps the control's
        // own handler from accepting it.
        drag->ignore();
        return true;
    }
    drag->setDropAction(Qt::CopyAction);
    drag->accept();
    if (event->type() == QEvent::Drop) {
        taken_ = false;
        // With this as context, the call is dropped if the filter is destroyed along with its
        // control first.
        QTimer::singleShot(0, this, [this, path] {
            if (!BlockedByModal(control_) && accepts_(path))
                onDrop_(path);
        });
    }
    return true;
}

void PassFileDragsOn(QWidget *control) { control->installEventFilter(new TFileDragPass(control)); }

} // namespace kartelo
