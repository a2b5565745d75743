// The window: the form of mainform.ui and what the form cannot say, the events of its
// controls, its start and its end.

#include "mainform.h"

#include "appicon.h"
#include "cardmanager.h"
#include "checkbox.h"
#include "errorbox.h"
#include "fileopen.h"
#include "fontsubstitutes.h"
#include "listview.h"
#include "memo.h"
#include "ownerlessbox.h"
#include "recoverykeeper.h"
#include "sethistory.h"
#include "spinedit.h"
#include "ui_mainform.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

TMainForm::TMainForm(QWidget *parent) : QMainWindow(parent), ui(std::make_unique<Ui::TMainForm>())
{
    ui->setupUi(this);
    SetUpWindow();
    CreateActions();
    CreateMenus();
    ConnectEvents();
    CreateDropTargets();
    RunGuarded([this] { FormCreate(this); });
}

TMainForm::~TMainForm()
{
    // Nothing may reach a handler once the set is gone: the controls are destroyed after
    // this body and some raise events on their way out.
    for (QObject *control : findChildren<QObject *>())
        disconnect(control, nullptr, this, nullptr);
    disconnect(qApp, nullptr, this, nullptr);
    RunGuarded([this] { FormDestroy(this); });
}

// A single fixed border with the system menu, the minimise button and the close box; the
// window's font; labels grown to their text where this font needs more room than the form
// gives them (right and down, the top-left staying put).
void TMainForm::SetUpWindow()
{
    setWindowIcon(ApplicationIcon());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    QFont face(PGothicFamily());
    face.setPixelSize(12);
    setFont(face);
    for (QLabel *label : {ui->Label1, ui->Label2, ui->Label3, ui->Label4, ui->Label5, ui->Label6})
        label->resize(label->size().expandedTo(label->sizeHint()));
}

// Every handler runs guarded: an error ends it and goes to the default error handler.
void TMainForm::ConnectEvents()
{
    TListView *holders = ui->HolderListView, *cards = ui->CardListView;
    connect(holders, &TListView::OnSelectItem, this, [this, holders](QTreeWidgetItem *item, bool selected) {
        RunGuarded([&] { HolderListViewSelectItem(holders, item, selected); });
    });
    connect(cards, &TListView::OnSelectItem, this, [this, cards](QTreeWidgetItem *item, bool selected) {
        RunGuarded([&] { CardListViewSelectItem(cards, item, selected); });
    });
    // Several cards may be selected; the keyboard's row is the current card.
    cards->SetMultiSelect(true);
    connect(cards, &TListView::OnCurrentRowChanged, this, [this] { RunGuarded([&] { FollowCardSelection(); }); });
    connect(holders, &TListView::OnEdited, this, [this, holders](QTreeWidgetItem *item, AnsiString &text) {
        RunGuarded([&] { HolderListViewEdited(holders, item, text); });
    });
    connect(cards, &TListView::OnEdited, this, [this, cards](QTreeWidgetItem *item, AnsiString &text) {
        RunGuarded([&] { CardListViewEdited(cards, item, text); });
    });

    // Rows are reordered by dragging them within their list, and a card row dropped on a kind
    // row moves the card to that kind.
    holders->SetRowsMovable(true);
    cards->SetRowsMovable(true);
    holders->AcceptRowsFrom(cards);
    connect(holders, &TListView::OnMoveRow, this,
            [this, holders](int from, int to) { RunGuarded([&] { HolderListViewMoveRow(holders, from, to); }); });
    connect(cards, &TListView::OnMoveRows, this, [this, cards](const QList<int> &rows, int to) {
        RunGuarded([&] { CardListViewMoveRows(cards, rows, to); });
    });
    connect(holders, &TListView::OnDropRows, this,
            [this, holders](TListView *source, const QList<int> &rows, QTreeWidgetItem *target) {
                RunGuarded([&] { HolderListViewDropRows(holders, source, rows, target); });
            });

    const std::pair<TSpinEdit *, void (TMainForm::*)(QObject *)> spinEdits[] = {
        {ui->AddResSpinEdit, &TMainForm::AddResSpinEditChange},
        {ui->SeriousSpinEdit, &TMainForm::SeriousSpinEditChange},
        {ui->ArashiSpinEdit, &TMainForm::ArashiSpinEditChange},
        {ui->AoriSpinEdit, &TMainForm::AoriSpinEditChange},
        {ui->DqnSpinEdit, &TMainForm::DqnSpinEditChange},
        {ui->MatariSpinEdit, &TMainForm::MatariSpinEditChange},
    };
    for (auto [edit, handler] : spinEdits)
        connect(edit, &TSpinEdit::OnChange, this,
                [this, edit, handler] { RunGuarded([&] { (this->*handler)(edit); }); });

    const std::pair<TCheckBox *, void (TMainForm::*)(QObject *)> checkBoxes[] = {
        {ui->SageCheckBox, &TMainForm::SageCheckBoxClick},
        {ui->TripCheckBox, &TMainForm::TripCheckBoxClick},
        {ui->KotehanCheckBox, &TMainForm::KotehanCheckBoxClick},
    };
    for (auto [box, handler] : checkBoxes)
        connect(box, &TCheckBox::OnClick, this, [this, box, handler] { RunGuarded([&] { (this->*handler)(box); }); });

    TMemo *memo = ui->CardMsgMemo;
    connect(memo, &TMemo::OnChange, this, [this, memo] { RunGuarded([&] { CardMsgMemoChange(memo); }); });

    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { FocusChanged(now); });
}

void TMainForm::FormCreate(QObject *)
{
    Manager = std::make_unique<TCardManager>();
    // A card set file that cannot be opened is reported in a box of no window's: the window
    // stays usable while it is shown.
    Manager->OnOpenFailure = ShowOwnerlessBox;
    CreateHistory();
    CreateRecovery();
    RefreshHolderList();
}

void TMainForm::FormDestroy(QObject *)
{
    CurrentCard = nullptr;
    CurrentHolder = nullptr;
    // Unsaved changes stay as a dropped copy; the keeper waits for its writes.
    if (Recovery) {
        Recovery->Drop();
        delete std::exchange(Recovery, nullptr);
    }
    History.reset();
    Manager.reset();
}

void TMainForm::OpenAtStart(const QString &path)
{
    auto *open = static_cast<TFileOpen *>(Action(u"FileOpen"_s));
    QTimer::singleShot(0, open, [open, path] { open->Accept(path); });
}

TMainForm::TState TMainForm::State() const { return {Manager.get(), FileName, CurrentHolder, CurrentCard}; }

} // namespace kartelo
