#pragma once

#include "recoveryfolder.h"

#include <QDialog>

#include <optional>

class QPushButton;
class QTreeWidget;

namespace kartelo {

// The list of the recovery copies kept (after an abnormal end, or of sets closed or replaced
// unsaved), newest first, each with its file, when it was written, and its kinds and cards.
// 復元 (or a double click) chooses the selected copy; 削除 throws the selected copy away. A
// copy another editor holds is listed but not restored, and 削除 leaves it while that editor
// runs.
class TRecoveryDialog : public QDialog
{
    Q_OBJECT

public:
    TRecoveryDialog(const TRecoveryFolder &folder, QWidget *parent);

    // The copy chosen with 復元; none when the dialog was closed without one.
    std::optional<TRecoveryFolder::TEntry> Chosen() const { return chosen_; }

    // How a copy is named and described, in the dialog and in the box at start.
    static QString FileText(const TRecoveryInfo &info);
    static QString TimeText(const QDateTime &time);
    static QString StatusText(TRecoveryFolder::TEntry::TStatus status);
    // Neither damaged nor held by another editor.
    static bool Restorable(const TRecoveryFolder::TEntry &entry);

private:
    void Fill();
    void UpdateButtons();
    const TRecoveryFolder::TEntry *Selected() const;
    void Restore();
    void Remove();

    const TRecoveryFolder &folder_;
    QList<TRecoveryFolder::TEntry> entries_;
    std::optional<TRecoveryFolder::TEntry> chosen_;
    QTreeWidget *list_ = nullptr;
    QPushButton *restore_ = nullptr;
    QPushButton *remove_ = nullptr;
};

} // namespace kartelo
