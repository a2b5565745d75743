/*
 * Keeps a recovery copy of a set in step with its unsaved changes, without holding up the editor
 * while files are written. Changed starts two timers; either one calls Flush, which queues a job
 * holding a snapshot on a one-thread pool, and the result comes back to JobDone as a queued event.
 * The slot, shared by the keeper and its jobs, stands for one copy; letting go of it makes the
 * next change begin another. Saved removes the copy, while Drop and RecordEnd leave it marked as
 * dropped if the set is unsaved.
 */
#include "recoverykeeper.h"

#include "cardmanager.h"
#include "errors.h"
#include "recoverylock.h"
#include "setsnapshot.h"

#include <QCoreApplication>
#include <QEvent>

#include <cstdio>
#include <exception>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

// One copy: its id, and what only the writer thread touches once jobs run (the lock, whether
// the copy is on disk, its last side file).
struct TRecoveryKeeper::TSlot
{
    QString Id;
    std::unique_ptr<TRecoveryLock> Lock;
    bool Written = false;
    TRecoveryInfo Info;
};

TRecoveryKeeper::TRecoveryKeeper(const TCardManager &set, const QString &folder, QObject *parent)
    : QObject(parent), set_(set), folder_(folder)
{
    // One thread runs the jobs in the order queued, so a removal comes after the write before it,
    // and the slot's fields need no mutex.
    writer_.setMaxThreadCount(1);
    pause_.setSingleShot(true);
    longest_.setSingleShot(true);
    pause_.setInterval(kPauseMs);
    longest_.setInterval(kLongestMs);
    connect(&pause_, &QTimer::timeout, this, &TRecoveryKeeper::Flush);
    connect(&longest_, &QTimer::timeout, this, &TRecoveryKeeper::Flush);
}

// Running jobs still use this object to post their result, so they have to end first.
TRecoveryKeeper::~TRecoveryKeeper() { writer_.waitForDone(); }

void TRecoveryKeeper::SetFile(const QString &fileName, const std::optional<TFileStamp> &original)
{
    fileName_ = fileName;
    original_ = original;
}

void TRecoveryKeeper::SetDelays(int pauseMs, int longestMs, int retryMs)
{
    pauseMs_ = pauseMs;
    retryMs_ = retryMs;
    longest_.setInterval(longestMs);
}

QString TRecoveryKeeper::CopyId() const { return slot_ ? slot_->Id : QString(); }

// Each change restarts the pause but not the longest wait. With a pause of 2 s and a longest wait
// of 10 s, say, changes every second would put the pause off for ever, yet a write starts 10 s
// after the first.
void TRecoveryKeeper::Changed()
{
    changed_ = true;
    pause_.start(pauseMs_);
    if (!longest_.isActive())
        longest_.start();
}

void TRecoveryKeeper::Flush()
{
    pause_.stop();
    longest_.stop();
    if (busy_) {
        // changed_ stays set, so the Flush that JobDone then calls finds the work still to do.
        flushAfter_ = true;
        return;
    }
    if (!changed_)
        return;
    // Cleared before the job is queued, so that a change made during the write counts as a new
    // one.
    changed_ = false;
    if (!Unsaved || !Unsaved()) {
        if (slot_)
            Enqueue(std::exchange(slot_, nullptr), TJob::Remove, TRecoveryInfo::TState::Open, false);
        return;
    }
    if (!slot_) {
        slot_ = std::make_shared<TSlot>();
        slot_->Id = TRecoveryFolder::NewId();
    }
    busy_ = true;
    Enqueue(slot_, TJob::Write, TRecoveryInfo::TState::Open, true);
}

void TRecoveryKeeper::Saved()
{
    pause_.stop();
    longest_.stop();
    // busy_ is left alone: a regular write may still be running, and its JobDone clears it.
    changed_ = false;
    flushAfter_ = false;
    if (slot_)
        Enqueue(std::exchange(slot_, nullptr), TJob::Remove, TRecoveryInfo::TState::Open, false);
}

void TRecoveryKeeper::EndCopy()
{
    pause_.stop();
    longest_.stop();
    flushAfter_ = false;
    const bool unsaved = Unsaved && Unsaved();
    if (!unsaved) {
        if (slot_)
            Enqueue(std::exchange(slot_, nullptr), TJob::Remove, TRecoveryInfo::TState::Open, false);
        changed_ = false;
        return;
    }
    if (!slot_ && !changed_)
        return;
    if (!slot_) {
        slot_ = std::make_shared<TSlot>();
        slot_->Id = TRecoveryFolder::NewId();
    }
    // The changes since the last write, or a write that may fail yet, are written again.
    const bool upToDate = !changed_ && !busy_ && !lastFailed_;
    // Not a regular job, so JobDone neither clears busy_ for it nor tries it again.
    Enqueue(slot_, upToDate ? TJob::Mark : TJob::Write, TRecoveryInfo::TState::Dropped, false);
    changed_ = false;
}

void TRecoveryKeeper::Drop()
{
    EndCopy();
    // The lock goes with the keeper's last hold on the copy, once the jobs asked are done.
    slot_.reset();
}

