#include "filedialogaction.h"

#include <QFileDialog>

namespace kartelo {

TFileDialogAction::TFileDialogAction(TActionList *list, const QString &name, const QString &caption, QWidget *window)
    : TAction(list, name, caption), dialog_(new QFileDialog(window))
{
    dialog_->setOption(QFileDialog::DontUseNativeDialog);
    dialog_->setFileMode(QFileDialog::AnyFile);
}

void TFileDialogAction::Run()
{
    if (!fileName_.isEmpty())
        dialog_->selectFile(fileName_);
    if (dialog_->exec() != QDialog::Accepted)
        return;
    const QStringList chosen = dialog_->selectedFiles();
    if (chosen.isEmpty())
        return;
    fileName_ = chosen.first();
    if (OnAccept)
        OnAccept(this);
}

} // namespace kartelo
