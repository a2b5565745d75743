#pragma once

#include <QByteArrayView>
#include <QString>

namespace kartelo::cli {

// Writes the bytes to the file at the path, replacing a regular file there only once they
// are all written and on disk. Returns an empty text when done, else "path: reason"; a
// failed write leaves no file behind and anything at the path that is not a regular file
// (a folder, a pipe, a device) is left alone.
QString WriteOutputFile(const QString &path, QByteArrayView bytes);

} // namespace kartelo::cli
