// Files dropped on the window: a card set file anywhere opens as Open does, a picture file on
// the card picture box or the preview loads into the current card as the picture button does.
//
// A card set file has no signature, so the window takes a file that begins as every card set
// file begins when written (any name, none needed); a photo, a text or a song dropped by
// mistake is refused, and never replaces the open set. Open still opens any file.

#include "mainform.h"

#include "action.h"
#include "errorbox.h"
#include "filedrop.h"
#include "fileopen.h"
#include "image.h"
#include "openpicturedialog.h"
#include "pictureformat.h"
#include "setfilestart.h"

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
    new TFileDrop(
        this, [this](const QString &path) { return StartsAsCardSetFile(path) && Available(FileOpen); },
        [this](const QString &path) { FileOpen->Accept(path); });
    for (TImage *box : {CardBitmapImage, CardPreviewImage}) {
        new TFileDrop(
            box, [this](const QString &path) { return IsPictureFileName(path) && Available(OpenCardBitmap); },
            [this](const QString &path) { DropCardBitmap(path); });
    }
    // Text fields take text drops of their own; file drags go past them to the window.
    for (QWidget *control : findChildren<QWidget *>())
        if (control->acceptDrops() && control != CardBitmapImage && control != CardPreviewImage)
            PassFileDragsOn(control);
}

// As the picture button with the file chosen in its dialog: the dialog offers the file next.
void TMainForm::DropCardBitmap(const QString &path)
{
    if (!Available(OpenCardBitmap))
        return;
    OpenPictureDialog->SetFileName(path);
    RunGuarded([&] { LoadCardBitmap(path); });
}

} // namespace kartelo
