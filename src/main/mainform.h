#pragma once

#include "setchange.h"
#include "setcommands.h"
#include "setdocument.h"
#include "setselection.h"

#include <QMainWindow>

#include <memory>

class QLabel;
class QMenu;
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

// The editor's one window: the kinds of the open set on the left, the cards of the current
// kind in the middle, the current card's details on the right. It composes three parts and
// joins them:
// - the open set as a document (TSetDocument: the set, its history, its file, its recovery
//   copy), whose reports it shows;
// - the selection (TSetSelection: the current kind and card, the selected cards, and when
//   each command is available, a named rule per row of the action table);
// - the commands and edits on them (TSetCommands), which the action table, the detail controls
//   and the lists run.
// The window builds the controls from mainform.ui (they keep the names it gives them), the
// menus and the action list, and brings the lists and the details panel up to date from what
// the other parts report. Nothing of the window is public but what the program's start needs
// and a read-only view of its state: tests find the controls and actions by their names and
// use them as a user does.
//
// Whenever control returns to the user, besides the selection's invariants: the detail
// controls are enabled exactly when the selection's CurrentCard is a card.
//
// Handlers nest synchronously: a refresh that selects a row runs that row's selection handler
// inside it, and filling a detail control runs that control's change handler inside it.
class TMainForm : public QMainWindow, private TSetView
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
    // The questions the document asks before Save goes over a file.
    bool AskUser(TSetDocument::TQuestion question);
    // The caption names the set's file (無題 while it has none) and the program, marked while
    // there are unsaved changes; the file's path is the window's file path, for desktops that
    // show it.
    void ShowTitle();

    // mainformactions.cpp: the action list, with when each command is available, and the
    // menus and buttons that show it.
    void CreateActions();
    void CreateMenus();
    // The action of that name; every name the window uses is in the action table.
    TAction *Action(const QString &name) const;
    // mainformoverview.cpp: the find, sort and statistics commands and their menus.
    void CreateOverviewCommands();
    // mainformdrop.cpp: files dropped on the window. A card set file opens as Open does; a
    // picture file on the card picture box or the preview loads as the picture command does,
    // while it is available.
    void CreateDropTargets();

    // mainformlists.cpp: the two lists.
    void RefreshHolderList();
    void RefreshCardList();
    bool CancelRenames() override;
    void HolderListViewSelectItem(QObject *Sender, QTreeWidgetItem *Item, bool Selected);
    void CardListViewSelectItem(QObject *Sender, QTreeWidgetItem *Item, bool Selected);
    // The current card follows the card list's selection: the keyboard's row while it is
    // selected, else the current card while its row stays selected, else the first selected.
    void FollowCardSelection();
    // The rows of the card list made anew from CurrentHolder, none selected, no card current.
    void RebuildCardRows();

    // mainformdetails.cpp: the details panel.
    void ShowCurrentCard();
    // Renders the current card and shows the result in the preview box.
    void ShowPreview();

    // mainformhistory.cpp: the window brought up to date after each step of the set's history,
    // done, undone or redone, from the history's report alone.
    // Brings the rows up to date (UpdateRows), keeps PreviewCard valid, restores the
    // selection the report asks for (RestoreSelection), scrolls the selected rows into view
    // and shows the current card.
    void SetChanged(const TSetChange &Change);
    // Removes, inserts or moves the one row the step touched (a card row only when its kind
    // is listed), or makes anew the rows of the kinds a step on several touched. Returns the
    // row the current card had when its row left the card list, else -1.
    int UpdateRows(const TSetChange &Change);
    // Selects what the step touched, or, for a step pushed with TSelectAfter::Kept, what is
    // left of the selection kept: when none of its cards is listed any more, the row that took
    // the place of the current card's.
    void RestoreSelection(const TSetChange &Change, const TSetSelection::TKeptSelection &kept, int lostCardRow);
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
    void SelectPlace(const TSetPlace &place) override;
    void ShowCardAt(qsizetype holder, qsizetype card) override;

    // The controls of mainform.ui, by their names (ui->HolderListView, ...).
    std::unique_ptr<Ui::TMainForm> ui;
    // The open set, from FormCreate to FormDestroy.
    TSetDocument *Document = nullptr;
    std::unique_ptr<TSetSelection> Selection;
    std::unique_ptr<TSetCommands> Commands;
    TActionList *ActionList = nullptr;
    QMenu *CardEditPopupMenu = nullptr;
    // The picture commands, on the menu bar and on the card's picture and preview.
    QMenu *CardBitmapPopupMenu = nullptr;
    QLabel *PicturesNote = nullptr;
};

} // namespace kartelo
