/*
 * Carries a signal out of its handler into the Qt event loop: the handler writes a byte to one end
 * of a socket pair, and a notifier on the other end runs the callback.
 */
#include "endsignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kartelo {

namespace {

int signalPipe[2] = {-1, -1};

// Only what is safe in a signal handler: one write, errno kept.
extern "C" void OnEndSignal(int number)
{
    const int saved = errno;
    const char byte = char(number);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
    errno = saved;
}

} // namespace

void EndOnSignals(QObject *context, std::function<void()> end)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [end = std::move(end)] {
        char bytes[16];
        // Emptied first, so signals that piled up call the callback once; the non-blocking read
        // ends the loop.
        while (::read(signalPipe[1], bytes, sizeof bytes) > 0) {
        }
        end();
    });
    // Installed last, when the pair the handler writes to exists.
    struct sigaction action = {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : {SIGTERM, SIGHUP})
        ::sigaction(number, &action, nullptr);
}

} // namespace kartelo
