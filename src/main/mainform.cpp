#include "mainform.h"

#include "cardmanager.h"
#include "checkbox.h"
#include "errorbox.h"
#include "listview.h"
#include "memo.h"
#include "ownerlessbox.h"
#include "spinedit.h"

namespace kartelo {

TMainForm::TMainForm(QWidget *parent) : QMainWindow(parent)
{
    CreateControls();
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
    RunGuarded([this] { FormDestroy(this); });
}

// Every handler runs guarded: an error ends it and goes to the default error handler.
void TMainForm::ConnectEvents()
{
    connect(HolderListView, &TListView::OnSelectItem, this, [this](QTreeWidgetItem *item, bool selected) {
        RunGuarded([&] { HolderListViewSelectItem(HolderListView, item, selected); });
    });
    connect(CardListView, &TListView::OnSelectItem, this, [this](QTreeWidgetItem *item, bool selected) {
        RunGuarded([&] { CardListViewSelectItem(CardListView, item, selected); });
    });
    connect(HolderListView, &TListView::OnEdited, this, [this](QTreeWidgetItem *item, AnsiString &text) {
        RunGuarded([&] { HolderListViewEdited(HolderListView, item, text); });
    });
    connect(CardListView, &TListView::OnEdited, this, [this](QTreeWidgetItem *item, AnsiString &text) {
        RunGuarded([&] { CardListViewEdited(CardListView, item, text); });
    });

    const std::pair<TSpinEdit *, void (TMainForm::*)(QObject *)> spinEdits[] = {
        {AddResSpinEdit, &TMainForm::AddResSpinEditChange}, {SeriousSpinEdit, &TMainForm::SeriousSpinEditChange},
        {ArashiSpinEdit, &TMainForm::ArashiSpinEditChange}, {AoriSpinEdit, &TMainForm::AoriSpinEditChange},
        {DqnSpinEdit, &TMainForm::DqnSpinEditChange},       {MatariSpinEdit, &TMainForm::MatariSpinEditChange},
    };
    for (auto [edit, handler] : spinEdits)
        connect(edit, &TSpinEdit::OnChange, this, [this, edit, handler] { RunGuarded([&] { (this->*handler)(edit); }); });

    const std::pair<TCheckBox *, void (TMainForm::*)(QObject *)> checkBoxes[] = {
        {SageCheckBox, &TMainForm::SageCheckBoxClick},
        {TripCheckBox, &TMainForm::TripCheckBoxClick},
        {KotehanCheckBox, &TMainForm::KotehanCheckBoxClick},
    };
    for (auto [box, handler] : checkBoxes)
        connect(box, &TCheckBox::OnClick, this, [this, box, handler] { RunGuarded([&] { (this->*handler)(box); }); });

    connect(CardMsgMemo, &TMemo::OnChange, this, [this] { RunGuarded([&] { CardMsgMemoChange(CardMsgMemo); }); });
}

void TMainForm::FormCreate(QObject *)
{
    Manager = std::make_unique<TCardManager>();
    // A card set file that cannot be opened is reported in a box of no window's: the window
    // stays usable while it is shown.
    Manager->OnOpenFailure = ShowOwnerlessBox;
    RefreshHolderList();
}

void TMainForm::FormDestroy(QObject *)
{
    CurrentCard = nullptr;
    CurrentHolder = nullptr;
    Manager.reset();
}

} // namespace kartelo
