/*
 * Lists the copies in a recovery folder and lets the user pick one to restore or throw away.
 * Fill() takes the folder's entries and makes one row for each, and a row carries the index of its
 * entry; Selected() goes back from the current row to the entry, and the buttons and both actions
 * work from that. Restoring here only notes the choice and closes the dialog, leaving the work to
 * the caller. Removing acts on the folder at once and fills the list again. Rows and entries
 * therefore have to be replaced together.
 */
#include "recoverydialog.h"

#include "errorbox.h"
#include "filename.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

namespace {
// The order is that of the header labels, and kColumns, being last, is the number of columns: a
// new column goes before it and needs a label at the same place.
enum TColumn { kFile, kTime, kKinds, kCards, kStatus, kColumns };
} // namespace

// Fill() comes last because it ends in UpdateButtons(), which uses the list and both buttons. The
// parent may be null; the dialog then keeps the default font.
TRecoveryDialog::TRecoveryDialog(const TRecoveryFolder &folder, QWidget *parent) : QDialog(parent), folder_(folder)
{
    setObjectName(u"RecoveryDialog"_s);
    setWindowTitle(u"復元"_s);
    if (parent)
        setFont(parent->font());
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(u"保存してへん変更が残ってるセットや。戻したいのを選んでな。"_s, this);
    layout->addWidget(label);

    list_ = new QTreeWidget(this);
    list_->setObjectName(u"RecoveryListView"_s);
    list_->setColumnCount(kColumns);
    list_->setHeaderLabels({u"ファイル"_s, u"最後の書き込み"_s, u"種類"_s, u"カード"_s, u"状態"_s});
    list_->setRootIsDecorated(false);
    list_->setAllColumnsShowFocus(true);
    list_->setUniformRowHeights(true);
    list_->setMinimumSize(620, 240);
    layout->addWidget(list_);

    auto *buttons = new QDialogButtonBox(this);
    restore_ = buttons->addButton(u"復元(&R)"_s, QDialogButtonBox::AcceptRole);
    restore_->setObjectName(u"RestoreButton"_s);
    remove_ = buttons->addButton(u"削除(&D)"_s, QDialogButtonBox::DestructiveRole);
    remove_->setObjectName(u"RemoveButton"_s);
    QPushButton *close = buttons->addButton(u"閉じる"_s, QDialogButtonBox::RejectRole);
    close->setObjectName(u"CloseButton"_s);
    restore_->setDefault(true);
    layout->addWidget(buttons);

    // An error in a handler (a copy that cannot be thrown away, a folder that cannot be read)
    // is shown by the application's error handler and leaves the list open.
    ConnectGuarded(restore_, &QPushButton::clicked, this, &TRecoveryDialog::Restore);
    ConnectGuarded(remove_, &QPushButton::clicked, this, &TRecoveryDialog::Remove);
    ConnectGuarded(close, &QPushButton::clicked, this, &QDialog::reject);
    ConnectGuarded(list_, &QTreeWidget::itemSelectionChanged, this, &TRecoveryDialog::UpdateButtons);
    // A double click does not pass through the button, so it arrives even while the button is
    // disabled; Restore() checks the entry again for that reason.
    ConnectGuarded(list_, &QTreeWidget::itemDoubleClicked, this, &TRecoveryDialog::Restore);
    Fill();
}

QString TRecoveryDialog::FileText(const TRecoveryInfo &info)
{
    return info.FileName.isEmpty() ? u"（一度も保存してへんセット）"_s : ShownFileName(info.FileName);
}

// Also used by the window's question at the start, so both show a time alike. The time is turned
// into local time first: 15:04 UTC reads as 00:04 of the next day at UTC+9.
QString TRecoveryDialog::TimeText(const QDateTime &time)
{
    return time.isValid() ? time.toLocalTime().toString(u"yyyy/MM/dd HH:mm:ss"_s) : u"不明"_s;
}

QString TRecoveryDialog::StatusText(TRecoveryFolder::TEntry::TStatus status)
{
    using TStatus = TRecoveryFolder::TEntry::TStatus;
    // Without a default, a compiler can warn when a new status has no case. Unreadable leaves the
    // switch for the last return, which also catches a value outside the enum.
    switch (status) {
    case TStatus::Crashed:
        return u"異常終了"_s;
    case TStatus::Dropped:
        return u"保存せずに閉じた"_s;
    case TStatus::Kept:
        return u"あとで復元"_s;
    case TStatus::Held:
        return u"ほかの Kartelo が使用中"_s;
    case TStatus::Unreadable:
        break;
    }
    return u"読めへん"_s;
}

