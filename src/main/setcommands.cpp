// What the commands do: new, open, save and save as a card set file, add a kind or a card,
// load and clear the current card's picture, edit the set's properties, undo and redo.

#include "setcommands.h"

#include "busywork.h"
#include "card.h"
#include "cardmanager.h"
#include "cardscommands.h"
#include "editcommands.h"
#include "errorbox.h"
#include "filename.h"
#include "fileopen.h"
#include "filesaveas.h"
#include "image.h"
#include "listcommands.h"
#include "listview.h"
#include "longtext.h"
#include "managerproperty.h"
#include "openpicturedialog.h"
#include "savepicturedialog.h"
#include "setdocument.h"
#include "sethistory.h"
#include "setselection.h"
#include "spinedit.h"
#include "ui_mainform.h"

#include <QApplication>
#include <QMessageBox>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

TSetCommands::TSetCommands(QWidget &window, Ui::TMainForm &controls, TSetSelection &selection, TSetView &view)
    : Window(&window), ui(&controls), Selection(selection), View(view)
{
    OpenPictureDialog = new TOpenPictureDialog(Window);
    OpenPictureDialog->setObjectName(u"OpenPictureDialog"_s);
    SavePictureDialog = new TSavePictureDialog(Window);
    SavePictureDialog->setObjectName(u"SavePictureDialog"_s);
}

TSetCommands::~TSetCommands() = default;

void TSetCommands::Attach(TSetDocument *document)
{
    Document = document;
    Manager = document ? &document->Manager() : nullptr;
    History = document ? &document->History() : nullptr;
}

void TSetCommands::FileNewExecute(QObject *)
{
    QMessageBox box(QMessageBox::Warning, u"確認"_s, u"新規作成、ほんまにいいの？"_s,
                    QMessageBox::Yes | QMessageBox::No, Window);
    box.setDefaultButton(QMessageBox::Yes);
    if (box.exec() != QMessageBox::Yes)
        return;
    Document->New();
}

// Replaces the set with the file's contents (TSetDocument::Open). When New, Open or Save As ran
// while the loader's box was shown, this Open is over: the set, its file name and the lists are
// the later command's.
void TSetCommands::FileOpenAccept(QObject *Sender) { Document->Open(static_cast<TFileOpen *>(Sender)->FileName()); }

// A file that did not begin as a card set file, or one changed on disk since a restored set was
// read from it, is replaced only once the user says Yes (the window's questions).
void TSetCommands::FileSaveExecute(QObject *) { Document->Save(); }

// When New, Open or Save As ran while the saver's box was shown, the set belongs to the file
// that command chose, and keeps it.
void TSetCommands::FileSaveAsAccept(QObject *Sender)
{
    Document->SaveAs(static_cast<TFileSaveAs *>(Sender)->FileName());
}

// The new kind is appended and selected, so it becomes the current kind.
void TSetCommands::AddCardHolderExecute(QObject *)
{
    View.CancelRenames();
    History->Push<TAddHolderCommand>();
}

// The new card is appended unselected: the current card stays.
void TSetCommands::AddCardExecute(QObject *)
{
    View.CancelRenames();
    History->PushWith<TAddCardCommand>(TSetChange::TSelectAfter::Kept, Selection.ListedHolder());
}

void TSetCommands::OpenCardBitmapExecute(QObject *)
{
    if (!OpenPictureDialog->Execute())
        return;
    LoadCardBitmap(OpenPictureDialog->FileName());
}

void TSetCommands::OpenCardBitmapFittedExecute(QObject *)
{
    if (!OpenPictureDialog->Execute())
        return;
    LoadCardBitmapFitted(OpenPictureDialog->FileName());
}

// As the picture button with the file chosen in its dialog: the dialog offers the file next.
void TSetCommands::DropCardBitmap(const QString &path)
{
    OpenPictureDialog->SetFileName(path);
    RunGuarded([&] { LoadCardBitmap(path); });
}

// A picture that cannot be loaded leaves the card, its picture and its preview as they were.
// The file is read and decoded on a thread of its own, the window showing the busy cursor, and
// the picture becomes the card's in one step once it is whole.
//
// The card set file holds pictures uncompressed, so a photo loaded as it is may make the file
// many times larger than every other card together: such a load asks first. A picture too large
// for any bitmap can only be fitted to the card, and the question says so.
void TSetCommands::LoadCardBitmap(const QString &path)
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
        QMessageBox box(QMessageBox::Question, u"確認"_s, text, buttons, Window);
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
    TPicture loaded = RunBusy(Window, [path] {
        TPicture picture;
        picture.LoadFromFile(path);
        picture.Bitmap(); // a photo becomes a bitmap here, an icon or metafile nothing
        return picture;
    });
    TPicture &picture = ui->CardBitmapImage->Picture();
    picture = std::move(loaded);
    History->Push<TEditFieldCommand>(Selection.CurrentPlace(), TSetField::Bitmap, picture.Bitmap());
}

void TSetCommands::LoadCardBitmapFitted(const QString &path)
{
    const TBitmap bitmap = RunBusy(Window, [path] { return ImportFittedPictureFile(path); });
    ui->CardBitmapImage->Picture().Bitmap().Assign(&bitmap);
    History->Push<TEditFieldCommand>(Selection.CurrentPlace(), TSetField::Bitmap, bitmap);
}

