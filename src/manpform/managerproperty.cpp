#include "managerproperty.h"

#include "cardmanager.h"
#include "image.h"
#include "managerpropform.h"

#include <memory>

namespace kartelo {

void ManagerPropertyExecute(QWidget *owner, TCardManager &manager)
{
    const auto form = std::make_unique<TManagerPropForm>(owner);
    form->CardBackImage->Picture().Bitmap().Assign(&manager.BackBitmap);
    form->CardMaskImage->Picture().Bitmap().Assign(&manager.MaskBitmap);
    if (form->exec() != TManagerPropForm::mrOk)
        return;
    manager.BackBitmap.Assign(&form->CardBackImage->Picture().Bitmap());
    manager.MaskBitmap.Assign(&form->CardMaskImage->Picture().Bitmap());
}

} // namespace kartelo
