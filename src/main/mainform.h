#pragma once

#include "text.h"

#include <QMainWindow>

#include <memory>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QTreeWidgetItem;

namespace kartelo {

class TAction;
class TActionList;
class TCard;
class TCardHolder;
class TCardManager;
class TCheckBox;
class TFileExit;
class TFileOpen;
class TFileSaveAs;
class TImage;
class TListView;
class TMemo;
class TOpenPictureDialog;
class TSpinEdit;

// The editor's one window: the kinds of the open set on the left, the cards of the current
// kind in the middle, the current card's details on the right.
//
// State, kept by the window (see the invariants below):
// - Manager: the open set, created by FormCreate and freed by FormDestroy; emptied and
//   refilled, never replaced.
// - FileName: the path of the set's file; empty while the set has none.
// - CurrentHolder: the kind whose cards the card list shows, or none.
// - CurrentCard: the card the details panel shows, or none.
// - PreviewCard: the one card that keeps what its last render left behind (the preview's
//   pixels, the picture's decoded top-left), so that a walk through a large set does not
//   pile them up; the card shown, or the one shown last, or none.
//
// Whenever control returns to the user:
// 1. CurrentHolder is none exactly when no kind row is selected, else the selected row's kind.
// 2. CurrentCard is none or a card of CurrentHolder; none while CurrentHolder is none; a card
//    only while its row is the selected card row.
// 3. No row, no open rename and no current reference names a discarded kind or card.
// 4. The detail controls are enabled exactly when CurrentCard is a card.
//
// Handlers nest synchronously: a refresh that selects a row runs that row's selection handler
// inside it, and filling a detail control runs that control's change handler inside it.
class TMainForm : public QMainWindow
{
    Q_OBJECT

public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    // The controls, named after their role.
    QGroupBox *CardGenreGroupBox = nullptr;
    TListView *HolderListView = nullptr;
    QGroupBox *CardListGroupBox = nullptr;
    TListView *CardListView = nullptr;
    QGroupBox *CardDetailGroupBox = nullptr;
    QGroupBox *CardViewGroupBox = nullptr;
    TImage *CardPreviewImage = nullptr;
    QGroupBox *ImageGroupBox = nullptr;
    TImage *CardBitmapImage = nullptr;
    QPushButton *LoadImageButton = nullptr;
    QPushButton *Button1 = nullptr;
    QGroupBox *AbilityGroupBox = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label6 = nullptr;
    TSpinEdit *AddResSpinEdit = nullptr;
    TSpinEdit *SeriousSpinEdit = nullptr;
    TSpinEdit *ArashiSpinEdit = nullptr;
    TSpinEdit *AoriSpinEdit = nullptr;
    TSpinEdit *DqnSpinEdit = nullptr;
    TSpinEdit *MatariSpinEdit = nullptr;
    QGroupBox *AttributeGroupBox = nullptr;
    TCheckBox *SageCheckBox = nullptr;
    TCheckBox *TripCheckBox = nullptr;
    TCheckBox *KotehanCheckBox = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    TMemo *CardMsgMemo = nullptr;

    // The commands, in the order of the action list. Menu items and the two picture buttons
    // show these actions and run them.
    TActionList *ActionList = nullptr;
    TFileExit *FileExit = nullptr;
    TFileOpen *FileOpen = nullptr;
    TFileSaveAs *FileSaveAs = nullptr;
    TAction *FileSave = nullptr;
    TAction *FileNew = nullptr;
    TAction *AddCard = nullptr;
    TAction *AddCardHolder = nullptr;
    TAction *DeleteCard = nullptr;
    TAction *DeleteCardHolder = nullptr;
    TAction *OpenCardBitmap = nullptr;
    TAction *ManagerProperty = nullptr;
    TAction *DeleteCardBitmap = nullptr;

