// The find box: its controls and the search it asks the main window for.

#include "findform.h"

#include "appicon.h"
#include "errorbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

TFindForm::TFindForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"FindForm"_s);
    setWindowTitle(u"検索"_s);
    setWindowIcon(ApplicationIcon());
    setModal(false);
    // A window does not take its parent's font by itself. The parent is used unchecked here, so it
    // must not be null.
    setFont(parent->font());

    FindEdit = new QLineEdit(this);
    FindEdit->setObjectName(u"FindEdit"_s);
    FindEdit->setMinimumWidth(260);
    FindEdit->setPlaceholderText(u"例: 荒らし R>=100 sage"_s);
    FindEdit->setToolTip(
        u"探す言葉と条件を空白で区切って入力します。\n"
        u"R, S, A, D, O, M (レス, まじれす, 荒らし, DQN, あおり, またーり) に <, <=, >, >=, =, != "
        u"と数を続けると能力の条件、\n"
        u"sage, trip, kotehan は属性 (頭に ! を付けると付いていないもの)。\"...\" で囲むと言葉そのもの。"_s);
    FindTargetComboBox = new QComboBox(this);
    FindTargetComboBox->setObjectName(u"FindTargetComboBox"_s);
    // Query reads this list by position: 0 is both, 1 the names, 2 the messages. A change of order
    // here needs the same change there.
    FindTargetComboBox->addItems({u"名前とぼやき"_s, u"名前"_s, u"ぼやき"_s});
    MatchCaseCheckBox = new QCheckBox(u"大文字と小文字を区別する(&C)"_s, this);
    MatchCaseCheckBox->setObjectName(u"MatchCaseCheckBox"_s);
    KanaCheckBox = new QCheckBox(u"ひらがなとカタカナを区別しない(&K)"_s, this);
    KanaCheckBox->setObjectName(u"KanaCheckBox"_s);
    FindStatusLabel = new QLabel(this);
    FindStatusLabel->setObjectName(u"FindStatusLabel"_s);
    // Keeps a line's height while the label is empty, so that the box does not change height when
    // a status comes or goes.
    FindStatusLabel->setMinimumHeight(fontMetrics().height());

    FindNextButton = new QPushButton(u"次を検索"_s, this);
    FindNextButton->setObjectName(u"FindNextButton"_s);
    FindNextButton->setDefault(true);
    FindPreviousButton = new QPushButton(u"前を検索"_s, this);
    FindPreviousButton->setObjectName(u"FindPreviousButton"_s);
    // Push buttons in a dialog become the default when they take the focus. With that off here and
    // on the close button, Return goes on finding the next card.
    FindPreviousButton->setAutoDefault(false);
    auto *closeButton = new QPushButton(u"閉じる"_s, this);
    closeButton->setObjectName(u"CloseButton"_s);
    closeButton->setAutoDefault(false);

    auto *fields = new QFormLayout;
    auto *findLabel = new QLabel(u"検索する文字列(&N):"_s, this);
    findLabel->setBuddy(FindEdit);
    fields->addRow(findLabel, FindEdit);
    auto *targetLabel = new QLabel(u"検索する場所(&W):"_s, this);
    targetLabel->setBuddy(FindTargetComboBox);
    fields->addRow(targetLabel, FindTargetComboBox);
    fields->addRow(QString(), MatchCaseCheckBox);
    fields->addRow(QString(), KanaCheckBox);
    fields->addRow(QString(), FindStatusLabel);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(FindNextButton);
    buttons->addWidget(FindPreviousButton);
    buttons->addWidget(closeButton);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    // Ties the window to the layout's size hint: it follows its contents and the user cannot
    // resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Every handler goes through the application's error handler: the box is modeless, and an
    // error in a search must end that search, not the program.
    ConnectGuarded(FindNextButton, &QPushButton::clicked, this, [this] { FindNext(false); });
    ConnectGuarded(FindPreviousButton, &QPushButton::clicked, this, [this] { FindNext(true); });
    ConnectGuarded(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    // A shortcut works by default only while its own window is active, so the box needs its own F3
    // and Shift+F3 beside those of the main window.
    auto *next = new QShortcut(QKeySequence(Qt::Key_F3), this);
    ConnectGuarded(next, &QShortcut::activated, this, [this] { FindNext(false); });
    auto *previous = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), this);
    ConnectGuarded(previous, &QShortcut::activated, this, [this] { FindNext(true); });
    // A changed query or option has found nothing yet.
    ConnectGuarded(FindEdit, &QLineEdit::textChanged, this, [this] { SetStatus({}); });
    // Connected after the list was filled, so the index change that filling causes does not reach
    // this handler.
    ConnectGuarded(FindTargetComboBox, &QComboBox::currentIndexChanged, this, [this] { SetStatus({}); });
    for (QCheckBox *option : {MatchCaseCheckBox, KanaCheckBox})
        ConnectGuarded(option, &QCheckBox::toggled, this, [this] { SetStatus({}); });
}

// Built afresh from the controls at each call, so a search uses what the box shows at that moment.
TCardQuery TFindForm::Query() const
{
    TFindOptions options;
    // Each test rules out only the other choice: index 0 passes both, index 1 leaves Messages
    // false and index 2 leaves Names false, so at least one place is searched.
    options.Names = FindTargetComboBox->currentIndex() != 2;
    options.Messages = FindTargetComboBox->currentIndex() != 1;
    options.MatchCase = MatchCaseCheckBox->isChecked();
    options.KanaAlike = KanaCheckBox->isChecked();
    return TCardQuery(FindEdit->text(), options);
}

QString TFindForm::QueryText() const { return FindEdit->text(); }

void TFindForm::FindNext(bool backward)
{
    // With no callback set, nothing happens and the old status stays. Otherwise the returned line
    // replaces it, and an empty one clears it.
    if (OnFind)
        SetStatus(OnFind(backward));
}

void TFindForm::SetStatus(const QString &text) { FindStatusLabel->setText(text); }

QString TFindForm::Status() const { return FindStatusLabel->text(); }

// A dialog is centred over its parent each time it is shown unless it was moved from code:
// moving it back where it was keeps the place the user left it at.
void TFindForm::setVisible(bool visible)
{
    // Only a hidden box is moved: showing one that is already open must not throw it back to the
    // place of its last hiding. Before the first hiding there is no place, and Qt chooses one.
    if (visible && !isVisible() && place_)
        move(*place_);
    QDialog::setVisible(visible);
}

void TFindForm::hideEvent(QHideEvent *event)
{
    // For a window, pos() includes the frame, and move() expects the same, so repeated hiding and
    // showing does not shift the box by the height of its title bar.
    place_ = pos();
    QDialog::hideEvent(event);
}

} // namespace kartelo
