#pragma once

#include "cardquery.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kartelo {

// The find box: a modeless box, as a text editor's, that stays open while the set is edited.
// Its controls: FindEdit (the query), FindTargetComboBox (names and messages, names, messages),
// MatchCaseCheckBox, KanaCheckBox, FindNextButton ("次を検索", the default: Return in the
// query finds the next card), FindPreviousButton ("前を検索"), CloseButton, and
// FindStatusLabel, which says when nothing was found or the search went round the set.
// F3 and Shift+F3 find the next and previous card here as in the main window; Escape hides
// the box. A changed query or option clears the line under it. Hidden and shown again, the box
// comes back where it was last, not centred anew over the main window.
class TFindForm : public QDialog
{
    Q_OBJECT

public:
    explicit TFindForm(QWidget *parent);

    // What the box asks for now.
    TCardQuery Query() const;
    QString QueryText() const;
    // Runs the search the box asks for: called with whether to go backward, returns the line
    // the box shows afterwards (empty when there is nothing to say).
    std::function<QString(bool backward)> OnFind;

    // Finds the next (previous) card and shows the outcome in the box.
    void FindNext(bool backward);
    // Shows the line under the query.
    void SetStatus(const QString &text);
    QString Status() const;

    void setVisible(bool visible) override;

protected:
    void hideEvent(QHideEvent *event) override;

private:
    std::optional<QPoint> place_; // where the box was when it was last hidden

    QLineEdit *FindEdit;
    QComboBox *FindTargetComboBox;
    QCheckBox *MatchCaseCheckBox;
    QCheckBox *KanaCheckBox;
    QPushButton *FindNextButton;
    QPushButton *FindPreviousButton;
    QLabel *FindStatusLabel;
};

} // namespace kartelo
