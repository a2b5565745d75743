// Recovery copies: while the set has unsaved changes a copy of it is kept in the user's state
// folder, left as a dropped set when the window closes or New and Open replace the set, and
// offered back at the next start when the editor ended abnormally.

#include "mainform.h"

#include "action.h"
#include "cardmanager.h"
#include "errorbox.h"
#include "filename.h"
#include "recoverydialog.h"
#include "recoverykeeper.h"
#include "recoverylock.h"
#include "setfilestart.h"
#include "sethistory.h"

#include <QCloseEvent>
#include <QMessageBox>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

void TMainForm::CreateRecovery()
{
    Recovery = new TRecoveryKeeper(*Manager, TRecoveryFolder::DefaultPath(), this);
    Recovery->setObjectName(u"RecoveryKeeper"_s);
    Recovery->Unsaved = [this] { return Unsaved(); };
    connect(Recovery, &TRecoveryKeeper::Finished, this, &TMainForm::RefreshCopiesKept);
    RefreshCopiesKept();
}

bool TMainForm::Unsaved() const
{
    if (FileName.isEmpty())
        return Manager->Count() > 0;
    return !History->IsClean();
}

void TMainForm::FileTaken()
{
    FileChangedOnDisk = false;
    Recovery->SetFile(FileName, TFileStamp::Of(FileName));
}

void TMainForm::FileSaved()
{
    History->SetClean();
    FileTaken();
    Recovery->Saved();
}

void TMainForm::RefreshCopiesKept() { CopiesKept = Recovery && Recovery->Folder().HoldsAny(); }

void TMainForm::FileRecoverExecute(QObject *) { ShowRecoveryList(); }

void TMainForm::ShowRecoveryList()
{
    Recovery->Folder().Prune(QDateTime::currentDateTimeUtc());
    TRecoveryDialog dialog(Recovery->Folder(), this);
    const bool chosen = dialog.exec() == QDialog::Accepted && dialog.Chosen();
    if (chosen)
        RestoreCopy(*dialog.Chosen());
    RefreshCopiesKept();
}

void TMainForm::OfferRecovery()
{
    const TRecoveryFolder &folder = Recovery->Folder();
    folder.Prune(QDateTime::currentDateTimeUtc());
    for (const TRecoveryFolder::TEntry &entry : folder.List()) {
        if (entry.Status != TRecoveryFolder::TEntry::TStatus::Crashed)
            continue;
        // Held while it is asked about, so that an editor started at the same time neither
        // offers it as well nor marks or removes it under this one; skipped when that one
        // holds it already.
        std::unique_ptr<TRecoveryLock> lock = folder.TakeLock(entry.Id);
        if (!lock)
            continue;
        const TRecoveryInfo &info = entry.Info;
        QString text = u"前に Kartelo が途中で終わってしもて、保存してへん変更が残ってるで。\n\n"_s;
        text += info.FileName.isEmpty() ? u"ファイル: （一度も保存してへんセット）\n"_s
                                        : u"ファイル: %1\n"_s.arg(ShownFileName(info.FileName));
        text += u"最後の書き込み: %1\n"_s.arg(TRecoveryDialog::TimeText(entry.Time));
        text += u"種類 %1、カード %2 枚\n"_s.arg(info.Kinds).arg(info.Cards);
        if (!info.FileName.isEmpty()) {
            const std::optional<TFileStamp> now = TFileStamp::Of(info.FileName);
            if (!now)
                text += u"\nそのファイルはもう見つからへん。保存したら作り直すで。\n"_s;
            else if (info.Original && *now != *info.Original)
                text += u"\nそのファイルは、開いたあとでほかで書き換えられてるで。\n"_s;
        }
        text += u"\n復元する？"_s;
        QMessageBox box(QMessageBox::Question, u"復元"_s, text,
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Discard, this);
        box.setObjectName(u"RecoveryBox"_s);
        box.button(QMessageBox::Yes)->setText(u"復元する(&Y)"_s);
        box.button(QMessageBox::No)->setText(u"あとで(&N)"_s);
        box.button(QMessageBox::Discard)->setText(u"捨てる(&D)"_s);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        const int answer = box.exec();
        if (answer == QMessageBox::Yes) {
            if (RestoreCopy(entry, std::move(lock)))
                break;
        } else if (answer == QMessageBox::Discard) {
            folder.RemoveOwned(entry.Id, *lock);
        } else {
            // Kept for 復元, and not asked about again.
            TRecoveryInfo kept = info;
            kept.State = TRecoveryInfo::TState::Kept;
            try {
                folder.WriteInfo(entry.Id, kept);
            } catch (const KarteloError &) {
                // Asked about again at the next start.
            }
        }
    }
    RefreshCopiesKept();
}

bool TMainForm::RestoreCopy(const TRecoveryFolder::TEntry &entry, std::unique_ptr<TRecoveryLock> lock)
{
    const TRecoveryFolder &folder = Recovery->Folder();
    if (!lock)
        lock = folder.TakeLock(entry.Id);
    if (!lock) {
        QMessageBox::warning(this, u"復元"_s, u"その復元データは、ほかの Kartelo が使ってるで。"_s);
        return false;
    }
    TCardManager copy;
    QString failure;
    try {
        folder.LoadCopy(entry.Id, copy);
    } catch (const KarteloError &error) {
        failure = error.Message();
    }
    if (!failure.isEmpty()) {
        QMessageBox::critical(this, u"復元"_s, u"復元データが読めへんかった。\n%1"_s.arg(failure));
        return false;
    }

    // The set it replaces is kept as a dropped copy when it has unsaved changes, as Open does.
    ++FileCommands;
    CancelRenames();
    Recovery->Drop();
    Manager->Clear();
    History->Clear();
    Manager->BackBitmap.Assign(&copy.BackBitmap);
    Manager->MaskBitmap.Assign(&copy.MaskBitmap);
    for (std::unique_ptr<TCardHolder> &holder : copy.ExtractAll()) {
        holder->Manager = Manager.get();
        Manager->Add(holder.release());
    }
    FileName = entry.Info.FileName;
    // The file the side file names is a claim: one that is there and does not begin as a card
    // set file is replaced only once the user says so, as after Open.
    FileIsNoSet = FileExists(FileName) && !StartsAsCardSetFile(FileName);
    // Unsaved changes of that file from the start: no point of the history is clean.
    History->ResetClean();
    const std::optional<TFileStamp> now = TFileStamp::Of(FileName);
    FileChangedOnDisk = now && entry.Info.Original && *now != *entry.Info.Original;
    Recovery->SetFile(FileName, entry.Info.Original);
    Recovery->Adopt(entry, std::move(lock));
    RefreshHolderList();
    // Back at work: the first kind's first card is shown, ready to edit.
    if (CurrentHolder && CurrentHolder->Count() > 0)
        SelectPlace({0, 0});
    return true;
}

bool TMainForm::ConfirmOverwrite()
{
    QMessageBox box(
        QMessageBox::Warning, u"確認"_s,
        u"「%1」は、開いたあとでほかで書き換えられてるで。上書きして、ほんまにいいの？"_s.arg(ShownBaseName(FileName)),
        QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void TMainForm::RecordEnd()
{
    if (Recovery)
        Recovery->RecordEnd();
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    RunGuarded([this] { Recovery->Drop(); });
    QMainWindow::closeEvent(event);
}

} // namespace kartelo
