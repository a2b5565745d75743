// The window: the form of mainform.ui and what the form cannot say, the events of its
// controls, its start and its end.

#include "mainform.h"

#include "appicon.h"
#include "cardmanager.h"
#include "checkbox.h"
#include "errorbox.h"
#include "filename.h"
#include "fileopen.h"
#include "fontsubstitutes.h"
#include "listview.h"
#include "memo.h"
#include "ownerlessbox.h"
#include "spinedit.h"
#include "ui_mainform.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

TMainForm::TMainForm(QWidget *parent) : QMainWindow(parent), ui(std::make_unique<Ui::TMainForm>())
{
    ui->setupUi(this);
    Selection = std::make_unique<TSetSelection>(*this, *ui->HolderListView, *ui->CardListView);
    TSetView &view = *this;
    Commands = std::make_unique<TSetCommands>(*this, *ui, *Selection, view);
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
        RunGuarded([&] { Commands->HolderListViewEdited(holders, item, text); });
    });
    connect(cards, &TListView::OnEdited, this, [this, cards](QTreeWidgetItem *item, AnsiString &text) {
        RunGuarded([&] { Commands->CardListViewEdited(cards, item, text); });
    });

    // Rows are reordered by dragging them within their list, and a card row dropped on a kind
    // row moves the card to that kind.
    holders->SetRowsMovable(true);
    cards->SetRowsMovable(true);
    holders->AcceptRowsFrom(cards);
    connect(holders, &TListView::OnMoveRow, this, [this, holders](int from, int to) {
        RunGuarded([&] { Commands->HolderListViewMoveRow(holders, from, to); });
    });
    connect(cards, &TListView::OnMoveRows, this, [this, cards](const QList<int> &rows, int to) {
        RunGuarded([&] { Commands->CardListViewMoveRows(cards, rows, to); });
    });
    connect(holders, &TListView::OnDropRows, this,
            [this, holders](TListView *source, const QList<int> &rows, QTreeWidgetItem *target) {
                RunGuarded([&] { Commands->HolderListViewDropRows(holders, source, rows, target); });
            });

    const std::pair<TSpinEdit *, void (TSetCommands::*)(QObject *)> spinEdits[] = {
        {ui->AddResSpinEdit, &TSetCommands::AddResSpinEditChange},
        {ui->SeriousSpinEdit, &TSetCommands::SeriousSpinEditChange},
        {ui->ArashiSpinEdit, &TSetCommands::ArashiSpinEditChange},
        {ui->AoriSpinEdit, &TSetCommands::AoriSpinEditChange},
        {ui->DqnSpinEdit, &TSetCommands::DqnSpinEditChange},
        {ui->MatariSpinEdit, &TSetCommands::MatariSpinEditChange},
    };
    for (auto [edit, handler] : spinEdits)
        connect(edit, &TSpinEdit::OnChange, this,
                [this, edit, handler] { RunGuarded([&] { (Commands.get()->*handler)(edit); }); });

    const std::pair<TCheckBox *, void (TSetCommands::*)(QObject *)> checkBoxes[] = {
        {ui->SageCheckBox, &TSetCommands::SageCheckBoxClick},
        {ui->TripCheckBox, &TSetCommands::TripCheckBoxClick},
        {ui->KotehanCheckBox, &TSetCommands::KotehanCheckBoxClick},
    };
    for (auto [box, handler] : checkBoxes)
        connect(box, &TCheckBox::OnClick, this,
                [this, box, handler] { RunGuarded([&] { (Commands.get()->*handler)(box); }); });

    TMemo *memo = ui->CardMsgMemo;
    connect(memo, &TMemo::OnChange, this, [this, memo] { RunGuarded([&] { Commands->CardMsgMemoChange(memo); }); });

    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { FocusChanged(now); });
}

// The set is a document of the window's: its reports bring the window up to date.
void TMainForm::FormCreate(QObject *)
{
    Document = new TSetDocument(TRecoveryFolder::DefaultPath(), this);
    Document->setObjectName(u"SetDocument"_s);
    // A card set file that cannot be opened is reported in a box of no window's: the window
    // stays usable while it is shown.
    Document->Manager().OnOpenFailure = ShowOwnerlessBox;
    Document->Ask = [this](TSetDocument::TQuestion question) { return AskUser(question); };
    Document->OnReplacing = [this] { CancelRenames(); };
    Document->OnReplaced = [this] {
        RefreshHolderList();
        ShowTitle();
    };
    Document->OnFileChanged = [this] { ShowTitle(); };
    Document->OnChange = [this](const TSetChange &change) {
        SetChanged(change);
        ShowTitle();
        // Every step, done, undone or redone, changes the figures.
        Commands->OverviewChanged();
    };
    Selection->Document = Document;
    Commands->Attach(Document);
    RefreshHolderList();
    ShowTitle();
}

void TMainForm::ShowTitle()
{
    const QString &file = Document->FileName();
    // "[*]" marks where the mark of unsaved changes goes; one in a file's name is doubled to
    // show as it is.
    const QString name = file.isEmpty() ? u"無題"_s : ShownBaseName(file).replace(u"[*]"_s, u"[*][*]"_s);
    setWindowTitle(u"[*]%1 — Kartelo"_s.arg(name));
    setWindowModified(Document->Unsaved());
    setWindowFilePath(file.isEmpty() ? QString() : QFileInfo(file).absoluteFilePath());
}

// Unsaved changes stay as a dropped copy; the document waits for its writes.
void TMainForm::FormDestroy(QObject *)
{
    Selection->CurrentCard = nullptr;
    Selection->CurrentHolder = nullptr;
    Selection->Document = nullptr;
    Commands->Attach(nullptr);
    delete std::exchange(Document, nullptr);
}

// A file that did not begin as a card set file when it was opened is replaced only once the
// user says Yes; so is a file changed on disk since the set was read from it. No is the default.
bool TMainForm::AskUser(TSetDocument::TQuestion question)
{
    const QString name = ShownBaseName(Document->FileName());
    const QString text = question == TSetDocument::TQuestion::ReplaceNoSet
        ? u"「%1」はカードのファイルとちゃうみたいやけど、上書きしてほんまにいいの？"_s.arg(name)
        : u"「%1」は、開いたあとでほかで書き換えられてるで。上書きして、ほんまにいいの？"_s.arg(name);
    QMessageBox box(QMessageBox::Warning, u"確認"_s, text, QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void TMainForm::OpenAtStart(const QString &path)
{
    auto *open = static_cast<TFileOpen *>(Action(u"FileOpen"_s));
    QTimer::singleShot(0, open, [open, path] { open->Accept(path); });
}

TMainForm::TState TMainForm::State() const
{
    if (!Document)
        return {nullptr, {}, nullptr, nullptr};
    return {&Document->Manager(), Document->FileName(), Selection->CurrentHolder, Selection->CurrentCard};
}

} // namespace kartelo
