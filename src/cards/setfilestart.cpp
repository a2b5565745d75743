#include "setfilestart.h"

#include "filename.h"

#include <QFile>

namespace kartelo {

bool StartsAsCardSetFile(QByteArrayView head, qint64 size)
{
    if (size == 0)
        return true;
    if (size == 1)
        return head == QByteArrayView("\0", 1);
    return head.startsWith(QByteArrayView("\x01\x01", 2)) || head.startsWith(QByteArrayView("\002BM", 3))
        || head.startsWith(QByteArrayView("\003BM", 3));
}

bool StartsAsCardSetFile(const QString &path)
{
    QFile file;
    if (!OpenRegularFile(file, path))
        return false;
    const QByteArray head = file.read(3);
    return StartsAsCardSetFile(head, file.size());
}

} // namespace kartelo
