#include "safesave.h"

#include "errors.h"
#include "filename.h"
#include "savefile.h"
#include "stream.h"

#include <sys/stat.h>
#include <unistd.h>

namespace kartelo {

namespace {

// Gives the new file that will replace the one at the path that file's owner, group and
// mode, as far as the user may: root saving over another user's file leaves it theirs.
void KeepOwnerAndMode(const QString &path, int handle)
{
    struct stat old;
    if (handle < 0 || ::stat(FileNameToBytes(path).constData(), &old) != 0)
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
    const bool exists = FileExists(path);
    TSaveFile file(path);
    if ((exists && !IsRegularFile(path)) || !file.Open())
        return false;
    if (exists)
        KeepOwnerAndMode(path, file.Handle());
    try {
        TDeviceStream stream(file.Device());
        write(stream);
        stream.Flush();
    } catch (...) {
        file.Cancel();
        throw;
    }
    if (file.Device().error() != QFileDevice::NoError || !file.Commit()) {
        file.Cancel();
        throw EWriteError();
    }
    return true;
}

} // namespace kartelo
