#include "listview.h"

#include "errors.h"
#include "longtext.h"

#include <algorithm>
#include <climits>

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QItemSelection>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QStyleOption>
#include <QStyledItemDelegate>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

namespace {

constexpr int kRowType = QTreeWidgetItem::UserType + 1;

// What a dragged row carries: "<process id> <list> <row>". Only a list of this process
// that takes rows from that list reads it; the list's address is compared, never followed.
const QString &RowMimeType()
{
    static const QString type = u"application/x-kartelo-list-row"_s;
    return type;
}

// A row: the caption's bytes and the data pointer held as they are, and the caption's text
// for display made on the first call that reads it. A caption longer than kRowShownBytes is
// held and shown as its head only, marked (see longtext.h); editing it starts from the head.
class TListItem : public QTreeWidgetItem
{
public:
    TListItem(std::string_view caption, void *data) : QTreeWidgetItem(kRowType), data_(data)
    {
        setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled
                 | Qt::ItemNeverHasChildren);
        Hold(caption);
    }

    QVariant data(int column, int role) const override
    {
        if (column != 0 || (role != Qt::DisplayRole && role != Qt::EditRole))
            return QTreeWidgetItem::data(column, role);
        if (!decoded_) {
            text_ = FromAnsi(caption_);
            decoded_ = true;
        }
        return shortened_ && role == Qt::DisplayRole ? LongRowMark() + text_ : text_;
    }

    // A text given through the item (not by this list's own code) becomes the caption's bytes.
    void setData(int column, int role, const QVariant &value) override
    {
        if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole))
            SetCaption(ToAnsi(value.toString()));
        else
            QTreeWidgetItem::setData(column, role, value);
    }

    const AnsiString &Caption() const { return caption_; }
    bool Shortened() const { return shortened_; }
    void SetCaption(std::string_view caption)
    {
        Hold(caption);
        emitDataChanged();
    }
    void *Data() const { return data_; }

private:
    void Hold(std::string_view caption)
    {
        const size_t size = AnsiHeadSize(caption, kRowShownBytes);
        shortened_ = size < caption.size();
        caption_.assign(caption.substr(0, size));
        decoded_ = false;
        text_ = QString();
    }

    AnsiString caption_;
    void *data_;
    bool shortened_ = false;
    mutable QString text_;
    mutable bool decoded_ = false;
};

// The keys that make a click choose rows rather than select its row alone.
constexpr Qt::KeyboardModifiers kChoosing =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

const TListItem *AsRow(const QTreeWidgetItem *item)
{
    return item && item->type() == kRowType ? static_cast<const TListItem *>(item) : nullptr;
}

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

// While a click's rename waits, anything the user does anywhere in the program drops it: a
// key, a press of any button (on another control, on the title bar, a second click making a
// double click), the wheel, a touch.
class TPendingRenameWatch : public QObject
{
public:
    explicit TPendingRenameWatch(TListView *list) : QObject(list), list_(list) {}

    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::InputMethod:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            list_->CancelPendingRename();
            break;
        default:
            break;
        }
        return false;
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
    // A click on the selected row renames it through the list's own pending rename: the
    // view's would keep the other selected rows of a click on one of them, and would open
    // whatever the user did meanwhile.
    setEditTriggers(QAbstractItemView::EditKeyPressed);
    renameWatch_ = new TPendingRenameWatch(this);
    renameTimer_.setSingleShot(true);
    connect(&renameTimer_, &QTimer::timeout, this, &TListView::OpenPendingRename);
    setItemDelegate(new TListViewEditDelegate(this));
    setDropIndicatorShown(false); // the list draws its own
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->setSectionsClickable(false);

    PinSelectionColours();

    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &TListView::SelectionChanged);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        if (!removing_ && !quiet_)
            emit OnCurrentRowChanged(current.isValid() ? itemFromIndex(current) : nullptr);
    });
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

int TListView::IndexOf(const QTreeWidgetItem *item) const
{
    return item ? indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(item)) : -1;
}

