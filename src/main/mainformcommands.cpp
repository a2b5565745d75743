// What the commands do: new, open, save and save as a card set file, add a kind or a card,
// load and clear the current card's picture, edit the set's properties.

#include "mainform.h"

#include "busywork.h"
#include "card.h"
#include "cardmanager.h"
#include "cardscommands.h"
#include "editcommands.h"
#include "filename.h"
#include "fileopen.h"
#include "filesaveas.h"
#include "image.h"
#include "listcommands.h"
#include "listview.h"
#include "longtext.h"
#include "managerproperty.h"
#include "openpicturedialog.h"
#include "recoverykeeper.h"
#include "savepicturedialog.h"
#include "setfilestart.h"
#include "sethistory.h"
#include "spinedit.h"
#include "ui_mainform.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

namespace {

// Whether a file at the path is there to be read, as the loader will try to.
bool CanOpenForReading(const QString &path)
{
    QFile file;
    return OpenRegularFile(file, path);
}

} // namespace

void TMainForm::FileNewExecute(QObject *)
{
    QMessageBox box(QMessageBox::Warning, u"確認"_s, u"新規作成、ほんまにいいの？"_s,
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::Yes);
    if (box.exec() != QMessageBox::Yes)
        return;
    ++FileCommands;
    CancelRenames();
    // Unsaved changes stay as a dropped copy, for 復元.
    Recovery->Drop();
    // The set's card back and mask pictures stay.
    Manager->Clear();
    History->Clear();
    RefreshHolderList();
    FileName.clear();
    FileTaken();
    FileIsNoSet = false;
}

// Replaces the set with the file's contents.
//
// A file that is there but cannot be read is reported and changes nothing, so that the set
// is neither lost nor later saved over that file. A name with no file behind it gives an
// empty set under that name, which Save then creates.
//
// The lists are rebuilt as soon as the set is emptied: the loader's box lets the user act
// while it is shown, and no row may name a discarded kind or card then. Save is unavailable
// until the set belongs to a file again. Loading that stops with an error leaves what was
// read, listed, and belonging to no file, so that Save cannot put it over any file.
//
// When New, Open or Save As ran while the loader's box was shown, this Open is over: the set,
// its file name and the lists are the later command's.
void TMainForm::FileOpenAccept(QObject *Sender)
{
    const QString path = static_cast<TFileOpen *>(Sender)->FileName();
    if (FileExists(path) && !CanOpenForReading(path)) {
        if (Manager->OnOpenFailure)
            Manager->OnOpenFailure(LoadCaption(), OpenFailureText());
        return;
    }
    const quint64 command = ++FileCommands;
    // Taken before loading, by the rule drops go by; a name with no file behind it is no
    // file to replace.
    const bool noSet = FileExists(path) && !StartsAsCardSetFile(path);
    CancelRenames();
    // Unsaved changes stay as a dropped copy, for 復元.
    Recovery->Drop();
    Manager->Clear();
    // No step of the set that was may touch what the file brings.
    History->Clear();
    FileName.clear();
    FileTaken();
    FileIsNoSet = false;
    RefreshHolderList();
    try {
        Manager->LoadFromFile(path);
    } catch (...) {
        if (command == FileCommands) {
            RefreshHolderList();
            // What was read belongs to no file: kept like a set never saved.
            Recovery->Changed();
        }
        throw;
    }
    if (command != FileCommands)
        return;
    FileName = path;
    FileIsNoSet = noSet;
    FileTaken();
    // The history starts with the set as the file holds it, also when steps were taken on the
    // empty set while the loader's box was shown.
    History->Clear();
    RefreshHolderList();
}

// A file that did not begin as a card set file when it was opened (a picture, a text opened by
// mistake, which opens as an empty set) is replaced only once the user says Yes; No is the
// default. Once saved, it is a card set file. A set restored from a recovery copy whose file
// changed on disk since it was read asks before its first Save goes over the file.
void TMainForm::FileSaveExecute(QObject *)
{
    if (FileIsNoSet) {
        QMessageBox box(
            QMessageBox::Warning, u"確認"_s,
            u"「%1」はカードのファイルとちゃうみたいやけど、上書きしてほんまにいいの？"_s.arg(ShownBaseName(FileName)),
            QMessageBox::Yes | QMessageBox::No, this);
        box.setDefaultButton(QMessageBox::No);
        if (box.exec() != QMessageBox::Yes)
            return;
    }
    if (FileChangedOnDisk && !ConfirmOverwrite())
        return;
    const QString path = FileName;
    const quint64 command = FileCommands;
    if (Manager->SaveToFile(path) && command == FileCommands) {
        FileIsNoSet = false;
        FileSaved();
    }
}

