#pragma once

#include "filedialogaction.h"

namespace kartelo {

// The standard save-as action: a file-save dialog that takes the name of an existing file
// without asking, so that saving replaces it.
class TFileSaveAs : public TFileDialogAction
{
    Q_OBJECT

public:
    TFileSaveAs(TActionList *list, const QString &name, const QString &caption, QWidget *window);

protected:
    void SetUpDialog(QFileDialog &dialog) override;
};

} // namespace kartelo
