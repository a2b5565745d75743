#include "recoverylock.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kartelo {

TRecoveryLock::~TRecoveryLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::unique_ptr<TRecoveryLock> TRecoveryLock::Take(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return nullptr;
    int locked;
    do
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<TRecoveryLock>(new TRecoveryLock(path, fd));
}

bool TRecoveryLock::IsHeld(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    int locked;
    do
        locked = ::flock(fd, LOCK_SH | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    const bool held = locked != 0 && errno == EWOULDBLOCK;
    ::close(fd); // closing lets go of the shared lock taken for the test
    return held;
}

// The file goes first, while the lock is still held, so that no one takes a lock on a file
// that is about to vanish.
void TRecoveryLock::Remove()
{
    if (fd_ < 0)
        return;
    QFile::remove(path_);
    ::close(fd_);
    fd_ = -1;
}

} // namespace kartelo
