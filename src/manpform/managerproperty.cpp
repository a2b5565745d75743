/*
 * Runs a modal dialog on the set's two bitmaps and hands the result to a callback; the overload
 * without one supplies a callback that writes into the set.
 */
#include "managerproperty.h"

#include "cardmanager.h"
#include "image.h"
#include "managerpropform.h"
#include "ui_managerpropform.h"

#include <memory>

namespace kartelo {

void ManagerPropertyExecute(QWidget *owner, const TCardManager &manager, const TManagerPicturesAccept &accept)
{
    const auto form = std::make_unique<TManagerPropForm>(owner);
    form->ui->CardBackImage->Picture().Bitmap().Assign(&manager.BackBitmap);
    form->ui->CardMaskImage->Picture().Bitmap().Assign(&manager.MaskBitmap);
    if (form->exec() != TManagerPropForm::mrOk)
        return;
    // Both references point into the form, which is freed on return, so accept must copy what it
    // keeps.
    accept(form->ui->CardBackImage->Picture().Bitmap(), form->ui->CardMaskImage->Picture().Bitmap());
}

void ManagerPropertyExecute(QWidget *owner, TCardManager &manager)
{
    // Capturing manager by reference holds because accept runs, if at all, before this call
    // returns.
    ManagerPropertyExecute(owner, std::as_const(manager), [&manager](const TBitmap &back, const TBitmap &mask) {
        manager.BackBitmap.Assign(&back);
        manager.MaskBitmap.Assign(&mask);
    });
}

} // namespace kartelo
