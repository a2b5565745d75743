#include "filesaveas.h"

#include <QFileDialog>

namespace kartelo {

TFileSaveAs::TFileSaveAs(TActionList *list, const QString &name, const QString &caption, QWidget *window)
    : TFileDialogAction(list, name, caption, window)
{
    dialog_->setAcceptMode(QFileDialog::AcceptSave);
    dialog_->setOption(QFileDialog::DontConfirmOverwrite);
}

} // namespace kartelo
