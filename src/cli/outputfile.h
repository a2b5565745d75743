#pragma once

#include <QByteArrayView>
#include <QString>

namespace kartelo::cli {

// Writes a whole output file (a picture, a deck sheet, a PDF): the bytes go unbuffered into a
// temporary file beside the target, which replaces the target only once every byte is written
// and on disk, so a failed write leaves no part of a file behind and any old file as it was.
// A target that exists and is not a regular file (after following symbolic links) is refused.
// Returns false after printing "PATH: reason" on standard error.
bool WriteOutputFile(const QString &path, QByteArrayView bytes);

} // namespace kartelo::cli
