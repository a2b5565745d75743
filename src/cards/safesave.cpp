#include "safesave.h"

#include "errors.h"
#include "stream.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>
#include <unistd.h>

namespace kartelo {

namespace {

// Gives the new file that will replace the one at the path that file's owner, group and
// mode, as far as the user may: root saving over another user's file leaves it theirs.
void KeepOwnerAndMode(const QString &path, int handle)
{
    struct stat old;
    if (handle < 0 || ::stat(QFile::encodeName(path).constData(), &old) != 0)
        return;
    // Either may be refused (another user's file); the file is then written as the user's.
    // The mode is set after the owner, since a change of owner clears set-user-ID bits.
    const bool kept = ::fchown(handle, old.st_uid, old.st_gid) == 0 || ::fchown(handle, uid_t(-1), old.st_gid) == 0;
    Q_UNUSED(kept);
    (void)::fchmod(handle, old.st_mode & 07777);
}

} // namespace

bool SaveFileSafely(const QString &path, const std::function<void(TStream &stream)> &write)
{
    const QFileInfo target(path);
    QSaveFile file(path);
    if ((target.exists() && !target.isFile()) || !file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (target.exists())
        KeepOwnerAndMode(path, file.handle());
    try {
        TDeviceStream stream(file);
        write(stream);
        stream.Flush();
    } catch (...) {
        file.cancelWriting();
        throw;
    }
    if (file.error() != QFileDevice::NoError || !file.commit()) {
        file.cancelWriting();
        throw EWriteError();
    }
    return true;
}

} // namespace kartelo
