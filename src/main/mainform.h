#pragma once

#include "fieldwrite.h"
#include "recoveryfolder.h"
#include "setchange.h"
#include "text.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTreeWidgetItem;

namespace kartelo {

namespace Ui {
class TMainForm;
} // namespace Ui

class TAction;
class TActionList;
class TCard;
class TCardHolder;
class TCardManager;
class TListView;
class TOpenPictureDialog;
class TSavePictureDialog;
class TRecoveryKeeper;
class TRecoveryLock;
class TSetHistory;
class TFindForm;
class TStatsForm;

// The editor's one window: the kinds of the open set on the left, the cards of the current
// kind in the middle, the current card's details on the right. The controls are laid out in
// mainform.ui and keep the names it gives them; the commands are the actions of one action
// list, made from the table in mainformactions.cpp. Nothing of the window is public but what
// the program's start needs and a read-only view of its state: tests find the controls and
// actions by their names and use them as a user does.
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
    // mainform.cpp
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    // Opens the file as a choice of that path in the Open dialog does (the same boxes, errors
    // and FileName), once the event loop runs. For a file named on the command line.
    void OpenAtStart(const QString &path);

    // What the window holds, as it is at the call: for tests and diagnostics, never to act on.
    struct TState
    {
        const TCardManager *Manager;
        QString FileName;
        const TCardHolder *CurrentHolder;
        const TCard *CurrentCard;
    };
    TState State() const;

    // mainformrecovery.cpp: recovery copies of the set while it has unsaved changes.
    // At start: offers back, one box each, the copies of editors that ended abnormally, after
    // removing old dropped copies.
    void OfferRecovery();
    // The list of every copy kept, as the 復元 command shows it.
    void ShowRecoveryList();
    // The program is ending (logout, a signal to end): the copy of unsaved changes is written
    // and marked as dropped before this returns.
    void RecordEnd();

protected:
    // Closing keeps unsaved changes as a dropped copy, without a question.
    void closeEvent(QCloseEvent *event) override;

private:
    // mainform.cpp: the window around the form, its events, its start and end.
    void SetUpWindow();
    void ConnectEvents();
    void FormCreate(QObject *Sender);
    void FormDestroy(QObject *Sender);

    // mainformactions.cpp: the action list, the menus and buttons that show it, and when each
    // command is available.
    void CreateActions();
    void CreateMenus();
    // The action of that name; every name the window uses is in the action table.
    TAction *Action(const QString &name) const;
    void FileSaveUpdate(QObject *Sender);
    void AddCardUpdate(QObject *Sender);
    void OpenCardBitmapUpdate(QObject *Sender);
    void DeleteCardBitmapUpdate(QObject *Sender);
    void OpenCardBitmapFittedUpdate(QObject *Sender);
    void SaveCardBitmapUpdate(QObject *Sender);
    void DeleteCardUpdate(QObject *Sender);
    void DeleteCardHolderUpdate(QObject *Sender);
    void DuplicateCardUpdate(QObject *Sender);
    void MoveCardUpUpdate(QObject *Sender);
    void MoveCardDownUpdate(QObject *Sender);
    void MoveCardHolderUpUpdate(QObject *Sender);
    void MoveCardHolderDownUpdate(QObject *Sender);
    void EditUndoUpdate(QObject *Sender);
    void EditCutUpdate(QObject *Sender);
    void EditCopyUpdate(QObject *Sender);
    void EditPasteUpdate(QObject *Sender);
    void EditSelectAllUpdate(QObject *Sender);
    void EditRedoUpdate(QObject *Sender);
    void FileRecoverUpdate(QObject *Sender);

