#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>

class QIODevice;

namespace kartelo::cli {

// Writes the bytes to the file at the path, replacing a regular file there only once they
// are all written and on disk. Returns an empty text when done, else "path: reason"; a
// failed write leaves no file behind and anything at the path that is not a regular file
// (a folder, a pipe, a device) is left alone.
QString WriteOutputFile(const QString &path, QByteArrayView bytes);

// The same for a file written piece by piece as it is made (a PDF, page after page), so that
// it need not be held whole in memory: `write` writes into the device and returns an empty
// text when done, else the reason it stopped.
QString WriteOutputFile(const QString &path, const std::function<QString(QIODevice &device)> &write);

} // namespace kartelo::cli
