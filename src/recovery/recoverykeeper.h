#pragma once

#include "recoveryfolder.h"
#include "recoveryinfo.h"

#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <memory>

namespace kartelo {

class TCardManager;
class TRecoveryLock;

// Keeps one editor's recovery copy of its set while the set has unsaved changes (Unsaved
// says when), in a TRecoveryFolder.
//
// - A change (Changed) is written once the user pauses (PauseMs after the last change), and
//   at least every LongestMs while changes keep coming. The window's thread only takes a
//   snapshot of the set (TakeSnapshot); the file is written on a thread of the keeper's own,
//   one write at a time, in the order asked. A write that fails (a full disk, a folder that
//   takes no file) is tried again RetryMs later, and said once on standard error until one
//   succeeds. A folder refused as not private (TRecoveryFolder) says so itself.
// - Saved: the file holds it all; the copy goes. A set that is no longer unsaved when its
//   copy is due (undone to the saved state) loses its copy too.
// - Drop: the set is being replaced or the editor closes. An unsaved set's copy is brought up
//   to date and stays as a dropped set; the next set gets a copy of its own.
// - RecordEnd: the session ends (logout); the copy is marked dropped and written before it
//   returns, but the keeper goes on should the editor go on.
// The copy is locked (TRecoveryLock) while the keeper owns it, so that no other editor takes
// it for a copy of an editor that ended abnormally.
class TRecoveryKeeper : public QObject
{
    Q_OBJECT

public:
    static constexpr int kPauseMs = 2000;
    static constexpr int kLongestMs = 30000;
    static constexpr int kRetryMs = 10000;

    TRecoveryKeeper(const TCardManager &set, const QString &folder, QObject *parent = nullptr);
    // Waits for the writes in flight; records nothing (Drop does).
    ~TRecoveryKeeper() override;

    // Whether the set differs from its file (or, never saved, is worth keeping).
    std::function<bool()> Unsaved;

    const TRecoveryFolder &Folder() const { return folder_; }
    // The file the set belongs to (empty: none), and its stamp when it was opened or saved.
    void SetFile(const QString &fileName, const std::optional<TFileStamp> &original);
    void SetDelays(int pauseMs, int longestMs, int retryMs);

    void Changed();
    void Saved();
    void Drop();
    void RecordEnd();
    // Takes over the copy, locked by the caller, which now holds this keeper's set: its side
    // file is marked as this editor's, and later writes go to it.
    void Adopt(const TRecoveryFolder::TEntry &entry, std::unique_ptr<TRecoveryLock> lock);
    // Writes a pending change now instead of at its time.
    void Flush();
    // Returns once every write asked for is done and reported.
    void WaitForWrites();
    // The id of the copy the keeper owns; empty when it owns none.
    QString CopyId() const;

signals:
    // After each write or removal of the copy, done or failed.
    void Finished();

private:
    struct TSlot;
    enum class TJob { Write, Mark, Remove };
    void Enqueue(const std::shared_ptr<TSlot> &slot, TJob job, TRecoveryInfo::TState state, bool regular);
    // A failure `told` already on standard error is not said again.
    void JobDone(bool regular, const QString &error, bool told);
    // Drop and RecordEnd: the copy brought up to date and marked dropped, or removed.
    void EndCopy();

    const TCardManager &set_;
    TRecoveryFolder folder_;
    QString fileName_;
    std::optional<TFileStamp> original_;
    std::shared_ptr<TSlot> slot_;
    QThreadPool writer_;
    QTimer pause_;
    QTimer longest_;
    int pauseMs_ = kPauseMs;
    int retryMs_ = kRetryMs;
    bool changed_ = false;    // changes not yet in a write asked for
    bool busy_ = false;       // a regular write is in flight
    bool flushAfter_ = false; // a write came due while one was in flight
    bool lastFailed_ = false; // the last write failed; said on standard error
};

} // namespace kartelo