void TListView::CheckIndex(int index, int count) const
{
    if (index < 0 || index >= count)
        throw EListError(index);
}

QTreeWidgetItem *TListView::AddItem(const AnsiString &caption, void *data)
{
    return InsertItem(Count(), caption, data);
}

void TListView::AddItems(int count, const std::function<TListRow(int)> &row)
{
    QList<QTreeWidgetItem *> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        const TListRow made = row(i);
        items.append(new TListItem(made.Caption, made.Data));
    }
    addTopLevelItems(items);
}

QTreeWidgetItem *TListView::InsertItem(int index, const AnsiString &caption, void *data)
{
    CheckIndex(index, Count() + 1);
    auto *item = new TListItem(caption, data);
    insertTopLevelItem(index, item);
    return item;
}

void TListView::DeleteItem(int index)
{
    CheckIndex(index, Count());
    delete takeTopLevelItem(index);
}

void TListView::MoveItem(int from, int to)
{
    CheckIndex(from, Count());
    CheckIndex(to, Count());
    if (from == to)
        return;
    QTreeWidgetItem *item = topLevelItem(from);
    const bool selected = item->isSelected();
    const bool current = currentItem() == item;
    // Taking the row out cancels a rename open on it and drops its selection; the row then
    // gets its state back quietly, since it never changed for the user.
    QScopedValueRollback<bool> quiet(quiet_, true);
    takeTopLevelItem(from);
    insertTopLevelItem(to, item);
    if (selected || current) {
        const auto command = selected ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                                      : QItemSelectionModel::SelectionFlags(QItemSelectionModel::NoUpdate);
        selectionModel()->setCurrentIndex(indexFromItem(item), command);
        scrollToItem(item);
    }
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
    const TListItem *row = AsRow(item);
    return row ? row->Caption() : AnsiString();
}

void TListView::SetCaption(QTreeWidgetItem *item, std::string_view caption)
{
    if (const TListItem *row = AsRow(item))
        const_cast<TListItem *>(row)->SetCaption(caption);
}

