#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>

class QIODevice;
class QImage;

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

// Writes the image as a PNG file the same way; an image the PNG writer refuses is reported as
// "path: reason" too, with no file written.
QString WritePngFile(const QString &path, const QImage &image);

} // namespace kartelo::cli
