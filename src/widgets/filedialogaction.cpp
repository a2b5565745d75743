#include "filedialogaction.h"

#include "errorbox.h"
#include "filename.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileDialog>
#include <QLineEdit>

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
        for (QCompleter *completer : dialog_->findChildren<QCompleter *>()) {
            if (auto *edit = qobject_cast<QLineEdit *>(completer->widget())) {
                nameEdit_ = edit;
                nameCompleter_ = completer;
            }
        }
    }
    return dialog_;
}

void TFileDialogAction::Run()
{
    QFileDialog *dialog = Dialog();
    // The completer lists the names of the folder typed so far, which arrive from another
    // thread, also after the dialog has closed; it would then show its list on its own, over
    // the window, and take the keyboard. So it serves the name field only during a run.
    if (nameEdit_)
        nameEdit_->setCompleter(nameCompleter_);
    if (!fileName_.isEmpty())
        dialog->selectFile(fileName_);
    const int result = dialog->exec();
    if (nameEdit_)
        nameEdit_->setCompleter(nullptr);
    if (nameCompleter_ && nameCompleter_->popup())
        nameCompleter_->popup()->hide();
    if (result != QDialog::Accepted)
        return;
    const QStringList chosen = dialog->selectedFiles();
    if (chosen.isEmpty())
        return;
    fileName_ = FileNameFromDialog(chosen.first());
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
