#include "filedialogaction.h"

#include "errorbox.h"

#include <QFileDialog>

namespace kartelo {

TFileDialogAction::TFileDialogAction(TActionList *list, const QString &name, const QString &caption, QWidget *window)
    : TAction(list, name, caption), window_(window)
{
}

QFileDialog *TFileDialogAction::Dialog()
{
    if (!dialog_) {
        dialog_ = new QFileDialog(window_);
        dialog_->setOption(QFileDialog::DontUseNativeDialog);
        dialog_->setFileMode(QFileDialog::AnyFile);
        // Destroyed with the action at the latest, also when the window outlives it.
        connect(this, &QObject::destroyed, dialog_, &QObject::deleteLater);
        SetUpDialog(*dialog_);
    }
    return dialog_;
}

void TFileDialogAction::Run()
{
    QFileDialog *dialog = Dialog();
    if (!fileName_.isEmpty())
        dialog->selectFile(fileName_);
    if (dialog->exec() != QDialog::Accepted)
        return;
    const QStringList chosen = dialog->selectedFiles();
    if (chosen.isEmpty())
        return;
    fileName_ = chosen.first();
    if (OnAccept)
        OnAccept(this);
}

bool TFileDialogAction::Accept(const QString &path) noexcept
{
    Update();
    if (!isEnabled())
        return false;
    RunGuarded([&] {
        fileName_ = path;
        if (OnAccept)
            OnAccept(this);
    });
    return true;
}

} // namespace kartelo
