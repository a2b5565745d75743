// Files dropped on the window: a card set file anywhere opens as Open does, a picture file on
// the card picture box or the preview loads into the current card as the picture button does.
//
// A card set file has no signature, so the window takes a file that begins as every card set
// file begins when written (any name, none needed); a photo, a text or a song dropped by
// mistake is refused, and never replaces the open set. Open still opens any file.

#include "mainform.h"

#include "action.h"
#include "filedrop.h"
#include "fileopen.h"
#include "image.h"
#include "pictureformat.h"
#include "setfilestart.h"
#include "ui_mainform.h"

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

namespace {

bool Available(TAction *action)
{
    action->Update();
    return action->isEnabled();
}

} // namespace

void TMainForm::CreateDropTargets()
{
    auto *open = static_cast<TFileOpen *>(Action(u"FileOpen"_s));
    TAction *picture = Action(u"OpenCardBitmap"_s);
    new TFileDrop(
        this, [open](const QString &path) { return StartsAsCardSetFile(path) && Available(open); },
        [open](const QString &path) { open->Accept(path); });
    for (TImage *box : {ui->CardBitmapImage, ui->CardPreviewImage}) {
        new TFileDrop(
            box, [picture](const QString &path) { return IsPictureFileName(path) && Available(picture); },
            [this, picture](const QString &path) {
                if (Available(picture))
                    Commands->DropCardBitmap(path);
            });
    }
    // Text fields take text drops of their own; file drags go past them to the window.
    for (QWidget *control : findChildren<QWidget *>())
        if (control->acceptDrops() && control != ui->CardBitmapImage && control != ui->CardPreviewImage)
            PassFileDragsOn(control);
}

} // namespace kartelo
