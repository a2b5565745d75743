#pragma once

#include "text.h"

#include <QPersistentModelIndex>
#include <QPointer>
#include <QTreeWidget>

namespace kartelo {

// A list of named rows in report style: one column with a header, single selection, the
// selected row highlighted also while the list has no focus, every caption editable in place.
//
// Each row holds a caption (code page 932 bytes, shown converted) and a non-owning data
// pointer. A caption that nobody edits keeps its exact bytes.
//
// Events, all raised synchronously:
// - OnSelectItem(item, selected) each time a row's selected state flips, by the user or by
//   the program. When the selection moves, the old row's event (false) comes before the new
//   row's (true). Selecting the selected row again raises nothing; removing rows raises
//   nothing.
// - OnEdited(item, text) when the user accepts an in-place edit; text may be empty and the
//   handler may change it. After the handler returns the row's caption is set to the text.
//   A cancelled edit raises nothing and changes nothing. Accepting the caption unchanged
//   passes its original bytes. An edit still open when its row is removed (Clear included)
//   is cancelled first: a row's data may be gone by then, and no event may name it.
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
    // Appends a row.
    QTreeWidgetItem *AddItem(const AnsiString &caption, void *data);
    // Removes every row; no selection or edited event is raised.
    void Clear();

    static AnsiString Caption(const QTreeWidgetItem *item);
    static void SetCaption(QTreeWidgetItem *item, const AnsiString &caption);
    static void *Data(const QTreeWidgetItem *item);

    // The selected row, or nullptr.
    QTreeWidgetItem *Selected() const;
    // Makes the row the only selected row (and the row the keyboard works from).
    void Select(QTreeWidgetItem *item);
    // Leaves no row selected.
    void ClearSelection();

    // Starts an in-place edit of the row's caption.
    void EditCaption(QTreeWidgetItem *item);
    // Ends an open in-place edit as cancelled: nothing is raised and the caption stays.
    void CancelEdit();

signals:
    void OnSelectItem(QTreeWidgetItem *item, bool selected);
    void OnEdited(QTreeWidgetItem *item, kartelo::AnsiString &text);

protected:
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    friend class TListViewEditDelegate;

    void SelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
    void AcceptEdit(QTreeWidgetItem *item, const QString &text);

    int updateDepth_ = 0;
    bool removing_ = false;
    // The in-place editor last opened, and its row.
    QPointer<QWidget> editor_;
    QPersistentModelIndex edited_;
};

} // namespace kartelo