// When New, Open or Save As ran while the saver's box was shown, the set belongs to the file
// that command chose, and keeps it.
void TMainForm::FileSaveAsAccept(QObject *Sender)
{
    const QString path = static_cast<TFileSaveAs *>(Sender)->FileName();
    const quint64 command = ++FileCommands;
    const bool saved = Manager->SaveToFile(path);
    if (command != FileCommands)
        return;
    FileName = path;
    FileIsNoSet = false;
    if (saved)
        FileSaved();
    else
        Recovery->SetFile(FileName, std::nullopt);
}

// The new kind is appended and selected, so it becomes the current kind.
void TMainForm::AddCardHolderExecute(QObject *)
{
    CancelRenames();
    History->Push<TAddHolderCommand>();
}

// The new card is appended unselected: the current card stays.
void TMainForm::AddCardExecute(QObject *)
{
    CancelRenames();
    History->PushWith<TAddCardCommand>(TSetChange::TSelectAfter::Kept, ListedHolder());
}

void TMainForm::OpenCardBitmapExecute(QObject *)
{
    if (!OpenPictureDialog->Execute())
        return;
    LoadCardBitmap(OpenPictureDialog->FileName());
}

void TMainForm::OpenCardBitmapFittedExecute(QObject *)
{
    if (!OpenPictureDialog->Execute())
        return;
    LoadCardBitmapFitted(OpenPictureDialog->FileName());
}

// A picture that cannot be loaded leaves the card, its picture and its preview as they were.
// The file is read and decoded on a thread of its own, the window showing the busy cursor, and
// the picture becomes the card's in one step once it is whole.
//
// The card set file holds pictures uncompressed, so a photo loaded as it is may make the file
// many times larger than every other card together: such a load asks first. A picture too large
// for any bitmap can only be fitted to the card, and the question says so.
void TMainForm::LoadCardBitmap(const QString &path)
{
    if (const TPlainImport plain = PlainImportOf(path); plain.Bytes > kLargePictureBytes) {
        const QString size = QString::number(double(plain.Bytes) / 1e6, 'f', 1);
        const QString text = plain.TooLarge
            ? u"「%1」は大きすぎて、このままでは読み込めません（%2 MB）。\n"
              "カードに合わせて縮小して読み込みますか？"_s.arg(ShownBaseName(path), size)
            : u"「%1」をこのまま読み込むと、カード1枚で %2 MB になります。\n"
              "カードに合わせて縮小して読み込みますか？\n\n"
              "はい: カードに合わせて読み込み\nいいえ: このまま読み込み"_s.arg(ShownBaseName(path), size);
        const QMessageBox::StandardButtons buttons = plain.TooLarge
            ? QMessageBox::Yes | QMessageBox::Cancel
            : QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        QMessageBox box(QMessageBox::Question, u"確認"_s, text, buttons, this);
        box.setDefaultButton(QMessageBox::Yes);
        switch (box.exec()) {
        case QMessageBox::Yes:
            LoadCardBitmapFitted(path);
            return;
        case QMessageBox::No:
            break;
        default:
            return;
        }
    }
    TPicture loaded = RunBusy(this, [path] {
        TPicture picture;
        picture.LoadFromFile(path);
        picture.Bitmap(); // a photo becomes a bitmap here, an icon or metafile nothing
        return picture;
    });
    TPicture &picture = ui->CardBitmapImage->Picture();
    picture = std::move(loaded);
    History->Push<TEditFieldCommand>(CurrentPlace(), TSetField::Bitmap, picture.Bitmap());
}

void TMainForm::LoadCardBitmapFitted(const QString &path)
{
    const TBitmap bitmap = RunBusy(this, [path] { return ImportFittedPictureFile(path); });
    ui->CardBitmapImage->Picture().Bitmap().Assign(&bitmap);
    History->Push<TEditFieldCommand>(CurrentPlace(), TSetField::Bitmap, bitmap);
}

// The picture as the card holds it, named after the card.
void TMainForm::SaveCardBitmapExecute(QObject *)
{
    SavePictureDialog->Save(CurrentCard->Bitmap, FromAnsi(CurrentCard->Name));
}