void TRecoveryKeeper::RecordEnd()
{
    EndCopy();
    WaitForWrites();
    // Should the editor go on, its next change is written again, marked as its own.
    if (slot_)
        changed_ = false;
}

// Takes over a copy already on disk, whose lock the caller has taken. A slot held before is let go
// without a job, so its copy has to be ended first.
void TRecoveryKeeper::Adopt(const TRecoveryFolder::TEntry &entry, std::unique_ptr<TRecoveryLock> lock)
{
    pause_.stop();
    longest_.stop();
    changed_ = false;
    slot_ = std::make_shared<TSlot>();
    slot_->Id = entry.Id;
    slot_->Lock = std::move(lock);
    slot_->Info = entry.Info;
    slot_->Written = true;
    Enqueue(slot_, TJob::Mark, TRecoveryInfo::TState::Open, false);
}

void TRecoveryKeeper::Enqueue(const std::shared_ptr<TSlot> &slot, TJob job, TRecoveryInfo::TState state, bool regular)
{
    std::shared_ptr<const TCardManager> snapshot;
    TRecoveryInfo info;
    if (job == TJob::Write) {
        // Taken before the job is queued: the writer reads the snapshot, never set_, which may go
        // on changing.
        snapshot = TakeSnapshot(set_);
        info.FileName = fileName_;
        info.Original = original_;
    }
    info.ProcessId = QCoreApplication::applicationPid();
    info.State = state;
    const TRecoveryFolder folder = folder_;
    writer_.start([this, folder, slot, job, snapshot, info, regular]() mutable {
        QString error;
        bool told = false;
        try {
            if (!slot->Lock && job == TJob::Write) {
                folder.Make();
                slot->Lock = folder.TakeLock(slot->Id);
                if (!slot->Lock)
                    throw EKarteloError(u"%1: the lock cannot be taken"_s.arg(folder.LockPath(slot->Id)));
            }
            switch (job) {
            case TJob::Write:
                info.Written = QDateTime::currentDateTimeUtc();
                folder.Write(slot->Id, *snapshot, info);
                // Reached only when the write did not throw, so after a failure the slot still
                // describes the last good copy.
                slot->Info = info;
                slot->Written = true;
                break;
            case TJob::Mark:
                if (slot->Written) {
                    TRecoveryInfo marked = slot->Info;
                    marked.State = info.State;
                    marked.ProcessId = info.ProcessId;
                    folder.WriteInfo(slot->Id, marked);
                    slot->Info = marked;
                }
                break;
            case TJob::Remove:
                if (!slot->Written)
                    break;
                // A copy marked as dropped by RecordEnd has given up its lock, so a later save
                // takes it again before removing the files.
                if (!slot->Lock)
                    slot->Lock = folder.TakeLock(slot->Id);
                if (slot->Lock)
                    folder.RemoveOwned(slot->Id, *slot->Lock);
                else
                    folder.Remove(slot->Id);
                slot->Lock.reset();
                slot->Written = false;
                break;
            }
            // A dropped copy is no running editor's: its lock goes with it.
            if (info.State == TRecoveryInfo::TState::Dropped && slot->Lock) {
                // Done after the side file says so. If that write throws, this is skipped and the
                // slot keeps its lock.
                slot->Lock->Remove();
                slot->Lock.reset();
            }
        } catch (const ERefusedFolder &e) {
            // The folder said so on standard error already.
            error = e.Message();
            told = true;
        } catch (const EKarteloError &e) {
            error = e.Message();
        } catch (const std::exception &e) {
            error = QString::fromLocal8Bit(e.what());
        }
        // Freed before the result is posted, since JobDone may take the next snapshot at once.
        snapshot.reset();
        QMetaObject::invokeMethod(
            this, [this, regular, error, told] { JobDone(regular, error, told); }, Qt::QueuedConnection);
    });
}

void TRecoveryKeeper::JobDone(bool regular, const QString &error, bool told)
{
    if (regular)
        busy_ = false;
    if (!error.isEmpty()) {
        // One line for a run of failures: three in a row are told once, and a regular write that
        // succeeds lets the next failure be told again.
        if (!lastFailed_ && !told) {
            const QByteArray line = (u"kartelo: the recovery copy cannot be written: "_s + error + u'\n').toLocal8Bit();
            std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
            std::fflush(stderr);
        }
        lastFailed_ = true;
        // Without a slot the copy was given up meanwhile, and there is nothing to retry.
        if (regular && slot_) {
            changed_ = true;
            pause_.start(retryMs_);
        }
    } else if (regular) {
        lastFailed_ = false;
    }
    if (regular && flushAfter_) {
        flushAfter_ = false;
        Flush();
    }
    emit Finished();
}

void TRecoveryKeeper::WaitForWrites()
{
    writer_.waitForDone();
    // The jobs are done, but their JobDone calls are still queued; they are delivered now, so that
    // busy_ and lastFailed_ are current on return. With flushAfter_ set, this may start another
    // write, which is not waited for.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

} // namespace kartelo
