#pragma once

#include <functional>

class QObject;

namespace kartelo {

// Makes SIGTERM and SIGHUP end the program the way its window ends it instead of killing it
// outright: the handler only writes the signal's number into a pipe of its own, and `end` runs
// on the event loop of the context's thread when the pipe has something to read.
void EndOnSignals(QObject *context, std::function<void()> end);

} // namespace kartelo
