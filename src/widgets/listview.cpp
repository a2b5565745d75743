#include "listview.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>

namespace kartelo {

namespace {
constexpr int kDataRole = Qt::UserRole;
constexpr int kCaptionRole = Qt::UserRole + 1; // the caption's bytes
} // namespace

// Hands an accepted in-place edit to the list instead of writing it into the item itself.
class TListViewEditDelegate : public QStyledItemDelegate
{
public:
    explicit TListViewEditDelegate(TListView *list) : QStyledItemDelegate(list), list_(list) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        list_->editor_ = editor;
        list_->edited_ = index;
        return editor;
    }

    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        auto *line = qobject_cast<QLineEdit *>(editor);
        QTreeWidgetItem *item = list_->itemFromIndex(index);
        if (line && item)
            list_->AcceptEdit(item, line->text());
    }

private:
    TListView *list_;
};

TListView::TListView(QWidget *parent) : QTreeWidget(parent)
{
    setColumnCount(1);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setIndentation(0);
    setUniformRowHeights(true);
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setItemDelegate(new TListViewEditDelegate(this));
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->setSectionsClickable(false);

    // The selection stays plainly visible when the window is not active either.
    QPalette pal = palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(pal);

    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &TListView::SelectionChanged);
    // Made after the selection model's own connections, so it runs after them.
    connect(model(), &QAbstractItemModel::rowsRemoved, this, [this] { removing_ = false; });
}

void TListView::SetColumn(const QString &header, int width)
{
    setHeaderLabels({header});
    setColumnWidth(0, width);
}

void TListView::BeginUpdate()
{
    if (updateDepth_++ == 0)
        setUpdatesEnabled(false);
}

void TListView::EndUpdate()
{
    if (updateDepth_ > 0 && --updateDepth_ == 0)
        setUpdatesEnabled(true);
}

QTreeWidgetItem *TListView::AddItem(const AnsiString &caption, void *data)
{
    auto *item = new QTreeWidgetItem;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemNeverHasChildren);
    item->setData(0, kDataRole, QVariant::fromValue(reinterpret_cast<quintptr>(data)));
    SetCaption(item, caption);
    addTopLevelItem(item);
    return item;
}

void TListView::Clear()
{
    // Qt would otherwise accept the open edit as it takes the current row away.
    CancelEdit();
    QScopedValueRollback<bool> guard(removing_, true);
    clear();
}

AnsiString TListView::Caption(const QTreeWidgetItem *item)
{
    const QByteArray bytes = item->data(0, kCaptionRole).toByteArray();
    return AnsiString(bytes.constData(), size_t(bytes.size()));
}

void TListView::SetCaption(QTreeWidgetItem *item, const AnsiString &caption)
{
    item->setData(0, kCaptionRole, QByteArray(caption.data(), qsizetype(caption.size())));
    item->setText(0, FromAnsi(caption));
}

void *TListView::Data(const QTreeWidgetItem *item)
{
    return reinterpret_cast<void *>(item->data(0, kDataRole).value<quintptr>());
}

QTreeWidgetItem *TListView::Selected() const
{
    const QList<QTreeWidgetItem *> items = selectedItems();
    return items.isEmpty() ? nullptr : items.first();
}

void TListView::Select(QTreeWidgetItem *item)
{
    const QModelIndex index = indexFromItem(item);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TListView::ClearSelection()
{
    selectionModel()->clearSelection();
}

void TListView::EditCaption(QTreeWidgetItem *item)
{
    editItem(item, 0);
}

void TListView::CancelEdit()
{
    // Closing an editor that is no longer open does nothing.
    if (editor_)
        closeEditor(editor_, QAbstractItemDelegate::RevertModelCache);
}

void TListView::SelectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    if (removing_)
        return;
    // Collect the rows first: a handler may change the list before the next event is raised,
    // and a row it removed gets no event.
    QList<QPersistentModelIndex> lost;
    QList<QPersistentModelIndex> gained;
    for (const QModelIndex &index : deselected.indexes())
        if (index.column() == 0)
            lost.append(index);
    for (const QModelIndex &index : selected.indexes())
        if (index.column() == 0)
            gained.append(index);
    for (const QPersistentModelIndex &index : lost)
        if (index.isValid())
            emit OnSelectItem(itemFromIndex(index), false);
    for (const QPersistentModelIndex &index : gained)
        if (index.isValid())
            emit OnSelectItem(itemFromIndex(index), true);
}

void TListView::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
    removing_ = true;
    if (edited_.isValid() && edited_.parent() == parent && edited_.row() >= start && edited_.row() <= end)
        CancelEdit();
    // The view would otherwise make a neighbour current and select it when the current row
    // goes: removing rows selects nothing.
    const QModelIndex current = currentIndex();
    if (current.isValid() && current.parent() == parent && current.row() >= start && current.row() <= end)
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    QTreeWidget::rowsAboutToBeRemoved(parent, start, end);
}

void TListView::mousePressEvent(QMouseEvent *event)
{
    // Ctrl+click on the selected row takes the selection away, as a click below the last
    // row does.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier) && index.isValid()
        && selectionModel()->isSelected(index)) {
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void TListView::AcceptEdit(QTreeWidgetItem *item, const QString &text)
{
    const AnsiString old = Caption(item);
    AnsiString accepted = text == FromAnsi(old) ? old : ToAnsi(text);
    const QPersistentModelIndex index(indexFromItem(item));
    emit OnEdited(item, accepted);
    if (index.isValid())
        SetCaption(item, accepted);
}

} // namespace kartelo
