#pragma once

#include <QByteArrayView>
#include <QString>

namespace kartelo {

// Whether bytes begin the way a card set file begins. The file has no signature of its own, so
// this follows the reader over its first record:
//   nothing at all, or the single byte 0      an empty set without pictures (the zero-byte
//                                             file is what an empty set loads from as well)
//   otherwise, past at most kSkippedTagsAtMost bytes the set level does not know (the reader
//   skips each such byte as a tag), the first record must hold something:
//   02 or 03, then "BM"                       the card back or card mask picture's record
//   01, then past at most kSkippedTagsAtMost  a kind, and its name's record, whose byte count
//   bytes the kind level does not know, 01     fits in the file (the system writes every kind
//                                              with its name first)
// A set that ends (0) before any kind or picture, a kind that does not begin with its name, or
// more unknown bytes, is no start of a set. The reader takes any bytes; this only tells a
// likely card set file from a file of another kind (a photo, a text, a song, an archive all
// begin otherwise). `head` is the file's first kSetFileStartBytes bytes, or all of it when
// shorter; `size` the file's size.
inline constexpr int kSkippedTagsAtMost = 16;
inline constexpr qsizetype kSetFileStartBytes = 64;
bool StartsAsCardSetFile(QByteArrayView head, qint64 size);

// The same for the file at the path; false when it cannot be read.
bool StartsAsCardSetFile(const QString &path);

} // namespace kartelo