    // mainformcommands.cpp: the commands. They run only while their action is available.
    void FileNewExecute(QObject *Sender);
    void FileOpenAccept(QObject *Sender);
    void FileSaveExecute(QObject *Sender);
    void FileSaveAsAccept(QObject *Sender);
    void AddCardHolderExecute(QObject *Sender);
    void AddCardExecute(QObject *Sender);
    void OpenCardBitmapExecute(QObject *Sender);
    void DeleteCardBitmapExecute(QObject *Sender);
    void OpenCardBitmapFittedExecute(QObject *Sender);
    void SaveCardBitmapExecute(QObject *Sender);
    void ManagerPropertyExecute(QObject *Sender);
    void DeleteCardExecute(QObject *Sender);
    void DeleteCardHolderExecute(QObject *Sender);
    void DuplicateCardExecute(QObject *Sender);
    void MoveCardUpExecute(QObject *Sender);
    void MoveCardDownExecute(QObject *Sender);
    void MoveCardHolderUpExecute(QObject *Sender);
    void MoveCardHolderDownExecute(QObject *Sender);
    // The selected cards move one place as a block.
    void MoveCurrentCard(int by);
    void MoveCurrentHolder(int by);
    // Undo and redo of the set's last step, shown as it was left (see FieldChanged, SetChanged).
    // An open rename takes the key for itself: it ends as cancelled and the set stays as it is.
    // Typing in an ability field ends first as leaving the field ends it.
    void EditUndoExecute(QObject *Sender);
    // mainformclipboard.cpp: the clipboard, select all and bringing in another set's kinds.
    // With the focus in a text field (the memo, an ability, a rename) cut, copy and paste
    // work on its text; elsewhere on the selected cards, or, with the focus in the kind list,
    // on the current kind with its cards. Paste takes what the clipboard holds: kinds go after
    // the current kind, cards (or rows of a spreadsheet) after the current card.
    void EditCutExecute(QObject *Sender);
    void EditCopyExecute(QObject *Sender);
    void EditPasteExecute(QObject *Sender);
    void EditSelectAllExecute(QObject *Sender);
    void FileImportAccept(QObject *Sender);
    QWidget *FocusedInWindow() const;
    // The text field of the window that has the focus, or none.
    QWidget *FocusedTextField() const;
    // Cuts, copies or pastes in the focused text field; false when no text field has the focus.
    bool EditInTextField(const std::function<void(QLineEdit *)> &line,
                         const std::function<void(QPlainTextEdit *)> &text) const;
    bool KindListFocused() const;
    // Puts the selected cards, or the current kind, on the clipboard.
    void CopySelection(bool kind);
    void EditRedoExecute(QObject *Sender);
    void FinishTyping();
    // Steps 2 to 4 of the picture command: loads the file into the card picture box, copies it
    // into the current card and shows the new preview. A picture that would add more than
    // kLargePictureBytes to the card is offered fitted to the card first.
    void LoadCardBitmap(const QString &path);
    // The same with the picture scaled to fit the card, centred on white.
    void LoadCardBitmapFitted(const QString &path);

    // mainformrecovery.cpp
    void CreateRecovery();
    // Whether the set differs from its file: the history is off its clean point, or, for a
    // set of no file, it has a kind.
    bool Unsaved() const;
    // The set now belongs to FileName as the file is now (opened or saved), or to no file.
    void FileTaken();
    // After a successful Save or Save As to FileName.
    void FileSaved();
    // The command 復元: the list of copies, and the chosen one restored.
    void FileRecoverExecute(QObject *Sender);
    // Replaces the set with the copy, as unsaved changes of the file it belongs to; false,
    // with nothing changed, when it cannot be read or another editor has taken it. The copy's
    // lock is taken here unless the caller holds it already.
    bool RestoreCopy(const TRecoveryFolder::TEntry &entry, std::unique_ptr<TRecoveryLock> lock = nullptr);
    // Save over a file changed on disk since the set was read from it asks first.
    bool ConfirmOverwrite();
    void RefreshCopiesKept();

    // mainformlists.cpp: the two lists.
    void RefreshHolderList();
    void RefreshCardList();
    // Ends a rename open in either list as cancelled, before the kinds and cards it may name
    // are discarded. Returns whether one was open.
    bool CancelRenames();
    void HolderListViewSelectItem(QObject *Sender, QTreeWidgetItem *Item, bool Selected);
    void CardListViewSelectItem(QObject *Sender, QTreeWidgetItem *Item, bool Selected);
    void HolderListViewEdited(QObject *Sender, QTreeWidgetItem *Item, AnsiString &S);
    void CardListViewEdited(QObject *Sender, QTreeWidgetItem *Item, AnsiString &S);
    // A row dragged within its list moves its kind or card there; a card row dropped on a kind
    // row moves the card to the end of that kind.
    void HolderListViewMoveRow(QObject *Sender, int From, int To);
    void CardListViewMoveRows(QObject *Sender, const QList<int> &Rows, int To);
    void HolderListViewDropRows(QObject *Sender, TListView *Source, const QList<int> &Rows, QTreeWidgetItem *Target);
    // The current card follows the card list's selection: the keyboard's row while it is
    // selected, else the current card while its row stays selected, else the first selected.
    void FollowCardSelection();
    // The indexes of the selected cards, ascending, and as a place of the listed kind whose
    // Card is the current card (the selection itself always, also for one card).
    std::vector<qsizetype> SelectedCards() const;
    TSetPlace CardSelection() const;
    // The rows of the card list made anew from CurrentHolder, none selected, no card current.
    void RebuildCardRows();

    // mainformdetails.cpp: the details panel and the edits of the current card, one per
    // detail control.
    void ShowCurrentCard();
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
    // Stores a detail control's value into the current card as a step of the history (its
    // report redraws the preview); does nothing without a current card, and nothing while the
    // panel is being filled (ShowingCard): showing a card never changes it.
    void EditCurrentCard(TSetField field, const TFieldValue &value);
    // The current card's place in the set.
    TSetPlace CurrentPlace() const;
    // Renders the current card and shows the result in the preview box.
    void ShowPreview();
    void KeepPreviewOf(TCard *card);

