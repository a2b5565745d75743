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
    QSaveFile file(path);
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
        && file.write(bytes.data(), bytes.size()) == bytes.size() && file.error() == QFileDevice::NoError
        && file.commit();
    if (written)
        return QString();
    const QString reason = file.errorString();
    file.cancelWriting();
    return QStringLiteral(u"%1: %2").arg(QDir::toNativeSeparators(path), reason);
}

} // namespace kartelo::cli
