#pragma once

#include "fieldwrite.h"
#include "recoveryfolder.h"
#include "setchange.h"
#include "text.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QLineEdit;
class QPlainTextEdit;
class QTreeWidgetItem;
class QWidget;

namespace kartelo {

namespace Ui {
class TMainForm;
} // namespace Ui

class TCardManager;
class TFindForm;
class TListView;
class TOpenPictureDialog;
class TRecoveryLock;
class TSavePictureDialog;
class TSetDocument;
class TSetHistory;
class TSetSelection;
class TStatsForm;

// What the window shows of the set, as the commands need it moved.
class TSetView
{
public:
    // Ends a rename open in either list as cancelled, before the kinds and cards it may name
    // are discarded. Returns whether one was open.
    virtual bool CancelRenames() = 0;
    // Selects the kind of the place, as a click on its row does, then the card(s) of the place.
    virtual void SelectPlace(const TSetPlace &place) = 0;
    // Selects the kind and the card, scrolls to them and shows the card.
    virtual void ShowCardAt(qsizetype holder, qsizetype card) = 0;

protected:
    ~TSetView() = default;
};

// The window's commands and edits on the open set and its selection: what each command of
// the action table does, each edit of a detail control and of a list row. A command runs only
// while its action is available (TSetSelection::TRule); its boxes and dialogs are the window's.
class TSetCommands
{
public:
    TSetCommands(QWidget &window, Ui::TMainForm &controls, TSetSelection &selection, TSetView &view);
    ~TSetCommands();

    // The set the commands work on, from the window's start to its end.
    void Attach(TSetDocument *document);

    // While the window fills the details panel: the change handlers it raises write nothing.
    bool ShowingCard = false;

    // setcommands.cpp: the file and the card commands.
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
    // Undo and redo of the set's last step, shown as it was left. An open rename takes the key
    // for itself: it ends as cancelled and the set stays as it is. Typing in an ability field
    // ends first as leaving the field ends it.
    void EditUndoExecute(QObject *Sender);
    void EditRedoExecute(QObject *Sender);
    // A picture file dropped on the card's picture or preview: as the picture button with the
    // file chosen in its dialog, while that command is available.
    void DropCardBitmap(const QString &path);

    // setcommandsclipboard.cpp: the clipboard, select all and bringing in another set's kinds.
    // With the focus in a text field (the memo, an ability, a rename) cut, copy and paste
    // work on its text; elsewhere on the selected cards, or, with the focus in the kind list,
    // on the current kind with its cards. Paste takes what the clipboard holds: kinds go after
    // the current kind, cards (or rows of a spreadsheet) after the current card.
    void EditCutExecute(QObject *Sender);
    void EditCopyExecute(QObject *Sender);
    // The current card's preview onto the clipboard as a picture at twice its size, each pixel
    // a sharp square, for pasting into a chat or a document.
    void EditCopyImageExecute(QObject *Sender);
    void EditPasteExecute(QObject *Sender);
    void EditSelectAllExecute(QObject *Sender);
    void FileImportAccept(QObject *Sender);

    // setcommandsedits.cpp: the edits of the current card, one per detail control, and of the
    // rows of the two lists (renames, rows dragged).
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
    void HolderListViewEdited(QObject *Sender, QTreeWidgetItem *Item, AnsiString &S);
    void CardListViewEdited(QObject *Sender, QTreeWidgetItem *Item, AnsiString &S);
    // A row dragged within its list moves its kind or card there; a card row dropped on a kind
    // row moves the card to the end of that kind.
    void HolderListViewMoveRow(QObject *Sender, int From, int To);
    void CardListViewMoveRows(QObject *Sender, const QList<int> &Rows, int To);
    void HolderListViewDropRows(QObject *Sender, TListView *Source, const QList<int> &Rows, QTreeWidgetItem *Target);

    // setcommandsrecovery.cpp: the command 復元: the list of copies, and the chosen one
    // restored.
    void FileRecoverExecute(QObject *Sender);
    // Replaces the set with the copy (TSetDocument::Restore), saying in a box why it cannot,
    // and shows its first kind's first card, ready to edit; false when nothing changed.
    bool RestoreCopy(const TRecoveryFolder::TEntry &entry, std::unique_ptr<TRecoveryLock> lock = nullptr);

    // setcommandsoverview.cpp: finding a card, sorting a kind and the set's statistics.
    void EditFindExecute(QObject *Sender);
    void EditFindNextExecute(QObject *Sender);
    void EditFindPreviousExecute(QObject *Sender);
    // Puts the current kind's cards in order of the key (0 the name, 1 to 6 the abilities).
    void SortCards(int key, bool descending);
    void StatisticsExecute(QObject *Sender);
    // The set may have changed: the statistics window follows it.
    void OverviewChanged();

private:
    // The selected cards move one place as a block.
    void MoveCurrentCard(int by);
    void MoveCurrentHolder(int by);
    // A number typed outside 0..999 is pulled into range and written to the card.
    void FinishTyping();
    // Steps 2 to 4 of the picture command: loads the file into the card picture box, copies it
    // into the current card and shows the new preview. A picture that would add more than
    // kLargePictureBytes to the card is offered fitted to the card first.
    void LoadCardBitmap(const QString &path);
    // The same with the picture scaled to fit the card, centred on white.
    void LoadCardBitmapFitted(const QString &path);
    // Cuts, copies or pastes in the focused text field; false when no text field has the focus.
    bool EditInTextField(const std::function<void(QLineEdit *)> &line,
                         const std::function<void(QPlainTextEdit *)> &text) const;
    // Puts the selected cards, or the current kind, on the clipboard.
    void CopySelection(bool kind);
    // Stores a detail control's value into the current card as a step of the history (its
    // report redraws the preview); does nothing without a current card, and nothing while the
    // panel is being filled (ShowingCard): showing a card never changes it.
    void EditCurrentCard(TSetField field, const TFieldValue &value);
    // Finds the next (previous) card the find box asks for and shows it; returns what the box
    // says about it.
    QString FindAndShow(bool backward);

    QWidget *const Window;
    Ui::TMainForm *const ui;
    TSetSelection &Selection;
    TSetView &View;
    TSetDocument *Document = nullptr;
    TCardManager *Manager = nullptr;
    TSetHistory *History = nullptr;
    TOpenPictureDialog *OpenPictureDialog = nullptr;
    TSavePictureDialog *SavePictureDialog = nullptr;
    TFindForm *FindForm = nullptr;   // made when first asked for
    TStatsForm *StatsForm = nullptr; // made when first asked for
};

} // namespace kartelo
