#pragma once

#include <QByteArrayView>
#include <QString>

namespace kartelo {

// Whether bytes begin the way every card set file the system writes begins. The file has no
// signature of its own, but its writer always starts it in one of these ways:
//   nothing at all, or the single byte 0      an empty set without pictures (the zero-byte
//                                             file is what an empty set loads from as well)
//   02 "BM"                                   the card back picture's record
//   03 "BM"                                   the card mask picture's record, without a back
//   01 01                                     the first kind and its name's record
// The reader takes any bytes; this only tells a likely card set file from a file of another
// kind (a photo, a text, a song all begin otherwise). `head` is the file's first three bytes,
// or all of it when shorter; `size` the file's size.
bool StartsAsCardSetFile(QByteArrayView head, qint64 size);

// The same for the file at the path; false when it cannot be read.
bool StartsAsCardSetFile(const QString &path);

} // namespace kartelo
