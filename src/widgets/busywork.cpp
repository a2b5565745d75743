/*
 * Runs work on a second thread while a local event loop keeps the calling thread responsive. The
 * thread's end quits the loop, and an exception crosses back through an exception_ptr. A close
 * request for the window is held by an event filter until the work is over.
 */
#include "busywork.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include <exception>
#include <memory>

namespace kartelo {

namespace {

// A count rather than a flag, as a timer run by the local loop may start another work; changed on
// the calling thread only.
int running = 0;

// Holds back the closing of a window while it is installed, and closes the window when it is
// removed if a close was asked for meanwhile.
class CloseDeferral : public QObject
{
public:
    explicit CloseDeferral(QWidget *window) : window_(window)
    {
        if (window_)
            window_->installEventFilter(this);
    }
    ~CloseDeferral() override
    {
        if (!window_)
            return;
        window_->removeEventFilter(this);
        // Queued, so the close runs from the event loop and not inside this destructor.
        if (asked_)
            QMetaObject::invokeMethod(window_.data(), &QWidget::close, Qt::QueuedConnection);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == window_ && event->type() == QEvent::Close) {
            asked_ = true;
            event->ignore();
            return true;
        }
        return false;
    }

private:
    QPointer<QWidget> window_;
    bool asked_ = false;
};

} // namespace

bool BusyWorkRunning() { return running > 0; }

void RunBusyWork(QWidget *window, const std::function<void()> &work)
{
    std::exception_ptr error;
    QEventLoop loop;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
    }));
    // The loop lives in the calling thread, so quit arrives as a queued event and is not lost if
    // the work ends before exec() starts.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    {
        const CloseDeferral deferral(window ? window->window() : nullptr);
        ++running;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        thread->start();
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        thread->wait();
        QApplication::restoreOverrideCursor();
        --running;
    }
    // Rethrown after the block, when the cursor, the count and the close filter have been undone.
    if (error)
        std::rethrow_exception(error);
}

} // namespace kartelo
