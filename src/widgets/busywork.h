#pragma once

#include <functional>
#include <optional>
#include <utility>

class QWidget;

namespace kartelo {

// Runs `work` on a thread of its own under the busy cursor, while the window's thread goes on
// painting and running its timers; keys and clicks wait until the work is done. Returns when the
// work has ended, rethrowing what it threw. A close of `window`'s top-level window asked for
// meanwhile is done once the work has ended, so no window goes away while its work runs.
// The work must touch nothing the window's thread uses.
void RunBusyWork(QWidget *window, const std::function<void()> &work);

// The same for work with a result.
template <typename F>
auto RunBusy(QWidget *window, F work) -> decltype(work())
{
    std::optional<decltype(work())> result;
    RunBusyWork(window, [&] { result.emplace(work()); });
    return std::move(*result);
}

// Whether some busy work is running now.
bool BusyWorkRunning();

} // namespace kartelo