    // mainformhistory.cpp: the set's undo history, and the window brought up to date after
    // each step, done, undone or redone, from the history's report alone.
    void CreateHistory();
    // Brings the rows up to date (UpdateRows), keeps PreviewCard valid, restores the
    // selection the report asks for (RestoreSelection), scrolls the selected rows into view
    // and shows the current card.
    void SetChanged(const TSetChange &Change);
    // Removes, inserts or moves the one row the step touched (a card row only when its kind
    // is listed), or makes anew the rows of the kinds a step on several touched. Returns the
    // row the current card had when its row left the card list, else -1.
    int UpdateRows(const TSetChange &Change);
    // The selection as the user had it (cards by their objects), taken before the rows change.
    struct TKeptSelection
    {
        std::vector<const TCard *> Cards;
        const TCard *Current = nullptr;
    };
    TKeptSelection KeepCardSelection() const;
    // Selects what the step touched, or, for a step pushed with TSelectAfter::Kept, what is
    // left of the selection kept: when none of its cards is listed any more, the row that took
    // the place of the current card's.
    void RestoreSelection(const TSetChange &Change, const TKeptSelection &kept, int lostCardRow);
    void UpdateRenamedRow(const TSetChange &Change);
    // A step that changed one value, no rows. Done by the user: the control shows the value
    // already, so only a renamed row's caption or the card's preview is brought up to date.
    // Undone or redone: its kind and card are selected, scrolled to and shown afresh (the set's
    // pictures touch nothing in the window).
    void FieldChanged(const TSetChange &Change);
    // The set's back and mask pictures are not on screen: a step on them undone or redone is
    // told in a note under the menu bar's item of the set properties, for a few seconds.
    void ShowPicturesNote(TSetChange::TCause Cause);
    // Typing merges into one step until the focus moves to another control of the window.
    void FocusChanged(QWidget *now);
    void SelectPlace(const TSetPlace &place);
    // The index of the listed kind in the set, and of the current card in it; -1 for none.
    qsizetype ListedHolder() const;
    qsizetype CurrentCardIndex() const;

    // mainformdrop.cpp: files dropped on the window. A card set file opens as Open does; a
    // picture file on the card picture box or the preview loads as the picture command does,
    // while it is available.
    void CreateDropTargets();
    void DropCardBitmap(const QString &path);

    // mainformoverview.cpp: finding a card, sorting a kind and the set's statistics.
    void CreateOverviewCommands();
    void EditFindExecute(QObject *Sender);
    void EditFindNextExecute(QObject *Sender);
    void EditFindPreviousExecute(QObject *Sender);
    // Finds the next (previous) card the find box asks for and shows it; returns what the box
    // says about it.
    QString FindAndShow(bool backward);
    // Selects the kind and the card, scrolls to them and shows the card.
    void ShowCardAt(qsizetype holder, qsizetype card);
    void SortCardsUpdate(QObject *Sender);
    // Puts the current kind's cards in order of the key (0 the name, 1 to 6 the abilities).
    void SortCards(int key, bool descending);
    void StatisticsExecute(QObject *Sender);
    // The set may have changed: the statistics window follows it.
    void OverviewChanged();

    // The controls of mainform.ui, by their names (ui->HolderListView, ...).
    std::unique_ptr<Ui::TMainForm> ui;
    TActionList *ActionList = nullptr;
    QMenu *CardEditPopupMenu = nullptr;
    // The picture commands, on the menu bar and on the card's picture and preview.
    QMenu *CardBitmapPopupMenu = nullptr;
    TOpenPictureDialog *OpenPictureDialog = nullptr;
    TFindForm *FindForm = nullptr;   // made when first asked for
    TStatsForm *StatsForm = nullptr; // made when first asked for
    TSavePictureDialog *SavePictureDialog = nullptr;
    QLabel *PicturesNote = nullptr;

    std::unique_ptr<TCardManager> Manager;
    // Every change of the set's lists is a step of this history; created after Manager and
    // freed before it.
    std::unique_ptr<TSetHistory> History;
    // While ShowCurrentCard fills the details panel: the change handlers it raises write
    // nothing.
    bool ShowingCard = false;
    // The control of the window that had the focus last.
    QPointer<QWidget> FocusedControl;
    QString FileName;
    // Whether the file FileName names did not begin as a card set file when it was opened (a
    // picture, a text): Save asks before it replaces it.
    bool FileIsNoSet = false;
    TCardHolder *CurrentHolder = nullptr;
    TCard *CurrentCard = nullptr;
    TCard *PreviewCard = nullptr;
    // Counts the runs of New (answered Yes), Open and Save As. The loader's and the saver's box
    // for a file that cannot be opened leaves the window usable; a command that finds the count
    // moved on when its loader or saver returns leaves FileName and the lists to the later one.
    quint64 FileCommands = 0;
    // The recovery copy of the set; created after Manager and History's report, freed before
    // them.
    TRecoveryKeeper *Recovery = nullptr;
    // The set was restored from a copy while its file changed on disk: the next Save asks.
    bool FileChangedOnDisk = false;
    // Whether any copy is kept for 復元, as last looked.
    bool CopiesKept = false;
};

} // namespace kartelo
