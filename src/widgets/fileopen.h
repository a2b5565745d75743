#pragma once

#include "filedialogaction.h"

namespace kartelo {

// The standard open action: a file-open dialog in which the file need not exist.
class TFileOpen : public TFileDialogAction
{
    Q_OBJECT

public:
    TFileOpen(TActionList *list, const QString &name, const QString &caption, QWidget *window);

protected:
    void SetUpDialog(QFileDialog &dialog) override;
};

} // namespace kartelo
