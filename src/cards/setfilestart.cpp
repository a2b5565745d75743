#include "setfilestart.h"

#include "filename.h"

#include <QFile>

namespace kartelo {

namespace {

// The highest tag each level of the file knows; the reader skips any higher byte as one tag.
constexpr quint8 kLastSetTag = 3;
constexpr quint8 kLastKindTag = 2;

// Where the next record of a level starts at or after `at`: past at most kSkippedTagsAtMost
// bytes above the level's last tag. -1 when the bytes end first or more bytes are skipped.
qsizetype NextRecord(QByteArrayView head, qsizetype at, quint8 lastTag)
{
    for (int skipped = 0; at < head.size() && skipped <= kSkippedTagsAtMost; ++at, ++skipped)
        if (quint8(head[at]) <= lastTag)
            return at;
    return -1;
}

// Whether the text record whose byte count starts at `at` fits in a file of `size` bytes.
bool TextFits(QByteArrayView head, qsizetype at, qint64 size)
{
    if (at + 4 > head.size())
        return false;
    qint32 count = 0;
    for (int i = 3; i >= 0; --i)
        count = qint32(quint32(count) << 8 | quint8(head[at + i]));
    return count >= 0 && count <= size - (at + 4);
}

} // namespace

bool StartsAsCardSetFile(QByteArrayView head, qint64 size)
{
    if (size == 0)
        return true;
    if (size == 1)
        return head == QByteArrayView("\0", 1);
    const qsizetype record = NextRecord(head, 0, kLastSetTag);
    if (record < 0)
        return false;
    switch (head[record]) {
    case 2:
    case 3:
        return head.sliced(record + 1).startsWith(QByteArrayView("BM", 2));
    case 1: {
        const qsizetype name = NextRecord(head, record + 1, kLastKindTag);
        return name >= 0 && head[name] == 1 && TextFits(head, name + 1, size);
    }
    default: // the set ends before anything in it
        return false;
    }
}

bool StartsAsCardSetFile(const QString &path)
{
    QFile file;
    if (!OpenRegularFile(file, path))
        return false;
    const QByteArray head = file.read(kSetFileStartBytes);
    return StartsAsCardSetFile(head, file.size());
}

} // namespace kartelo
