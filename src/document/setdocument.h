#pragma once

#include "recoveryfolder.h"
#include "setchange.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace kartelo {

class TCardManager;
class TRecoveryKeeper;
class TRecoveryLock;
class TSetHistory;

// The open set as a document: the set (Manager), the history of its steps, the file it
// belongs to and how that file was found, the clean point and the recovery copy kept of it
// while it has unsaved changes. It opens, saves, saves as, replaces and imports; it shows
// nothing and asks nothing itself: what the user must answer goes through Ask, and what
// changed is told through OnChange (each step done, undone or redone, as the history reports
// it) and OnReplacing / OnReplaced (the set emptied, refilled or added to as a whole).
//
// State:
// - Manager and History live as long as the document; the set is emptied and refilled,
//   never replaced, and every change of its lists is a step of History.
// - FileName: the path of the set's file; empty while the set has none.
// - FileIsNoSet: the file FileName names did not begin as a card set file when it was opened
//   (a picture, a text): Save asks before it replaces it.
// - FileChangedOnDisk: the set was restored from a copy while its file changed on disk: the
//   next Save asks.
//
// A loader's or saver's box for a file that cannot be opened leaves the window usable; a
// command (New, Open, Save As, a restore) run while it is shown wins: the one that was waiting
// leaves the file name and the set to it.
class TSetDocument : public QObject
{
    Q_OBJECT

public:
    // The recovery copies are kept in the folder.
    explicit TSetDocument(const QString &recoveryFolder, QObject *parent = nullptr);
    // Unsaved changes stay as a dropped copy; waits for the copy's writes.
    ~TSetDocument() override;

    TCardManager &Manager() const { return *manager_; }
    TSetHistory &History() const { return *history_; }
    TRecoveryKeeper &Recovery() const { return *recovery_; }
    const TRecoveryFolder &RecoveryFolder() const;
    const QString &FileName() const { return fileName_; }
    bool FileIsNoSet() const { return fileIsNoSet_; }
    bool FileChangedOnDisk() const { return fileChangedOnDisk_; }
    // Whether the set differs from its file: the history is off its clean point, or, for a
    // set of no file, it has a kind.
    bool Unsaved() const;
    // Whether any copy is kept for 復元, as last looked (RefreshCopiesKept).
    bool CopiesKept() const { return copiesKept_; }
    void RefreshCopiesKept();

    // What Save asks the user before it goes over the file; no answer (no Ask) is No.
    enum class TQuestion {
        ReplaceNoSet,     // FileIsNoSet: the file did not begin as a card set file
        OverwriteChanged, // FileChangedOnDisk: the file changed since the set was read
    };
    std::function<bool(TQuestion)> Ask;
    // Each step done, undone or redone, after the recovery copy has heard of it.
    std::function<void(const TSetChange &)> OnChange;
    // The set's lists are about to change as a whole (New, Open, a restore, an import): edits
    // open on its rows end, and after New, Open and a restore nothing may name its old kinds
    // and cards.
    std::function<void()> OnReplacing;
    // The set was emptied or refilled as a whole: every row is to be made anew.
    std::function<void()> OnReplaced;
    // The set now belongs to another file, or again to its file as it is on disk (opened,
    // saved, saved as, restored, New): FileName and Unsaved may tell something new.
    std::function<void()> OnFileChanged;

    // An empty set of no file; the card back and mask pictures stay. Unsaved changes stay as a
    // dropped copy, for 復元.
    void New();
    // Replaces the set with the file's contents. A file that is there but cannot be read is
    // reported (Manager().OnOpenFailure) and changes nothing. A name with no file behind it
    // gives an empty set under that name, which Save then creates. Loading that stops with an
    // error leaves what was read, belonging to no file, and throws the error.
    void Open(const QString &path);
    // Saves to FileName, after asking where Ask must; true once saved.
    bool Save();
    // Saves to the path, which becomes FileName also when saving fails.
    bool SaveAs(const QString &path);
    // Appends the kinds of the set file after the last kind in one step, the first of them
    // selected; listed is the kind listed now, which an undo lists again. A file that cannot be
    // opened is reported as Open reports it, one whose contents stop the loading throws, and
    // either, like a file of no kind, adds nothing: false.
    bool Import(const QString &path, qsizetype listed);

    // What a restore of a copy ended with.
    enum class TRestored { Restored, Taken, Unreadable };
    // Replaces the set with the copy, as unsaved changes of the file it belongs to. Taken: another
    // editor holds the copy; Unreadable (the reason in failure): it cannot be read. Either leaves
    // everything as it was. The copy's lock is taken here unless the caller holds it already.
    TRestored Restore(const TRecoveryFolder::TEntry &entry, std::unique_ptr<TRecoveryLock> lock = nullptr,
                      QString *failure = nullptr);

    // The editor closes or the set is replaced: unsaved changes stay as a dropped copy.
    void Drop();
    // The program is ending (logout, a signal to end): the copy is written and marked dropped
    // before this returns.
    void RecordEnd();

private:
    // The set now belongs to FileName as the file is now (opened or saved), or to no file.
    void FileTaken();
    // After a successful Save or Save As to FileName.
    void FileSaved();
    void Replacing();
    void Replaced();

    std::unique_ptr<TCardManager> manager_;
    // Created after the set and freed before it.
    std::unique_ptr<TSetHistory> history_;
    // Created after the set and the history, freed before them.
    TRecoveryKeeper *recovery_ = nullptr;
    QString fileName_;
    bool fileIsNoSet_ = false;
    bool fileChangedOnDisk_ = false;
    bool copiesKept_ = false;
    // Counts the runs of New, Open, Save As and restores, so that one waiting on a box knows
    // whether another ran meanwhile.
    quint64 fileCommands_ = 0;
};

} // namespace kartelo
