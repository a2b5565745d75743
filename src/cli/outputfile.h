#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>

class QDir;
class QIODevice;
class QImage;

namespace kartelo {
class TBitmap;
} // namespace kartelo

namespace kartelo::cli {

// A file a verb could not write: WriteOutputFile's "path: reason".
struct WriteFailure
{
    QString message;
};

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

// Writes the picture into the folder as NAME.bmp, the exact bytes the card set file stores,
// and returns the name a dump gives the file: relative to the folder of the output file, so
// that build finds it from there and both can move together, or its absolute path when the
// output goes to standard output (no output file), whose folder is not known. The folder is
// given by its absolute path. Throws WriteFailure.
QString WritePictureFile(const QDir &folder, const QString &name, const TBitmap &picture, const QString &output);

} // namespace kartelo::cli