void *TListView::Data(const QTreeWidgetItem *item)
{
    const TListItem *row = AsRow(item);
    return row ? row->Data() : nullptr;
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

void TListView::SelectQuietly(QTreeWidgetItem *item)
{
    QScopedValueRollback<bool> quiet(quiet_, true);
    Select(item);
}

void TListView::ClearSelection() { selectionModel()->clearSelection(); }

void TListView::SetMultiSelect(bool multi)
{
    setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

std::vector<qsizetype> TListView::SelectedRows() const
{
    std::vector<qsizetype> rows;
    for (const QItemSelectionRange &range : selectionModel()->selection())
        if (!range.parent().isValid())
            for (int row = range.top(); row <= range.bottom(); ++row)
                rows.push_back(row);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

std::pair<int, int> TListView::SelectedSpan() const
{
    int first = INT_MAX, last = -1;
    for (const QItemSelectionRange &range : selectionModel()->selection()) {
        first = std::min(first, range.top());
        last = std::max(last, range.bottom());
    }
    return last < 0 ? std::pair(-1, -1) : std::pair(first, last);
}

void TListView::SelectRows(const std::vector<qsizetype> &rows, qsizetype current)
{
    for (const qsizetype row : rows)
        CheckIndex(int(row), Count());
    CheckIndex(int(current), Count());
    QItemSelection selection;
    for (size_t i = 0; i < rows.size();) {
        size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1)
            ++j;
        selection.select(model()->index(int(rows[i]), 0), model()->index(int(rows[j]), 0));
        i = j + 1;
    }
    {
        QScopedValueRollback<bool> quiet(quiet_, true);
        selectionModel()->setCurrentIndex(model()->index(int(current), 0), QItemSelectionModel::NoUpdate);
        selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    emit OnSelectItem(Item(int(current)), true);
}

void TListView::EditCaption(QTreeWidgetItem *item) { editItem(item, 0); }

bool TListView::Editing() const
{
    // The view forgets an editor it closes, or releases with its row, before deleting it later.
    return editor_ && edited_.isValid() && indexWidget(edited_) == editor_;
}

bool TListView::CancelEdit()
{
    CancelPendingRename();
    if (!Editing()) {
        editor_ = nullptr;
        return false;
    }
    closeEditor(editor_, QAbstractItemDelegate::RevertModelCache);
    return true;
}

void TListView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Closed by the view (Enter, Tab, Escape, a click elsewhere) or by CancelEdit: it is no
    // longer the list's, though it lives on until the event loop deletes it.
    if (editor == editor_) {
        editor_ = nullptr;
        edited_ = QPersistentModelIndex();
    }
    // A press on a row that closed the rename (by taking the focus from it) opens no other.
    if (!editorJustClosed_) {
        editorJustClosed_ = true;
        QTimer::singleShot(0, this, [this] { editorJustClosed_ = false; });
    }
    QTreeWidget::closeEditor(editor, hint);
}

void TListView::CancelPendingRename()
{
    renameTimer_.stop();
    renameRow_ = QPersistentModelIndex();
    qApp->removeEventFilter(renameWatch_);
}

// The double-click interval has passed with nothing else done: the row clicked is renamed if
// it is still the only one selected, in the list with the focus, nothing open over it.
void TListView::OpenPendingRename()
{
    const QPersistentModelIndex row = renameRow_;
    CancelPendingRename();
    if (!row.isValid() || !hasFocus() || !isActiveWindow() || state() != NoState || QApplication::activePopupWidget()
        || !selectionModel()->isSelected(row) || SelectedSpan() != std::pair(row.row(), row.row()))
        return;
    edit(row);
}

void TListView::SelectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    if (removing_ || quiet_)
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
    // A plain press on the row that is the only one selected may become a click that renames
    // it; not one that closed a rename, nor one on a row of a selection of several.
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    const bool renames = event->button() == Qt::LeftButton && !(event->modifiers() & kChoosing) && index.isValid()
        && !editorJustClosed_ && state() != EditingState && selectionModel()->isSelected(index)
        && SelectedSpan() == std::pair(index.row(), index.row());
    renamePress_ = renames ? QPersistentModelIndex(index) : QPersistentModelIndex();
    renamePressAt_ = at;

    // Ctrl+click on the selected row takes the selection away, as a click below the last
    // row does.
    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier) && index.isValid()
        && selectionModel()->isSelected(index)) {
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void TListView::mouseReleaseEvent(QMouseEvent *event)
{
    const QPersistentModelIndex pressed = std::exchange(renamePress_, QPersistentModelIndex());
    const QPoint at = event->position().toPoint();
    const bool click = pressed.isValid() && event->button() == Qt::LeftButton && indexAt(at) == pressed
        && (at - renamePressAt_).manhattanLength() < QApplication::startDragDistance();
    // The view selects the row alone here when the press was on a row already selected.
    QTreeWidget::mouseReleaseEvent(event);
    if (!click || !pressed.isValid() || !selectionModel()->isSelected(pressed))
        return;
    // A second click within the interval makes a double click, which renames nothing.
    renameRow_ = pressed;
    qApp->installEventFilter(renameWatch_);
    renameTimer_.start(QApplication::doubleClickInterval());
}

void TListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    renamePress_ = QPersistentModelIndex();
    CancelPendingRename();
    // The window system's second press of a double click comes as this event alone, with no
    // press before it, and the view takes it as the first press on its row: after a Ctrl or
    // Shift click, a plain one would change nothing. It selects its row alone, as any plain
    // press does.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && !(event->modifiers() & kChoosing) && index.isValid()
        && SelectedSpan() != std::pair(index.row(), index.row()))
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QTreeWidget::mouseDoubleClickEvent(event);
}

// The selection stays plainly visible when the window is not active either, in the colours of
// the palette in force: the desktop's colours changing (a dark theme chosen) changes them too.
void TListView::PinSelectionColours()
{
    pinning_ = true;
    QPalette pal = palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(pal);
    pinning_ = false;
}