// The picture as the card holds it, named after the card.
void TSetCommands::SaveCardBitmapExecute(QObject *)
{
    SavePictureDialog->Save(Selection.CurrentCard->Bitmap, FromAnsi(Selection.CurrentCard->Name));
}

void TSetCommands::DeleteCardBitmapExecute(QObject *)
{
    ui->CardBitmapImage->Picture().Bitmap().Assign(nullptr);
    History->Push<TEditFieldCommand>(Selection.CurrentPlace(), TSetField::Bitmap, TBitmap());
}

// The selected cards go at once, without a question; the row that takes the place of the
// first of them becomes current.
void TSetCommands::DeleteCardExecute(QObject *)
{
    View.CancelRenames();
    const TSetPlace selection = Selection.CardSelection();
    History->Push<TCardsCommand>(u"カード削除"_s, selection, TSetPlace{});
}

// A kind with cards goes only once the user says Yes (No is the default); an empty one goes
// at once. The neighbouring kind becomes current, listed as any selected kind is.
void TSetCommands::DeleteCardHolderExecute(QObject *)
{
    View.CancelRenames();
    if (const qsizetype count = Selection.CurrentHolder->Count(); count > 0) {
        // Both at once: a name holding "%1" or "%2" stays as it is.
        const QString text = u"種類「%1」をカード%2枚ごと削除、ほんまにいいの？"_s.arg(
            ShownName(Selection.CurrentHolder->Name), QString::number(count));
        QMessageBox box(QMessageBox::Warning, u"確認"_s, text, QMessageBox::Yes | QMessageBox::No, Window);
        box.setDefaultButton(QMessageBox::No);
        if (box.exec() != QMessageBox::Yes)
            return;
    }
    History->Push<TDeleteHolderCommand>(Selection.ListedHolder());
}

// The copy goes right after the card and becomes current. Copies of several cards go, in
// their order, after the last of them, selected; the current card's copy becomes current.
void TSetCommands::DuplicateCardExecute(QObject *)
{
    View.CancelRenames();
    const TSetPlace selection = Selection.CardSelection();
    std::vector<std::unique_ptr<TCard>> copies;
    TSetPlace to{selection.Holder, -1, {}};
    for (const qsizetype index : selection.Cards) {
        copies.push_back(CopyOfCard(*Selection.CurrentHolder->Items(index)));
        to.Cards.push_back(selection.Cards.back() + qsizetype(to.Cards.size()) + 1);
        if (index == selection.Card)
            to.Card = to.Cards.back();
    }
    History->Push<TCardsCommand>(u"カード複製"_s, TSetPlace{}, to, std::move(copies), selection);
}

void TSetCommands::MoveCardUpExecute(QObject *) { MoveCurrentCard(-1); }
void TSetCommands::MoveCardDownExecute(QObject *) { MoveCurrentCard(+1); }
void TSetCommands::MoveCardHolderUpExecute(QObject *) { MoveCurrentHolder(-1); }
void TSetCommands::MoveCardHolderDownExecute(QObject *) { MoveCurrentHolder(+1); }

// The current card or kind moves one place, and stays current. Several cards selected move
// as a block, each passing the card next to it, and stay selected.
void TSetCommands::MoveCurrentCard(int by)
{
    View.CancelRenames();
    const TSetPlace selection = Selection.CardSelection();
    const TSetPlace to{selection.Holder, selection.Card + by, ShiftedCards(selection.Cards, by)};
    History->Push<TCardsCommand>(u"カードの移動"_s, selection, to);
}

void TSetCommands::MoveCurrentHolder(int by)
{
    View.CancelRenames();
    const qsizetype from = Selection.ListedHolder();
    History->Push<TMoveHolderCommand>(from, from + by);
}

// The set properties dialog, over the window, on the set's back and mask pictures; OK is one
// step for both.
void TSetCommands::ManagerPropertyExecute(QObject *)
{
    kartelo::ManagerPropertyExecute(Window, std::as_const(*Manager), [this](const TBitmap &back, const TBitmap &mask) {
        History->Push<TManagerPicturesCommand>(back, mask);
    });
}

// In a rename, the key is the rename's: as in any text field, the first undo leaves the set
// alone, and the rename ends cancelled (it would name a row the step may take away).
void TSetCommands::EditUndoExecute(QObject *)
{
    if (View.CancelRenames())
        return;
    FinishTyping();
    History->Undo();
}

void TSetCommands::EditRedoExecute(QObject *)
{
    if (View.CancelRenames())
        return;
    FinishTyping();
    History->Redo();
}

// A number typed outside 0..999 is pulled into range and written to the card, merged into the
// typing's step, as leaving the field does. The step undone or redone then holds what the
// field showed, and field and card agree at every point of the history.
void TSetCommands::FinishTyping()
{
    auto *edit = qobject_cast<TSpinEdit *>(QApplication::focusWidget());
    if (edit && edit->window() == Window && edit->isEnabled())
        edit->ClampValue();
}

} // namespace kartelo
