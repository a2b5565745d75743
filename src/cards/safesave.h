#pragma once

#include <QString>

#include <functional>

namespace kartelo {

class TStream;

// Writes the file at the path through `write` so that the file there survives any failure:
// the bytes go to a temporary file beside it, which replaces it only once complete and synced
// and then has the old file's owner and mode where the user may set them. A symbolic link at
// the path stays a link; the file it names is replaced.
//
// Returns false, having written nothing, when no temporary file can be made beside the
// target (a folder that takes no new file: written in place, a write failing part way would
// leave neither the old contents nor the new) or the path names anything but a regular file
// (a folder, a pipe, a device), which is never replaced. An error thrown by `write`, or
// EWriteError for a write the file refused, propagates, with the temporary file gone and the
// old file as it was.
bool SaveFileSafely(const QString &path, const std::function<void(TStream &stream)> &write);

} // namespace kartelo
