// Picture files dropped on the dialog's two boxes load as their "げとー" buttons load the
// file chosen in the picture dialog.

#include "managerpropform.h"

#include "errorbox.h"
#include "filedrop.h"
#include "image.h"
#include "openpicturedialog.h"
#include "pictureformat.h"
#include "ui_managerpropform.h"

namespace kartelo {

void TManagerPropForm::CreateDropTargets()
{
    for (TImage *box : {ui->CardBackImage, ui->CardMaskImage}) {
        new TFileDrop(
            box, [](const QString &path) { return IsPictureFileName(path); },
            [this, box](const QString &path) { DropPicture(*box, path); });
    }
}

// As "げとー" with the file chosen in the dialog, which then offers the file next.
void TManagerPropForm::DropPicture(TImage &box, const QString &path)
{
    OpenPictureDialog->SetFileName(path);
    RunGuarded([&] { LoadFileInto(box, path); });
}

} // namespace kartelo