void TListView::changeEvent(QEvent *event)
{
    QTreeWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !pinning_)
        PinSelectionColours();
}

void TListView::focusOutEvent(QFocusEvent *event)
{
    CancelPendingRename();
    QTreeWidget::focusOutEvent(event);
}

void TListView::AcceptEdit(QTreeWidgetItem *item, const QString &text)
{
    const TListItem *row = AsRow(item);
    const AnsiString old = Caption(item);
    const bool unchanged = text == FromAnsi(old);
    // The head of a long caption accepted as it was leaves the caption whole: nothing changed.
    if (unchanged && row && row->Shortened())
        return;
    AnsiString accepted = unchanged ? old : ToAnsi(text);
    const QPersistentModelIndex index(indexFromItem(item));
    emit OnEdited(item, accepted);
    if (index.isValid())
        SetCaption(item, accepted);
}

void TListView::SetRowsMovable(bool movable)
{
    rowsMovable_ = movable;
    UpdateDragging();
}

void TListView::AcceptRowsFrom(TListView *source)
{
    if (!source || rowSources_.contains(source))
        return;
    rowSources_.append(source);
    source->rowsDraggedOut_ = true;
    source->UpdateDragging();
    UpdateDragging();
}

void TListView::UpdateDragging()
{
    setDragEnabled(rowsMovable_ || rowsDraggedOut_);
    const bool drops = rowsMovable_ || !rowSources_.isEmpty();
    setAcceptDrops(drops);
    viewport()->setAcceptDrops(drops);
}

QStringList TListView::mimeTypes() const { return {RowMimeType()}; }

// "<process id> <list> <row>[,<row>...]", the rows ascending.
QMimeData *TListView::mimeData(const QList<QTreeWidgetItem *> &items) const
{
    QList<int> rows;
    for (QTreeWidgetItem *item : items) {
        const int row = IndexOf(item);
        if (row < 0)
            return nullptr;
        rows << row;
    }
    if (rows.isEmpty())
        return nullptr;
    std::sort(rows.begin(), rows.end());
    QByteArrayList numbers;
    for (const int row : rows)
        numbers << QByteArray::number(row);
    auto *data = new QMimeData;
    data->setData(RowMimeType(),
                  QByteArray::number(QCoreApplication::applicationPid()) + ' ' + QByteArray::number(quintptr(this))
                      + ' ' + numbers.join(','));
    return data;
}

void TListView::startDrag(Qt::DropActions)
{
    // The rows under the press are selected by now. The drop's handler moves what it moves;
    // nothing is removed here whatever the drop answers.
    QList<QTreeWidgetItem *> items;
    for (const qsizetype row : SelectedRows())
        items << Item(int(row));
    QTreeWidgetItem *item = currentItem() && currentItem()->isSelected() ? currentItem() : Selected();
    QMimeData *data = item ? mimeData(items) : nullptr;
    if (!data)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    const QRect rect = visualItemRect(item);
    drag->setPixmap(viewport()->grab(rect));
    drag->setHotSpot(viewport()->mapFromGlobal(QCursor::pos()) - rect.topLeft());
    drag->exec(Qt::MoveAction, Qt::MoveAction);
}

