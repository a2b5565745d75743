/*
 * Puts the shared file dialog into save mode and turns off Qt's question before an existing file's
 * name is accepted.
 */
#include "filesaveas.h"

#include <QFileDialog>

namespace kartelo {

TFileSaveAs::TFileSaveAs(TActionList *list, const QString &name, const QString &caption, QWidget *window)
    : TFileDialogAction(list, name, caption, window)
{
}

void TFileSaveAs::SetUpDialog(QFileDialog &dialog)
{
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
}

} // namespace kartelo
