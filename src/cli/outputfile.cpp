#include "outputfile.h"

#include "console.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace kartelo::cli {

bool WriteOutputFile(const QString &path, QByteArrayView bytes)
{
    auto failed = [&path](const QString &reason) {
        PrintError(QStringLiteral(u"%1: %2").arg(QDir::toNativeSeparators(path), reason));
        return false;
    };
    const QFileInfo target(path);
    if (target.exists() && !target.isFile())
        return failed(QStringLiteral(u"not a regular file; it is left as it is"));
    QSaveFile file(path);
    // Unbuffered: a failing write reports at once instead of in a flush whose error is lost.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failed(file.errorString());
    for (qsizetype done = 0; done < bytes.size();) {
        const qint64 written = file.write(bytes.data() + done, bytes.size() - done);
        if (written <= 0)
            return failed(file.errorString());
        done += written;
    }
    if (!file.commit())
        return failed(file.errorString());
    return true;
}

} // namespace kartelo::cli
