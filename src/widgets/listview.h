#pragma once

#include "text.h"

#include <QPersistentModelIndex>
#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace kartelo {

// One row to add: its caption (code page 932 bytes, read before the row is made, so they must
// outlive only the call that gives them) and its data pointer.
struct TListRow
{
    std::string_view Caption;
    void *Data = nullptr;
};

// A list of named rows in report style: one column with a header, single selection (or, with
// SetMultiSelect, the extended selection of desktop lists: Shift extends it, Ctrl adds or
// takes away a row), the selected rows highlighted also while the list has no focus, every
// caption editable in place.
//
// A plain click selects its row alone, also a row that was selected among others. A plain
// click on the row that was already the only one selected opens its rename once the
// double-click interval has passed, unless a double click, a drag, any key, a press of any
// button anywhere, the wheel or the list losing the focus comes first; a rename once open
// stays until the user ends it. F2 opens it at once.
//
// Each row holds a caption (code page 932 bytes, shown converted) and a non-owning data
// pointer. A caption that nobody edits keeps its exact bytes. A caption is converted for
// display only when something shows or reads its text, so that listing many rows costs
// little more than the rows themselves. A caption longer than kRowShownBytes (longtext.h) is
// held as its head only, shown after a mark that says it is cut; an in-place edit of it starts
// from the head, and accepting the head unchanged raises nothing.
//
// Events, all raised synchronously:
// - OnSelectItem(item, selected) each time a row's selected state flips, by the user or by
//   the program. When the selection moves, the old row's event (false) comes before the new
//   row's (true). Selecting the selected row again raises nothing; removing rows raises
//   nothing, and no other row takes the selection of a removed one; a moved row keeps its
//   state and raises nothing.
// - OnEdited(item, text) when the user accepts an in-place edit; text may be empty and the
//   handler may change it. After the handler returns the row's caption is set to the text.
//   A cancelled edit raises nothing and changes nothing. Accepting the caption unchanged
//   passes its original bytes. An edit still open when its row is removed or moved (Clear
//   included) is cancelled first: a row's data may be gone by then, and no event may name it.
// - OnMoveRow(from, to) when the user drops a row of this list, dragged within it, where it
//   would end at index `to`; only while rows are movable (SetRowsMovable), and only when the
//   place differs. The list moves nothing itself: the handler calls MoveItem if it agrees.
//   OnMoveRows(rows, to) comes after it, and alone for a drag of several rows: the rows
//   dragged (ascending) would end together, in their order, from index `to` on (counted
//   once they are out of the list); raised only when that changes the order.
// - OnDropRow(source, row, target) when the user drops row `row` of a list this one accepts
//   rows from (AcceptRowsFrom) onto the row `target` of this list. Nothing moves by itself.
//   OnDropRows(source, rows, target) likewise, for one row or several.
// - OnCurrentRowChanged(item) when the keyboard's row changes (none: nullptr).
//
// Indexes outside the list raise the list error naming them.
class TListView : public QTreeWidget
{
    Q_OBJECT

public:
    explicit TListView(QWidget *parent = nullptr);

    // The one column's header text and width.
    void SetColumn(const QString &header, int width);

    // A batch update: nothing is redrawn until the outermost EndUpdate.
    void BeginUpdate();
    void EndUpdate();

    int Count() const { return topLevelItemCount(); }
    QTreeWidgetItem *Item(int index) const { return topLevelItem(index); }
    // The row's index, or -1 for a row of no list of this one.
    int IndexOf(const QTreeWidgetItem *item) const;
    // Appends a row.
    QTreeWidgetItem *AddItem(const AnsiString &caption, void *data);
    // Appends `count` rows at once, row i made from row(i): one insertion however many.
    void AddItems(int count, const std::function<TListRow(int)> &row);
    // Inserts a row at the index, 0 to Count(); the rows from there move down by one.
    QTreeWidgetItem *InsertItem(int index, const AnsiString &caption, void *data);
    // Removes the row at the index; no selection or edited event is raised.
    void DeleteItem(int index);
    // Moves the row at `from` to the index `to`, the rows between shifting by one. The row
    // stays selected (and the keyboard's row) if it was, and no event is raised.
    void MoveItem(int from, int to);
    // Removes every row; no selection or edited event is raised.
    void Clear();

    // The caption's bytes; only their head for a long caption.
    static AnsiString Caption(const QTreeWidgetItem *item);
    static void SetCaption(QTreeWidgetItem *item, std::string_view caption);
    static void *Data(const QTreeWidgetItem *item);

