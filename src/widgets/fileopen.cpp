/*
 * Puts the shared file dialog into open mode; the base class runs it and keeps the name.
 */
#include "fileopen.h"

#include <QFileDialog>

namespace kartelo {

TFileOpen::TFileOpen(TActionList *list, const QString &name, const QString &caption, QWidget *window)
    : TFileDialogAction(list, name, caption, window)
{
}

void TFileOpen::SetUpDialog(QFileDialog &dialog) { dialog.setAcceptMode(QFileDialog::AcceptOpen); }

} // namespace kartelo