void TRecoveryDialog::Fill()
{
    // The rows go first, since their indexes refer to the old entries.
    list_->clear();
    entries_ = folder_.List();
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        const TRecoveryFolder::TEntry &entry = entries_.at(i);
        // Described by its side file (a held copy may have none that reads).
        const bool readable =
            entry.Status != TRecoveryFolder::TEntry::TStatus::Unreadable && entry.Info.Written.isValid();
        auto *row = new QTreeWidgetItem(list_);
        const QString file =
            entry.Info.FileName.isEmpty() || !readable ? FileText(entry.Info) : ShownBaseName(entry.Info.FileName);
        // A copy that cannot be described is shown by its id, with the path of the copy as the tip
        // and blank counts. Otherwise the cell has the short name and the tip the full one.
        row->setText(kFile, readable ? file : entry.Id);
        row->setToolTip(kFile, readable ? FileText(entry.Info) : folder_.CopyPath(entry.Id));
        row->setText(kTime, TimeText(entry.Time));
        row->setText(kKinds, readable ? QString::number(entry.Info.Kinds) : QString());
        row->setText(kCards, readable ? QString::number(entry.Info.Cards) : QString());
        row->setText(kStatus, StatusText(entry.Status));
        row->setData(kFile, Qt::UserRole, int(i));
        row->setTextAlignment(kKinds, Qt::AlignRight | Qt::AlignVCenter);
        row->setTextAlignment(kCards, Qt::AlignRight | Qt::AlignVCenter);
    }
    for (int column = 0; column < kColumns; ++column)
        list_->resizeColumnToContents(column);
    if (list_->topLevelItemCount() > 0)
        list_->setCurrentItem(list_->topLevelItem(0));
    // Called directly as well, because a list that is and stays empty sends no change of
    // selection, and the buttons still have to be disabled.
    UpdateButtons();
}

// Crashed, dropped and kept copies pass. A held one is in use by another editor, and an unreadable
// one cannot be restored from this list.
bool TRecoveryDialog::Restorable(const TRecoveryFolder::TEntry &entry)
{
    using TStatus = TRecoveryFolder::TEntry::TStatus;
    return entry.Status != TStatus::Unreadable && entry.Status != TStatus::Held;
}

const TRecoveryFolder::TEntry *TRecoveryDialog::Selected() const
{
    const QTreeWidgetItem *row = list_->currentItem();
    // The current row can be unselected, for instance by Ctrl and a click, so both are asked for.
    // The pointer returned leads into entries_ and is good only until the next Fill().
    if (!row || !row->isSelected())
        return nullptr;
    return &entries_.at(row->data(kFile, Qt::UserRole).toInt());
}

void TRecoveryDialog::UpdateButtons()
{
    const TRecoveryFolder::TEntry *entry = Selected();
    restore_->setEnabled(entry && Restorable(*entry));
    // Any entry can be chosen for removal, even a held one; the folder's refusal is then reported
    // by Remove().
    remove_->setEnabled(entry != nullptr);
}

void TRecoveryDialog::Restore()
{
    const TRecoveryFolder::TEntry *entry = Selected();
    if (!entry || !Restorable(*entry))
        return;
    // Copied before accept() ends the dialog, so the choice does not depend on the list's entries.
    chosen_ = *entry;
    accept();
}

// Throwing a copy away is for good: asked first (No is the default).
void TRecoveryDialog::Remove()
{
    const TRecoveryFolder::TEntry *entry = Selected();
    if (!entry)
        return;
    QMessageBox box(QMessageBox::Warning, u"確認"_s,
                    u"「%1」の復元データを捨てる、ほんまにいいの？"_s.arg(list_->currentItem()->text(kFile)),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::No);
    if (box.exec() != QMessageBox::Yes)
        return;
    // The entry is still good after the question, as entries_ is replaced only by Fill(), which
    // runs below. That happens after a refusal too, so the list shows the folder as it is by then.
    if (!folder_.Remove(entry->Id))
        QMessageBox::warning(this, u"復元"_s, u"その復元データは、ほかの Kartelo が使ってるで。"_s);
    Fill();
}

} // namespace kartelo
