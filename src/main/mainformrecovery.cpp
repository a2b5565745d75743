// Recovery copies: while the set has unsaved changes the document keeps a copy of it in the
// user's state folder, left as a dropped set when the window closes or New and Open replace the
// set; the window offers it back at the next start when the editor ended abnormally.

#include "mainform.h"

#include "errorbox.h"
#include "filename.h"
#include "recoverydialog.h"
#include "recoverylock.h"

#include <QCloseEvent>
#include <QMessageBox>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

void TMainForm::ShowRecoveryList() { Commands->FileRecoverExecute(this); }

void TMainForm::OfferRecovery()
{
    const TRecoveryFolder &folder = Document->RecoveryFolder();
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
            if (Commands->RestoreCopy(entry, std::move(lock)))
                break;
        } else if (answer == QMessageBox::Discard) {
            folder.RemoveOwned(entry.Id, *lock);
        } else {
            // Kept for 復元, and not asked about again.
            TRecoveryInfo kept = info;
            kept.State = TRecoveryInfo::TState::Kept;
            try {
                folder.WriteInfo(entry.Id, kept);
            } catch (const EKarteloError &) {
                // Asked about again at the next start.
            }
        }
    }
    Document->RefreshCopiesKept();
}

void TMainForm::RecordEnd()
{
    if (Document)
        Document->RecordEnd();
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    RunGuarded([this] { Document->Drop(); });
    QMainWindow::closeEvent(event);
}

} // namespace kartelo
