// The open set as a document: its file, its history's clean point and its recovery copy.

#include "setdocument.h"

#include "cardmanager.h"
#include "cardscommands.h"
#include "filename.h"
#include "recoveryinfo.h"
#include "recoverykeeper.h"
#include "recoverylock.h"
#include "setfilestart.h"
#include "sethistory.h"

#include <QFile>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

namespace {

// Whether a file at the path is there to be read, as the loader will try to.
bool CanOpenForReading(const QString &path)
{
    QFile file;
    return OpenRegularFile(file, path);
}

} // namespace

TSetDocument::TSetDocument(const QString &recoveryFolder, QObject *parent)
    : QObject(parent), manager_(std::make_unique<TCardManager>())
{
    history_ = std::make_unique<TSetHistory>(*manager_);
    history_->OnChange = [this](const TSetChange &change) {
        if (recovery_)
            recovery_->Changed();
        if (OnChange)
            OnChange(change);
    };
    recovery_ = new TRecoveryKeeper(*manager_, recoveryFolder, this);
    recovery_->setObjectName(u"RecoveryKeeper"_s);
    recovery_->Unsaved = [this] { return Unsaved(); };
    connect(recovery_, &TRecoveryKeeper::Finished, this, &TSetDocument::RefreshCopiesKept);
    RefreshCopiesKept();
}

TSetDocument::~TSetDocument()
{
    recovery_->Drop();
    delete std::exchange(recovery_, nullptr);
    history_.reset();
    manager_.reset();
}

const TRecoveryFolder &TSetDocument::RecoveryFolder() const { return recovery_->Folder(); }

bool TSetDocument::Unsaved() const
{
    if (fileName_.isEmpty())
        return manager_->Count() > 0;
    return !history_->IsClean();
}

void TSetDocument::RefreshCopiesKept() { copiesKept_ = recovery_ && recovery_->Folder().HoldsAny(); }

void TSetDocument::FileTaken()
{
    fileChangedOnDisk_ = false;
    recovery_->SetFile(fileName_, TFileStamp::Of(fileName_));
    if (OnFileChanged)
        OnFileChanged();
}

void TSetDocument::FileSaved()
{
    history_->SetClean();
    FileTaken();
    recovery_->Saved();
}

void TSetDocument::Replacing()
{
    if (OnReplacing)
        OnReplacing();
}

void TSetDocument::Replaced()
{
    if (OnReplaced)
        OnReplaced();
}

void TSetDocument::New()
{
    ++fileCommands_;
    Replacing();
    recovery_->Drop();
    manager_->Clear();
    history_->Clear();
    Replaced();
    fileName_.clear();
    FileTaken();
    fileIsNoSet_ = false;
}

// The set is listed anew as soon as it is emptied: the loader's box lets the user act while it
// is shown, and nothing may name a discarded kind or card then. Save is unavailable until the
// set belongs to a file again.
void TSetDocument::Open(const QString &path)
{
    if (FileExists(path) && !CanOpenForReading(path)) {
        if (manager_->OnOpenFailure)
            manager_->OnOpenFailure(LoadCaption(), OpenFailureText());
        return;
    }
    const quint64 command = ++fileCommands_;
    // Taken before loading, by the rule drops go by; a name with no file behind it is no
    // file to replace.
    const bool noSet = FileExists(path) && !StartsAsCardSetFile(path);
    Replacing();
    recovery_->Drop();
    manager_->Clear();
    // No step of the set that was may touch what the file brings.
    history_->Clear();
    fileName_.clear();
    FileTaken();
    fileIsNoSet_ = false;
    Replaced();
    try {
        manager_->LoadFromFile(path);
    } catch (...) {
        if (command == fileCommands_) {
            Replaced();
            // What was read belongs to no file: kept like a set never saved.
            recovery_->Changed();
        }
        throw;
    }
    if (command != fileCommands_)
        return;
    fileName_ = path;
    fileIsNoSet_ = noSet;
    FileTaken();
    // The history starts with the set as the file holds it, also when steps were taken on the
    // empty set while the loader's box was shown.
    history_->Clear();
    Replaced();
}