TListView::TDropPlace TListView::DropPlace(const QDropEvent *event) const
{
    TDropPlace place;
    const QMimeData *data = event->mimeData();
    const QPoint pos = event->position().toPoint();
    // A row moves; a drag whose source allows no move is not one of this program's lists'.
    if (!data || !data->hasFormat(RowMimeType()) || !(event->possibleActions() & Qt::MoveAction))
        return place;
    const QList<QByteArray> fields = data->data(RowMimeType()).split(' ');
    if (fields.size() != 3)
        return place;
    bool pidOk = false, listOk = false, rowsOk = true;
    const qint64 pid = fields[0].toLongLong(&pidOk);
    const quintptr list = fields[1].toULongLong(&listOk);
    QList<int> rows;
    for (const QByteArray &number : fields[2].split(',')) {
        bool ok = false;
        rows << number.toInt(&ok);
        rowsOk = rowsOk && ok && (rows.size() == 1 || rows.last() > rows[rows.size() - 2]);
    }
    if (!pidOk || !listOk || !rowsOk || pid != QCoreApplication::applicationPid())
        return place;
    const int row = rows.first();
    TListView *source = nullptr;
    if (rowsMovable_ && list == quintptr(this))
        source = const_cast<TListView *>(this);
    for (const QPointer<TListView> &other : rowSources_)
        if (other && list == quintptr(other.data()))
            source = other;
    if (!source || row < 0 || rows.last() >= source->Count())
        return place;

    place.Source = source;
    place.Row = row;
    place.Rows = rows;
    QTreeWidgetItem *over = itemAt(pos);
    if (source != this) {
        place.Target = over;
        return place;
    }
    // Over the upper half of a row, the row goes before it; over the lower half, after it;
    // below the last row, at the end.
    place.Gap = over ? IndexOf(over) + (pos.y() < visualItemRect(over).center().y() ? 0 : 1) : Count();
    // The rows end together from the gap on, counted once they are out of the list.
    const int to = place.Gap - int(std::count_if(rows.begin(), rows.end(), [&](int r) { return r < place.Gap; }));
    const bool together = rows.last() - rows.first() == rows.size() - 1;
    if (!together || to != row)
        place.To = to;
    return place;
}

TListView::TDropPlace TListView::AnswerDrag(QDropEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const TDropPlace place = DropPlace(event);
    if (!place.Takes()) {
        ShowDropIndicator(QRect());
        event->ignore();
        return place;
    }
    if (place.Target) {
        ShowDropIndicator(visualItemRect(place.Target));
    } else {
        const int width = viewport()->width();
        const int y = place.Gap < Count() ? visualItemRect(Item(place.Gap)).top()
                                          : visualItemRect(Item(Count() - 1)).bottom() + 1;
        ShowDropIndicator(QRect(0, y, width, 0));
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    if (hasAutoScroll() && (pos.y() < autoScrollMargin() || viewport()->height() - pos.y() < autoScrollMargin()))
        startAutoScroll();
    return place;
}

void TListView::ShowDropIndicator(const QRect &rect)
{
    if (rect == dropIndicator_)
        return;
    dropIndicator_ = rect;
    viewport()->update();
}

void TListView::dragEnterEvent(QDragEnterEvent *event)
{
    // A drag of a row this list takes is followed wherever it goes over the list; anything
    // else is left to the controls around it.
    if (!AnswerDrag(event).Source)
        return;
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void TListView::dragMoveEvent(QDragMoveEvent *event) { AnswerDrag(event); }

void TListView::dragLeaveEvent(QDragLeaveEvent *)
{
    ShowDropIndicator(QRect());
    stopAutoScroll();
}

void TListView::dropEvent(QDropEvent *event)
{
    ShowDropIndicator(QRect());
    stopAutoScroll();
    const TDropPlace place = DropPlace(event);
    if (!place.Takes()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    if (place.Target) {
        const QPersistentModelIndex target(indexFromItem(place.Target));
        if (place.Rows.size() == 1)
            emit OnDropRow(place.Source, place.Row, place.Target);
        if (target.isValid())
            emit OnDropRows(place.Source, place.Rows, itemFromIndex(target));
    } else {
        if (place.Rows.size() == 1)
            emit OnMoveRow(place.Row, place.To);
        emit OnMoveRows(place.Rows, place.To);
    }
}

void TListView::paintEvent(QPaintEvent *event)
{
    QTreeWidget::paintEvent(event);
    if (dropIndicator_.isNull())
        return;
    QPainter painter(viewport());
    QStyleOption option;
    option.initFrom(this);
    option.rect = dropIndicator_;
    style()->drawPrimitive(QStyle::PE_IndicatorItemViewItemDrop, &option, &painter, this);
}

} // namespace kartelo
