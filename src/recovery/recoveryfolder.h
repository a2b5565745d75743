#pragma once

#include "errors.h"
#include "recoveryinfo.h"

#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace kartelo {

class TCardManager;
class TRecoveryLock;

// A recovery folder that is there but not the user's alone: none of its copies is read, and
// none written.
class ERefusedFolder : public EKarteloError
{
public:
    using EKarteloError::EKarteloError;
};

// The folder that keeps the recovery copies of sets with unsaved changes, one copy per set an
// editor holds: ID.kar, the set as the card set writer writes it; ID.json, its side file
// (TRecoveryInfo); ID.lock, locked by the editor that owns the copy while it runs
// (TRecoveryLock). Ids sort in the order the copies were begun.
//
// The folder is the user's alone: made 0700, its files 0600 whatever the umask. A folder that
// is there already and is a symbolic link, another user's, or open to others (any group or
// other bit) is refused: nothing in it is read or written, and standard error says so once,
// in one line naming it and why. Nothing in it is followed: a link at a copy, a side file or
// a lock is never opened through, and a write replaces the link itself. What a side file says
// is a claim: a copy is whole only when its size is the one its side file gives, and no more
// of it than that is read.
class TRecoveryFolder
{
public:
    // How long, and how many, dropped copies are kept.
    static constexpr int kKeepDays = 14;
    static constexpr int kKeepCount = 20;

    explicit TRecoveryFolder(QString path) : path_(std::move(path)) {}
    // $XDG_STATE_HOME/kartelo, or ~/.local/state/kartelo when that is unset or not absolute.
    static QString DefaultPath();

    const QString &Path() const { return path_; }
    QString CopyPath(const QString &id) const;
    QString InfoPath(const QString &id) const;
    QString LockPath(const QString &id) const;
    // A new id, unique to this process and this moment.
    static QString NewId();

    struct TEntry
    {
        enum class TStatus {
            Crashed,    // its editor ended abnormally: a crash, a kill, a power cut
            Dropped,    // its editor closed it, or replaced it, unsaved
            Kept,       // offered back after an abnormal end and kept for later
            Unreadable, // its side file is missing or damaged, or the copy is cut short or missing
            Held,       // another editor holds its lock (or the lock is a link no one can take)
        };
        QString Id;
        TStatus Status = TStatus::Unreadable;
        TRecoveryInfo Info;
        // When the copy was written (the side file's time, or the files' own).
        QDateTime Time;
    };
    // The copies kept, newest first, found from the side files alone: no copy is read, however
    // large or damaged. The copies this editor holds are left out; those another running
    // editor holds are listed as Held.
    QList<TEntry> List() const;
    std::optional<TEntry> Find(const QString &id) const;
    // Whether List() would give any copy.
    bool HoldsAny() const;
    // Reads the copy ID into the set: through no link, and only when the copy's size is the
    // one its side file gives now. Throws EKarteloError, saying why, when it cannot, and the
    // card reader's errors for a copy that does not read.
    void LoadCopy(const QString &id, TCardManager &set) const;

    // Removes dropped, kept and unreadable copies older than kKeepDays, and beyond the
    // kKeepCount newest of them. Copies whose editor ended abnormally stay until offered.
    // What writes cut off by a kill left (unfinished files, the side file and lock of a first
    // copy never put in place) goes once it is a day old.
    void Prune(const QDateTime &now) const;
    // Removes the copy's files; false when a running editor holds it (it stays).
    bool Remove(const QString &id) const;
    // Removes the files of a copy this editor owns, the lock last.
    void RemoveOwned(const QString &id, TRecoveryLock &lock) const;
    // The lock that makes the copy ID this editor's (the folder is made when missing); none
    // when another holds it or it cannot be made.
    std::unique_ptr<TRecoveryLock> TakeLock(const QString &id) const;
    // Rewrites the side file alone, the same safe way.
    void WriteInfo(const QString &id, const TRecoveryInfo &info) const;

    // Writes the set as the copy ID: to a new file beside it, complete and synced; then the
    // side file gives its size as the next one, the copy is renamed into place, and the side
    // file is written again with that size alone. A kill at any point leaves a copy of a size
    // its side file gives, or (the first time) no copy, never a copy without its side file.
    // Fills in the copy's size and counts. Throws ERefusedFolder, or the card library's errors
    // (EWriteError and the like), when a write fails.
    void Write(const QString &id, const TCardManager &set, TRecoveryInfo &info) const;

    // Makes the folder, for the user alone, when missing. Throws ERefusedFolder when the one
    // there is refused, EKarteloError when none can be made.
    void Make() const;

private:
    // Whether the folder is there and the user's alone (said once on standard error when not).
    bool Usable() const;
    QSet<QString> Ids() const;

    QString path_;
};

} // namespace kartelo
