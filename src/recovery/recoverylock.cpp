#include "recoverylock.h"

#include "filename.h"

#include <cerrno>
#include <mutex>
#include <set>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kartelo {

namespace {

// The files this process holds locks on, by device and inode: a lock of this process is its
// own copy, or one it is asking about, never another editor's.
using TFileKey = std::pair<dev_t, ino_t>;
std::mutex heldMutex;
std::set<TFileKey> held;

TFileKey KeyOf(int fd)
{
    struct stat status;
    if (::fstat(fd, &status) != 0)
        return {};
    return {status.st_dev, status.st_ino};
}

// The regular file at the path, never through a link; -1 with errno set otherwise.
int OpenRegular(const QString &path, int flags, mode_t mode = 0)
{
    const int fd =
        ::open(FileNameToBytes(path).constData(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, mode);
    if (fd < 0)
        return -1;
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) {
        ::close(fd);
        errno = EPERM;
        return -1;
    }
    return fd;
}

int TryLock(int fd, int operation)
{
    int locked;
    do
        locked = ::flock(fd, operation | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    return locked;
}

} // namespace

TRecoveryLock::TRecoveryLock(QString path, int fd) : path_(std::move(path)), fd_(fd)
{
    const std::lock_guard guard(heldMutex);
    held.insert(KeyOf(fd_));
}

TRecoveryLock::~TRecoveryLock() { Close(); }

void TRecoveryLock::Close()
{
    if (fd_ < 0)
        return;
    {
        const std::lock_guard guard(heldMutex);
        held.erase(KeyOf(fd_));
    }
    ::close(fd_);
    fd_ = -1;
}

std::unique_ptr<TRecoveryLock> TRecoveryLock::Take(const QString &path)
{
    const int fd = OpenRegular(path, O_RDWR | O_CREAT, 0600);
    if (fd < 0)
        return nullptr;
    if (TryLock(fd, LOCK_EX) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<TRecoveryLock>(new TRecoveryLock(path, fd));
}

bool TRecoveryLock::IsHeld(const QString &path)
{
    const int fd = OpenRegular(path, O_RDONLY);
    if (fd < 0)
        return false;
    const bool isHeld = TryLock(fd, LOCK_SH) != 0 && errno == EWOULDBLOCK;
    ::close(fd); // closing lets go of the shared lock taken for the test
    return isHeld;
}

TRecoveryLock::THolder TRecoveryLock::HolderOf(const QString &path)
{
    const int fd = OpenRegular(path, O_RDONLY);
    if (fd < 0)
        return errno == ENOENT ? THolder::None : THolder::Elsewhere;
    THolder holder = THolder::None;
    {
        const std::lock_guard guard(heldMutex);
        if (held.count(KeyOf(fd)) > 0)
            holder = THolder::This;
    }
    if (holder == THolder::None && TryLock(fd, LOCK_SH) != 0)
        holder = errno == EWOULDBLOCK ? THolder::Elsewhere : THolder::None;
    ::close(fd);
    return holder;
}

// The file goes first, while the lock is still held, so that no one takes a lock on a file
// that is about to vanish.
void TRecoveryLock::Remove()
{
    if (fd_ < 0)
        return;
    ::unlink(FileNameToBytes(path_).constData());
    Close();
}

} // namespace kartelo