void TMainForm::DeleteCardBitmapExecute(QObject *)
{
    ui->CardBitmapImage->Picture().Bitmap().Assign(nullptr);
    History->Push<TEditFieldCommand>(CurrentPlace(), TSetField::Bitmap, TBitmap());
}

// The selected cards go at once, without a question; the row that takes the place of the
// first of them becomes current.
void TMainForm::DeleteCardExecute(QObject *)
{
    CancelRenames();
    const TSetPlace selection = CardSelection();
    History->Push<TCardsCommand>(u"カード削除"_s, selection, TSetPlace{});
}

// A kind with cards goes only once the user says Yes (No is the default); an empty one goes
// at once. The neighbouring kind becomes current, listed as any selected kind is.
void TMainForm::DeleteCardHolderExecute(QObject *)
{
    CancelRenames();
    if (const qsizetype count = CurrentHolder->Count(); count > 0) {
        // Both at once: a name holding "%1" or "%2" stays as it is.
        const QString text = u"種類「%1」をカード%2枚ごと削除、ほんまにいいの？"_s.arg(ShownName(CurrentHolder->Name),
                                                                                       QString::number(count));
        QMessageBox box(QMessageBox::Warning, u"確認"_s, text, QMessageBox::Yes | QMessageBox::No, this);
        box.setDefaultButton(QMessageBox::No);
        if (box.exec() != QMessageBox::Yes)
            return;
    }
    History->Push<TDeleteHolderCommand>(ListedHolder());
}

// The copy goes right after the card and becomes current. Copies of several cards go, in
// their order, after the last of them, selected; the current card's copy becomes current.
void TMainForm::DuplicateCardExecute(QObject *)
{
    CancelRenames();
    const TSetPlace selection = CardSelection();
    std::vector<std::unique_ptr<TCard>> copies;
    TSetPlace to{selection.Holder, -1, {}};
    for (const qsizetype index : selection.Cards) {
        copies.push_back(CopyOfCard(*CurrentHolder->Items(index)));
        to.Cards.push_back(selection.Cards.back() + qsizetype(to.Cards.size()) + 1);
        if (index == selection.Card)
            to.Card = to.Cards.back();
    }
    History->Push<TCardsCommand>(u"カード複製"_s, TSetPlace{}, to, std::move(copies), selection);
}

void TMainForm::MoveCardUpExecute(QObject *) { MoveCurrentCard(-1); }
void TMainForm::MoveCardDownExecute(QObject *) { MoveCurrentCard(+1); }
void TMainForm::MoveCardHolderUpExecute(QObject *) { MoveCurrentHolder(-1); }
void TMainForm::MoveCardHolderDownExecute(QObject *) { MoveCurrentHolder(+1); }

// The current card or kind moves one place, and stays current. Several cards selected move
// as a block, each passing the card next to it, and stay selected.
void TMainForm::MoveCurrentCard(int by)
{
    CancelRenames();
    const TSetPlace selection = CardSelection();
    const TSetPlace to{selection.Holder, selection.Card + by, ShiftedCards(selection.Cards, by)};
    History->Push<TCardsCommand>(u"カードの移動"_s, selection, to);
}

void TMainForm::MoveCurrentHolder(int by)
{
    CancelRenames();
    const qsizetype from = ListedHolder();
    History->Push<TMoveHolderCommand>(from, from + by);
}

// The set properties dialog, over the window, on the set's back and mask pictures; OK is one
// step for both.
void TMainForm::ManagerPropertyExecute(QObject *)
{
    kartelo::ManagerPropertyExecute(this, std::as_const(*Manager), [this](const TBitmap &back, const TBitmap &mask) {
        History->Push<TManagerPicturesCommand>(back, mask);
    });
}

// In a rename, the key is the rename's: as in any text field, the first undo leaves the set
// alone, and the rename ends cancelled (it would name a row the step may take away).
void TMainForm::EditUndoExecute(QObject *)
{
    if (CancelRenames())
        return;
    FinishTyping();
    History->Undo();
}

void TMainForm::EditRedoExecute(QObject *)
{
    if (CancelRenames())
        return;
    FinishTyping();
    History->Redo();
}

// A number typed outside 0..999 is pulled into range and written to the card, merged into the
// typing's step, as leaving the field does. The step undone or redone then holds what the
// field showed, and field and card agree at every point of the history.
void TMainForm::FinishTyping()
{
    auto *edit = qobject_cast<TSpinEdit *>(QApplication::focusWidget());
    if (edit && edit->window() == this && edit->isEnabled())
        edit->ClampValue();
}

} // namespace kartelo
