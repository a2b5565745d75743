#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>

class QFile;
class QUrl;

namespace kartelo {

// File names on Linux are bytes, most often UTF-8 but not always (Shift-JIS names from archives
// made on Windows, Latin-1 names from old disks). A name is held as a QString in which every
// byte that is not part of UTF-8 stands as the lone low surrogate U+DC00 + byte, so that the
// name converts back to the very same bytes; a UTF-8 name reads as it always does.
//
// Qt's own file functions encode a QString as UTF-8 and would turn such a byte into U+FFFD,
// which names another file: a name that holds one is reached only through the functions below.
QString FileNameFromBytes(QByteArrayView bytes);
QByteArray FileNameToBytes(const QString &name);
// Whether the name holds a byte that is not UTF-8 (Qt's file functions cannot reach it).
bool HasForeignBytes(const QString &name);

// The local file of a file: URL (a drop), its name taken as the bytes the URL encodes; an
// empty text for any other URL.
QString FileNameFromUrl(const QUrl &url);

// The file a file dialog chose. Qt's dialogs list a folder's names decoded as UTF-8, a byte of
// any other name turned into U+FFFD; each step of the name holding one is taken back as the one
// name of its folder that reads so (a name that is not there, to be made, stays as given).
QString FileNameFromDialog(const QString &chosen);

// The name as it may be shown in a message: every byte that is not UTF-8 and every control
// character written \xNN (so that no name can move the cursor or clear a terminal).
QString ShownFileName(const QString &name);
// The last step of the name (the file without its folder), shown the same way.
QString ShownBaseName(const QString &name);
// The same for any other text a message quotes (a cell, a key, a file name's extension).
QString ShownText(const QString &text);
// A whole message (of one or more lines) as it may be written to a terminal: the same, but its
// line feeds and tabs kept.
QString SafeForTerminal(const QString &text);

// The absolute name of a file named relative to the working folder (kept as it is when already
// absolute), with "." and ".." steps resolved as text.
QString AbsoluteFileName(const QString &name);

// The folder of the file, by its absolute name.
QString FolderOf(const QString &name);

// Opens the regular file of that name for reading (`mode` adds flags such as Unbuffered);
// false, with nothing open, when it cannot be opened or is not a regular file (a device or a
// pipe could feed a reader forever; a folder holds no file's bytes).
bool OpenRegularFile(QFile &file, const QString &name, QIODevice::OpenMode mode = QIODevice::ReadOnly);

// The status of whatever is at the name, not following a final symbolic link: whether there
// is anything, and whether it is (or a link names) a regular file.
bool FileExists(const QString &name);
bool IsRegularFile(const QString &name);

// Makes the folder and the folders above it that are missing; true when it is there.
bool MakeFolders(const QString &name);

} // namespace kartelo
