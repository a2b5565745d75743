// The command 復元: the recovery copies kept, listed, and the one chosen restored.

#include "setcommands.h"

#include "card.h"
#include "cardmanager.h"
#include "recoverydialog.h"
#include "recoverylock.h"
#include "setdocument.h"
#include "setselection.h"

#include <QMessageBox>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

void TSetCommands::FileRecoverExecute(QObject *)
{
    const TRecoveryFolder &folder = Document->RecoveryFolder();
    folder.Prune(QDateTime::currentDateTimeUtc());
    TRecoveryDialog dialog(folder, Window);
    const bool chosen = dialog.exec() == QDialog::Accepted && dialog.Chosen();
    if (chosen)
        RestoreCopy(*dialog.Chosen());
    Document->RefreshCopiesKept();
}

bool TSetCommands::RestoreCopy(const TRecoveryFolder::TEntry &entry, std::unique_ptr<TRecoveryLock> lock)
{
    QString failure;
    switch (Document->Restore(entry, std::move(lock), &failure)) {
    case TSetDocument::TRestored::Taken:
        QMessageBox::warning(Window, u"復元"_s, u"その復元データは、ほかの Kartelo が使ってるで。"_s);
        return false;
    case TSetDocument::TRestored::Unreadable:
        QMessageBox::critical(Window, u"復元"_s, u"復元データが読めへんかった。\n%1"_s.arg(failure));
        return false;
    case TSetDocument::TRestored::Restored:
        break;
    }
    // Back at work: the first kind's first card is shown, ready to edit.
    if (Selection.CurrentHolder && Selection.CurrentHolder->Count() > 0)
        View.SelectPlace({0, 0});
    return true;
}

} // namespace kartelo
