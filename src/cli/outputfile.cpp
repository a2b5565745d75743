#include "outputfile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace kartelo::cli {

QString WriteOutputFile(const QString &path, QByteArrayView bytes)
{
    const QFileInfo target(path);
    if (target.exists() && !target.isFile())
        return QStringLiteral(u"%1: not a regular file").arg(QDir::toNativeSeparators(path));
    // Unbuffered, each write reaches the system at once and its error is seen here: the save
    // file's own buffer would be flushed by commit(), which loses the error of that flush.
    // A short write (a file size limit reached, a disk filled up) is followed by another of
    // the rest, whose failure names the reason.
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    for (qsizetype done = 0; written && done < bytes.size();) {
        const qint64 count = file.write(bytes.data() + done, bytes.size() - done);
        written = count > 0;
        done += count;
    }
    if (written && file.error() == QFileDevice::NoError && file.commit())
        return QString();
    const QString reason = file.errorString();
    file.cancelWriting();
    return QStringLiteral(u"%1: %2").arg(QDir::toNativeSeparators(path), reason);
}

} // namespace kartelo::cli
