#include "managerproperty.h"

#include "cardmanager.h"
#include "image.h"
#include "managerpropform.h"
#include "ui_managerpropform.h"

#include <memory>

namespace kartelo {

void ManagerPropertyExecute(QWidget *owner, TCardManager &manager)
{
    const auto form = std::make_unique<TManagerPropForm>(owner);
    form->ui->CardBackImage->Picture().Bitmap().Assign(&manager.BackBitmap);
    form->ui->CardMaskImage->Picture().Bitmap().Assign(&manager.MaskBitmap);
    if (form->exec() != TManagerPropForm::mrOk)
        return;
    manager.BackBitmap.Assign(&form->ui->CardBackImage->Picture().Bitmap());
    manager.MaskBitmap.Assign(&form->ui->CardMaskImage->Picture().Bitmap());
}

} // namespace kartelo