    // The drop-downs of the menu bar (its third item is ManagerProperty itself), the
    // separator of the file menu, and the pop-up menu of both lists.
    QMenu *File1 = nullptr;
    QAction *N1 = nullptr;
    QMenu *C1 = nullptr;
    QMenu *CardEditPopupMenu = nullptr;

    TOpenPictureDialog *OpenPictureDialog = nullptr;

    // Client area of the window.
    static constexpr int ClientWidth = 770;
    static constexpr int ClientHeight = 581;

private:
    friend class MainFormFixture;
    friend class TestMainForm;
    friend class TestMainFormCommands;

    void CreateControls();
    void CreateActions();
    void CreateMenus();
    void ConnectEvents();

    void FormCreate(QObject *Sender);
    void FormDestroy(QObject *Sender);

    void RefreshHolderList();
    void RefreshCardList();
    void ShowCurrentCard();
    // Ends a rename open in either list as cancelled, before the kinds and cards it may name
    // are discarded.
    void CancelRenames();

    void HolderListViewSelectItem(QObject *Sender, QTreeWidgetItem *Item, bool Selected);
    void CardListViewSelectItem(QObject *Sender, QTreeWidgetItem *Item, bool Selected);
    void HolderListViewEdited(QObject *Sender, QTreeWidgetItem *Item, AnsiString &S);
    void CardListViewEdited(QObject *Sender, QTreeWidgetItem *Item, AnsiString &S);

    // Availability of the commands: each sets its action's enabled state.
    void FileSaveUpdate(QObject *Sender);
    void AddCardUpdate(QObject *Sender);
    void OpenCardBitmapUpdate(QObject *Sender);
    void DeleteCardBitmapUpdate(QObject *Sender);

    // The commands. They run only while their action is available.
    void FileNewExecute(QObject *Sender);
    void FileOpenAccept(QObject *Sender);
    void FileSaveExecute(QObject *Sender);
    void FileSaveAsAccept(QObject *Sender);
    void AddCardHolderExecute(QObject *Sender);
    void AddCardExecute(QObject *Sender);
    void OpenCardBitmapExecute(QObject *Sender);
    void DeleteCardBitmapExecute(QObject *Sender);
    void ManagerPropertyExecute(QObject *Sender);
    // Steps 2 to 4 of the picture command: loads the file into the card picture box, copies it
    // into the current card and shows the new preview.
    void LoadCardBitmap(const QString &path);

    // Files dropped on the window: a card set file opens as Open does; a picture file on the
    // card picture box or the preview loads as the picture command does, while it is available.
    void CreateDropTargets();
    void DropCardBitmap(const QString &path);

    // The edits of the current card, one per detail control.
    void AddResSpinEditChange(QObject *Sender);
    void SeriousSpinEditChange(QObject *Sender);
    void ArashiSpinEditChange(QObject *Sender);
    void AoriSpinEditChange(QObject *Sender);
    void DqnSpinEditChange(QObject *Sender);
    void MatariSpinEditChange(QObject *Sender);
    void SageCheckBoxClick(QObject *Sender);
    void TripCheckBoxClick(QObject *Sender);
    void KotehanCheckBoxClick(QObject *Sender);
    void CardMsgMemoChange(QObject *Sender);

    // Stores a detail control's value into the current card through the card's setter and
    // redraws the preview; does nothing without a current card.
    template <typename Value>
    void EditCurrentCard(void (TCard::*setter)(Value), Value value);
    // Renders the current card and shows the result in the preview box.
    void ShowPreview();
    void KeepPreviewOf(TCard *card);

    std::unique_ptr<TCardManager> Manager;
    QString FileName;
    TCardHolder *CurrentHolder = nullptr;
    TCard *CurrentCard = nullptr;
    TCard *PreviewCard = nullptr;
    // Counts the runs of New (answered Yes), Open and Save As. The loader's and the saver's box
    // for a file that cannot be opened leaves the window usable; a command that finds the count
    // moved on when its loader or saver returns leaves FileName and the lists to the later one.
    quint64 FileCommands = 0;
};

} // namespace kartelo
