#pragma once

#include <QString>

#include <memory>

namespace kartelo {

// Says that a running editor owns a recovery copy: an exclusive lock (flock) on a file beside
// it, held for as long as this object lives. The system lets go of the lock when the process
// ends in any way (a crash, a kill, a power cut), so a copy whose lock can be taken belongs
// to no running editor.
class TRecoveryLock
{
public:
    ~TRecoveryLock();
    TRecoveryLock(const TRecoveryLock &) = delete;
    TRecoveryLock &operator=(const TRecoveryLock &) = delete;

    // The lock on the file at the path, created (for the user alone) when missing; none when
    // another open file (of this process or another) holds it, or the path is anything but a
    // regular file of the user's: a symbolic link is never followed.
    static std::unique_ptr<TRecoveryLock> Take(const QString &path);
    // Whether another open file holds the lock on the regular file at the path (a missing
    // file, or a link, is held by none).
    static bool IsHeld(const QString &path);

    enum class THolder {
        None,      // missing, or free to take
        This,      // held by a lock of this process
        Elsewhere, // held by another process, or no lock can ever be taken on it (a link)
    };
    static THolder HolderOf(const QString &path);

    // Lets go of the lock and removes its file.
    void Remove();

private:
    TRecoveryLock(QString path, int fd);
    void Close();

    QString path_;
    int fd_ = -1;
};

} // namespace kartelo