// A file that did not begin as a card set file when it was opened (a picture, a text opened
// by mistake, which opens as an empty set) is replaced only once the user says Yes. Once
// saved, it is a card set file.
bool TSetDocument::Save()
{
    const auto answers = [this](TQuestion question) { return Ask && Ask(question); };
    if (fileIsNoSet_ && !answers(TQuestion::ReplaceNoSet))
        return false;
    if (fileChangedOnDisk_ && !answers(TQuestion::OverwriteChanged))
        return false;
    const QString path = fileName_;
    const quint64 command = fileCommands_;
    if (manager_->SaveToFile(path) && command == fileCommands_) {
        fileIsNoSet_ = false;
        FileSaved();
        return true;
    }
    return false;
}

bool TSetDocument::SaveAs(const QString &path)
{
    const quint64 command = ++fileCommands_;
    const bool saved = manager_->SaveToFile(path);
    if (command != fileCommands_)
        return false;
    fileName_ = path;
    fileIsNoSet_ = false;
    if (saved)
        FileSaved();
    else
        recovery_->SetFile(fileName_, std::nullopt);
    if (!saved && OnFileChanged)
        OnFileChanged();
    return saved;
}

bool TSetDocument::Import(const QString &path, qsizetype listed)
{
    TCardManager other;
    other.OnOpenFailure = manager_->OnOpenFailure;
    if (!other.LoadFromFile(path))
        return false;
    std::vector<std::unique_ptr<TCardHolder>> kinds = other.ExtractAll();
    if (kinds.empty())
        return false;
    Replacing();
    history_->Push<TInsertHoldersCommand>(u"取り込み"_s, manager_->Count(), std::move(kinds), listed);
    return true;
}

TSetDocument::TRestored TSetDocument::Restore(const TRecoveryFolder::TEntry &entry, std::unique_ptr<TRecoveryLock> lock,
                                              QString *failure)
{
    const TRecoveryFolder &folder = recovery_->Folder();
    if (!lock)
        lock = folder.TakeLock(entry.Id);
    if (!lock)
        return TRestored::Taken;
    TCardManager copy;
    try {
        folder.LoadCopy(entry.Id, copy);
    } catch (const EKarteloError &error) {
        if (failure)
            *failure = error.Message();
        return TRestored::Unreadable;
    }

    // The set it replaces is kept as a dropped copy when it has unsaved changes, as Open does.
    ++fileCommands_;
    Replacing();
    recovery_->Drop();
    manager_->Clear();
    history_->Clear();
    manager_->BackBitmap.Assign(&copy.BackBitmap);
    manager_->MaskBitmap.Assign(&copy.MaskBitmap);
    for (std::unique_ptr<TCardHolder> &holder : copy.ExtractAll()) {
        holder->Manager = manager_.get();
        manager_->Add(holder.release());
    }
    fileName_ = entry.Info.FileName;
    // The file the side file names is a claim: one that is there and does not begin as a card
    // set file is replaced only once the user says so, as after Open.
    fileIsNoSet_ = FileExists(fileName_) && !StartsAsCardSetFile(fileName_);
    // Unsaved changes of that file from the start: no point of the history is clean.
    history_->ResetClean();
    const std::optional<TFileStamp> now = TFileStamp::Of(fileName_);
    fileChangedOnDisk_ = now && entry.Info.Original && *now != *entry.Info.Original;
    recovery_->SetFile(fileName_, entry.Info.Original);
    recovery_->Adopt(entry, std::move(lock));
    Replaced();
    return TRestored::Restored;
}

void TSetDocument::Drop() { recovery_->Drop(); }

void TSetDocument::RecordEnd() { recovery_->RecordEnd(); }

} // namespace kartelo