    // The selected row, or nullptr.
    QTreeWidgetItem *Selected() const;
    // Makes the row the only selected row (and the row the keyboard works from).
    void Select(QTreeWidgetItem *item);
    // The same without any event (the row's object is already the one the owner has current).
    void SelectQuietly(QTreeWidgetItem *item);
    // Lets the user select several rows at once.
    void SetMultiSelect(bool multi);
    // The indexes of the selected rows, ascending.
    std::vector<qsizetype> SelectedRows() const;
    // The first and the last selected row, found from the selection's ranges without listing
    // every row; {-1, -1} with nothing selected.
    std::pair<int, int> SelectedSpan() const;
    // Selects exactly the rows (ascending), the row `current` among them the keyboard's. The
    // rows whose state changes raise no OnSelectItem of their own: one OnSelectItem(current
    // row, true) tells that the selection was set.
    void SelectRows(const std::vector<qsizetype> &rows, qsizetype current);
    // Leaves no row selected.
    void ClearSelection();

    // Starts an in-place edit of the row's caption.
    void EditCaption(QTreeWidgetItem *item);
    // Whether an in-place edit is open.
    bool Editing() const;
    // Ends an open in-place edit as cancelled: nothing is raised and the caption stays; a
    // rename that a click would open is dropped too. Returns whether an edit was open.
    bool CancelEdit();
    // Whether a click has a rename waiting for the double-click interval to pass.
    bool RenamePending() const { return renameTimer_.isActive(); }
    // Drops the rename a click would open, if any.
    void CancelPendingRename();

    // Whether the user may drag rows within the list to reorder them (OnMoveRow).
    void SetRowsMovable(bool movable);
    // Lets the user drag rows of the source list onto rows of this one (OnDropRow).
    void AcceptRowsFrom(TListView *source);

signals:
    void OnSelectItem(QTreeWidgetItem *item, bool selected);
    void OnEdited(QTreeWidgetItem *item, kartelo::AnsiString &text);
    void OnMoveRow(int from, int to);
    void OnMoveRows(const QList<int> &rows, int to);
    void OnDropRow(kartelo::TListView *source, int row, QTreeWidgetItem *target);
    void OnDropRows(kartelo::TListView *source, const QList<int> &rows, QTreeWidgetItem *target);
    void OnCurrentRowChanged(QTreeWidgetItem *item);

protected:
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

    // Dragging: a row's drag carries the list and the row, and only this program's lists
    // that take it answer; any other drag (a file) goes on to the controls around the list.
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    friend class TListViewEditDelegate;
    friend class TPendingRenameWatch;

    // The selection in the colours of an active window when the window is not active too.
    void PinSelectionColours();
    bool pinning_ = false;

    // Where a drag over the viewport would put its row: for a row of this list, the index it
    // would end at (-1 where it would not move); for a row of another list, the target row.
    struct TDropPlace
    {
        TListView *Source = nullptr;       // null: not a drag this list takes
        int Row = -1;                      // the dragged row (the first of them), in its list
        QList<int> Rows;                   // every dragged row, ascending
        int Gap = -1;                      // within this list: the place between rows it is over
        int To = -1;                       // within this list: the row's new index
        QTreeWidgetItem *Target = nullptr; // from another list: the row it is dropped on
        bool Takes() const { return To >= 0 || Target; }
    };
    TDropPlace DropPlace(const QDropEvent *event) const;
    // Accepts the drag where a drop would do something, shows where, scrolls near the edges.
    TDropPlace AnswerDrag(QDropEvent *event);
    void ShowDropIndicator(const QRect &rect);

    void SelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
    void AcceptEdit(QTreeWidgetItem *item, const QString &text);
    void CheckIndex(int index, int count) const;
    void UpdateDragging();
    void OpenPendingRename();

    int updateDepth_ = 0;
    bool removing_ = false;
    bool quiet_ = false; // raise no selection event (a row being moved)
    // The in-place editor open, and its row; null once it is closed.
    QPointer<QWidget> editor_;
    QPersistentModelIndex edited_;
    bool editorJustClosed_ = false; // within the event that closed it (a press elsewhere)

    // A plain press on the row that was the only one selected: its release may start a rename,
    // which opens when renameTimer_ runs out, unless something else happens first.
    QPersistentModelIndex renamePress_;
    QPoint renamePressAt_;
    QPersistentModelIndex renameRow_;
    QTimer renameTimer_;
    QObject *renameWatch_ = nullptr; // watches the whole application while a rename waits

    bool rowsMovable_ = false;
    QList<QPointer<TListView>> rowSources_; // lists whose rows may be dropped onto ours
    bool rowsDraggedOut_ = false;           // another list takes this one's rows
    QRect dropIndicator_;                   // viewport coordinates; a null rectangle: none shown
};

} // namespace kartelo
