#pragma once

#include "exitcode.h"

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

class QDir;
class QIODevice;
class QImage;

namespace kartelo {
class TBitmap;
} // namespace kartelo

namespace kartelo::cli {

// A file a verb could not write: "path: reason", and the exit status it ends the verb with:
// kExitCannotOpen when the file or folder could not be created at all, kExitFailed when
// writing it stopped on the way (a full disk, a file size limit).
struct WriteFailure
{
    QString Message;
    int Status = kExitFailed;
};
// Nothing when the file was written.
using WriteResult = std::optional<WriteFailure>;

// Writes the bytes to the file at the path, replacing a regular file there only once they
// are all written and on disk. A failed write leaves no file behind and anything at the path
// that is not a regular file (a folder, a pipe, a device) is left alone.
WriteResult WriteOutputFile(const QString &path, QByteArrayView bytes);

// The same for a file written piece by piece as it is made (a PDF, page after page), so that
// it need not be held whole in memory: `write` writes into the device and returns an empty
// text when done, else the reason it stopped.
WriteResult WriteOutputFile(const QString &path, const std::function<QString(QIODevice &device)> &write);

// Writes the image as a PNG file the same way; an image the PNG writer refuses is reported as
// "path: reason" too, with no file written.
WriteResult WritePngFile(const QString &path, const QImage &image);

// The output of a verb whose result is a stream of text (dump, diff): "-" is standard
// output, a pipe or a terminal (a character device) at the path is written as it is, and
// anything else is an output file as above.
WriteResult WriteStreamOutput(const QString &path, QByteArrayView bytes);

// Makes the folder a verb writes into, and the folders above it; the failure names the folder
// and the system's reason, with kExitCannotOpen.
WriteResult MakeOutputFolder(const QString &path);

// Writes the picture into the folder as NAME.bmp, the exact bytes the card set file stores,
// and returns the name a dump gives the file: relative to the folder of the output file, so
// that build finds it from there and both can move together, or its absolute path when the
// output goes to standard output (no output file), whose folder is not known. The folder is
// given by its absolute path. Throws WriteFailure.
QString WritePictureFile(const QDir &folder, const QString &name, const TBitmap &picture, const QString &output);

} // namespace kartelo::cli
