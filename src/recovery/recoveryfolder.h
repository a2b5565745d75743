#pragma once

#include "recoveryinfo.h"

#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace kartelo {

class TCardManager;
class TRecoveryLock;

// The folder that keeps the recovery copies of sets with unsaved changes, one copy per set an
// editor holds: ID.kar, the set as the card set writer writes it; ID.json, its side file
// (TRecoveryInfo); ID.lock, locked by the editor that owns the copy while it runs
// (TRecoveryLock). Ids sort in the order the copies were begun.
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
        };
        QString Id;
        TStatus Status = TStatus::Unreadable;
        TRecoveryInfo Info;
        // When the copy was written (the side file's time, or the files' own).
        QDateTime Time;
    };
    // The copies no running editor owns, newest first. Copies of running editors are left
    // out: they are theirs.
    QList<TEntry> List() const;
    std::optional<TEntry> Find(const QString &id) const;
    // Whether List() would give any copy, found from the side files alone: no copy is read
    // through, however large or damaged, so the window can ask after every write.
    bool HoldsAny() const;

    // Removes dropped, kept and unreadable copies older than kKeepDays, and beyond the
    // kKeepCount newest of them. Copies whose editor ended abnormally stay until offered.
    void Prune(const QDateTime &now) const;
    // Removes the copy's files. A copy a running editor owns stays.
    void Remove(const QString &id) const;
    // Removes the files of a copy this editor owns, the lock last.
    void RemoveOwned(const QString &id, TRecoveryLock &lock) const;
    // The lock that makes the copy ID this editor's (the folder is made when missing); none
    // when another holds it or it cannot be made.
    std::unique_ptr<TRecoveryLock> TakeLock(const QString &id) const;
    // Rewrites the side file alone, the same safe way.
    void WriteInfo(const QString &id, const TRecoveryInfo &info) const;

    // Writes the set as the copy ID, then its side file, each through the same safe replace
    // as Save (complete, synced, renamed into place); the folder is made when missing, for
    // the user alone. A new copy's side file is written first as well, saying no copy is
    // there yet, so that a copy is never found without its side file. Fills in the copy's size and counts. Throws the
    // card library's errors (EWriteError and the like) when a write fails.
    void Write(const QString &id, const TCardManager &set, TRecoveryInfo &info) const;

private:
    void MakeFolder() const;
    QSet<QString> Ids() const;
    // Find, reading a copy whose size is not its side file's through only when readThrough
    // is set; otherwise such a copy is taken as unreadable.
    std::optional<TEntry> Entry(const QString &id, bool readThrough) const;

    QString path_;
};

} // namespace kartelo
