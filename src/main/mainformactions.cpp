// The window's commands: the action list, with when each command is available, the menus and
// pop-up menu that show it, and the two picture buttons bound to it.

#include "mainform.h"

#include "action.h"
#include "actionlist.h"
#include "fileexit.h"
#include "fileopen.h"
#include "filesaveas.h"
#include "image.h"
#include "listview.h"
#include "memo.h"
#include "spinedit.h"
#include "ui_mainform.h"

#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

namespace {

// What an action does besides its handlers.
enum class TActionKind {
    Plain,      // only its handlers
    FileExit,   // closes the window
    FileOpen,   // asks for a file to open, then runs its OnAccept
    FileSaveAs, // asks for a file to save to, then runs its OnAccept
};

TAction *NewAction(TActionKind kind, TActionList *list, const QString &name, const QString &caption, QWidget *window)
{
    switch (kind) {
    case TActionKind::FileExit:
        return new TFileExit(list, name, caption, window);
    case TActionKind::FileOpen:
        return new TFileOpen(list, name, caption, window);
    case TActionKind::FileSaveAs:
        return new TFileSaveAs(list, name, caption, window);
    case TActionKind::Plain:
        break;
    }
    return new TAction(list, name, caption);
}

// A menu of the actions named, in order; "-" followed by a name is a separator of that name.
void AddItems(QMenu *menu, const QStringList &items, const std::function<TAction *(const QString &)> &action)
{
    for (const QString &item : items) {
        if (item.startsWith(u'-'))
            menu->addSeparator()->setObjectName(item.mid(1));
        else
            menu->addAction(action(item));
    }
}

} // namespace

// The action list: one row per command, in the list's order. A command is available when the
// selection's rule of its row holds (TSetSelection::Holds), checked by one update.
void TMainForm::CreateActions()
{
    using THandler = void (TSetCommands::*)(QObject *);
    using TRule = TSetSelection::TRule;
    struct TRow
    {
        QString Name = {};
        TActionKind Kind = TActionKind::Plain;
        QString Category = {};
        QString Caption = {};
        QKeySequence Shortcut = {};
        QKeySequence SecondShortcut = {};
        QString Hint = {};                       // "short|long"
        THandler OnExecute = nullptr;            // OnAccept for FileOpen and FileSaveAs
        std::optional<TRule> AvailableWhen = {}; // none: whenever it can run
    };
    const QString file = u"ファイル"_s, edit = u"カード編集"_s, undo = u"編集"_s;
    // A row per action, as it reads best.
    // clang-format off
    const TRow rows[] = {
        {.Name = u"FileExit"_s, .Kind = TActionKind::FileExit, .Category = file, .Caption = u"終了(&X)"_s,
         .Hint = u"終了|アプリケーションを終了する"_s},
        {.Name = u"FileOpen"_s, .Kind = TActionKind::FileOpen, .Category = file, .Caption = u"開く(&O)..."_s,
         .Shortcut = Qt::CTRL | Qt::Key_O, .Hint = u"開く|既存のファイルを開く"_s,
         .OnExecute = &TSetCommands::FileOpenAccept},
        {.Name = u"FileSaveAs"_s, .Kind = TActionKind::FileSaveAs, .Category = file,
         .Caption = u"名前を付けて保存(&A)..."_s, .Hint = u"別名で保存|現在のファイルに新しい名前をつけて保存"_s,
         .OnExecute = &TSetCommands::FileSaveAsAccept},
        {.Name = u"FileSave"_s, .Category = file, .Caption = u"上書き保存(&S)"_s, .Shortcut = Qt::CTRL | Qt::Key_S,
         .OnExecute = &TSetCommands::FileSaveExecute, .AvailableWhen = TRule::FileNamed},
        {.Name = u"FileNew"_s, .Category = file, .Caption = u"新規作成(&N)"_s, .Shortcut = Qt::CTRL | Qt::Key_N,
         .OnExecute = &TSetCommands::FileNewExecute},
        {.Name = u"AddCard"_s, .Category = edit, .Caption = u"カード追加(&A)"_s, .Shortcut = Qt::CTRL | Qt::Key_A,
         .OnExecute = &TSetCommands::AddCardExecute, .AvailableWhen = TRule::KindCurrent},
        {.Name = u"AddCardHolder"_s, .Category = edit, .Caption = u"種類追加(&H)"_s,
         .OnExecute = &TSetCommands::AddCardHolderExecute},
        {.Name = u"DeleteCard"_s, .Category = edit, .Caption = u"カード削除(&D)"_s, .Shortcut = Qt::CTRL | Qt::Key_D,
         .OnExecute = &TSetCommands::DeleteCardExecute, .AvailableWhen = TRule::CardCurrent},
        {.Name = u"DeleteCardHolder"_s, .Category = edit, .Caption = u"種類削除(&O)"_s,
         .OnExecute = &TSetCommands::DeleteCardHolderExecute, .AvailableWhen = TRule::KindCurrent},
        {.Name = u"OpenCardBitmap"_s, .Category = edit, .Caption = u"画像読み込み(&B)"_s,
         .OnExecute = &TSetCommands::OpenCardBitmapExecute, .AvailableWhen = TRule::CardCurrent},
        {.Name = u"ManagerProperty"_s, .Caption = u"まねじゃー(&M)"_s, .OnExecute = &TSetCommands::ManagerPropertyExecute},
        {.Name = u"DeleteCardBitmap"_s, .Category = edit, .Caption = u"消すぜごるあ"_s,
         .OnExecute = &TSetCommands::DeleteCardBitmapExecute, .AvailableWhen = TRule::CardCurrent},
        {.Name = u"OpenCardBitmapFitted"_s, .Category = edit, .Caption = u"カードに合わせて読み込み(&F)..."_s,
         .OnExecute = &TSetCommands::OpenCardBitmapFittedExecute, .AvailableWhen = TRule::CardCurrent},
        {.Name = u"SaveCardBitmap"_s, .Category = edit, .Caption = u"画像を保存(&E)..."_s,
         .OnExecute = &TSetCommands::SaveCardBitmapExecute, .AvailableWhen = TRule::CardHasPicture},
        {.Name = u"DuplicateCard"_s, .Category = edit, .Caption = u"カード複製(&P)"_s,
         .OnExecute = &TSetCommands::DuplicateCardExecute, .AvailableWhen = TRule::CardCurrent},
        // Alt with the arrows and page keys: neither the memo nor a spin edit needs them, and
        // the window manager leaves them to the window.
        {.Name = u"MoveCardUp"_s, .Category = edit, .Caption = u"カードを上へ(&U)"_s, .Shortcut = Qt::ALT | Qt::Key_Up,
         .OnExecute = &TSetCommands::MoveCardUpExecute, .AvailableWhen = TRule::BlockCanMoveUp},
        {.Name = u"MoveCardDown"_s, .Category = edit, .Caption = u"カードを下へ(&N)"_s,
         .Shortcut = Qt::ALT | Qt::Key_Down, .OnExecute = &TSetCommands::MoveCardDownExecute,
         .AvailableWhen = TRule::BlockCanMoveDown},
        {.Name = u"MoveCardHolderUp"_s, .Category = edit, .Caption = u"種類を上へ(&K)"_s,
         .Shortcut = Qt::ALT | Qt::Key_PageUp, .OnExecute = &TSetCommands::MoveCardHolderUpExecute,
         .AvailableWhen = TRule::KindCanMoveUp},
        {.Name = u"MoveCardHolderDown"_s, .Category = edit, .Caption = u"種類を下へ(&J)"_s,
         .Shortcut = Qt::ALT | Qt::Key_PageDown, .OnExecute = &TSetCommands::MoveCardHolderDownExecute,
         .AvailableWhen = TRule::KindCanMoveDown},
        {.Name = u"EditUndo"_s, .Category = undo, .Caption = u"元に戻す(&U)"_s, .Shortcut = Qt::CTRL | Qt::Key_Z,
         .Hint = u"元に戻す|最後の変更を元に戻す"_s, .OnExecute = &TSetCommands::EditUndoExecute,
         .AvailableWhen = TRule::HistoryCanUndo},
        {.Name = u"EditRedo"_s, .Category = undo, .Caption = u"やり直し(&R)"_s, .Shortcut = Qt::CTRL | Qt::Key_Y,
         .SecondShortcut = Qt::CTRL | Qt::SHIFT | Qt::Key_Z, .Hint = u"やり直し|元に戻した変更をやり直す"_s,
         .OnExecute = &TSetCommands::EditRedoExecute, .AvailableWhen = TRule::HistoryCanRedo},
        // Ctrl+A is カード追加: select all takes Ctrl+Shift+A, beside it.
        {.Name = u"EditCut"_s, .Category = undo, .Caption = u"切り取り(&T)"_s, .Shortcut = Qt::CTRL | Qt::Key_X,
         .Hint = u"切り取り|選んだカード（種類の一覧では種類）をクリップボードへ移す"_s,
         .OnExecute = &TSetCommands::EditCutExecute, .AvailableWhen = TRule::ChoiceToCopy},
        {.Name = u"EditCopy"_s, .Category = undo, .Caption = u"コピー(&C)"_s, .Shortcut = Qt::CTRL | Qt::Key_C,
         .Hint = u"コピー|選んだカード（種類の一覧では種類）をクリップボードへ写す"_s,
         .OnExecute = &TSetCommands::EditCopyExecute, .AvailableWhen = TRule::ChoiceToCopy},
        {.Name = u"EditCopyImage"_s, .Category = undo, .Caption = u"画像としてコピー(&I)"_s,
         .Hint = u"画像としてコピー|カードの絵を2倍の大きさで画像としてクリップボードにコピー"_s,
         .OnExecute = &TSetCommands::EditCopyImageExecute, .AvailableWhen = TRule::CardCurrent},
        {.Name = u"EditPaste"_s, .Category = undo, .Caption = u"貼り付け(&V)"_s, .Shortcut = Qt::CTRL | Qt::Key_V,
         .Hint = u"貼り付け|クリップボードのカードや種類を貼り付ける"_s,
         .OnExecute = &TSetCommands::EditPasteExecute, .AvailableWhen = TRule::ClipboardFits},
        {.Name = u"EditSelectAll"_s, .Category = undo, .Caption = u"すべて選択(&L)"_s,
         .Shortcut = Qt::CTRL | Qt::SHIFT | Qt::Key_A, .Hint = u"すべて選択|一覧のカードをすべて選ぶ"_s,
         .OnExecute = &TSetCommands::EditSelectAllExecute, .AvailableWhen = TRule::SomethingToPick},
        {.Name = u"FileImport"_s, .Kind = TActionKind::FileOpen, .Category = file,
         .Caption = u"ほかのセットから取り込む(&I)..."_s,
         .Hint = u"取り込み|ほかのセットの種類をこのセットの最後に足す"_s, .OnExecute = &TSetCommands::FileImportAccept},
        {.Name = u"FileRecover"_s, .Category = file, .Caption = u"復元(&R)..."_s,
         .Hint = u"復元|保存してへん変更を戻す"_s, .OnExecute = &TSetCommands::FileRecoverExecute,
         .AvailableWhen = TRule::CopiesKept},
    };
    // clang-format on

    ActionList = new TActionList(this);
    ActionList->setObjectName(u"ActionList"_s);
    auto bind = [this](std::function<void(QObject *)> &handler, THandler member) {
        if (member)
            handler = [this, member](QObject *sender) { (Commands.get()->*member)(sender); };
    };
    for (const TRow &row : rows) {
        TAction *action = NewAction(row.Kind, ActionList, row.Name, row.Caption, this);
        action->Category = row.Category;
        QList<QKeySequence> shortcuts;
        for (const QKeySequence &shortcut : {row.Shortcut, row.SecondShortcut})
            if (!shortcut.isEmpty())
                shortcuts << shortcut;
        action->setShortcuts(shortcuts);
        if (!row.Hint.isEmpty())
            action->SetHint(row.Hint);
        if (auto *dialogAction = qobject_cast<TFileDialogAction *>(action))
            bind(dialogAction->OnAccept, row.OnExecute);
        else
            bind(action->OnExecute, row.OnExecute);
        if (row.AvailableWhen)
            action->OnUpdate = [this, action, rule = *row.AvailableWhen, caption = row.Caption](QObject *) {
                Selection->Update(action, rule, caption);
            };
    }

    BindButton(ui->LoadImageButton, Action(u"OpenCardBitmap"_s));
    BindButton(ui->Button1, Action(u"DeleteCardBitmap"_s));
    // The text controls' own pop-up menus undo the set's steps, as Ctrl+Z does there.
    for (TSpinEdit *edit : {ui->AddResSpinEdit, ui->SeriousSpinEdit, ui->ArashiSpinEdit, ui->DqnSpinEdit,
                            ui->AoriSpinEdit, ui->MatariSpinEdit})
        edit->SetUndoActions(Action(u"EditUndo"_s), Action(u"EditRedo"_s));
    ui->CardMsgMemo->SetUndoActions(Action(u"EditUndo"_s), Action(u"EditRedo"_s));
    ActionList->UpdateActions();
}

// The drop-downs of the menu bar, its own item for the set properties, and the pop-up menu of
// both lists, each naming its actions.
void TMainForm::CreateMenus()
{
    const auto action = [this](const QString &name) { return Action(name); };
    // The pop-up repeats the drop-down; its separators take names of their own.
    const auto cardItems = [](const QString &first, const QString &second) {
        return QStringList{u"AddCard"_s,      u"DeleteCard"_s,       u"AddCardHolder"_s,     u"DeleteCardHolder"_s,
                           u"-"_s + first,    u"DuplicateCard"_s,    u"-"_s + second,        u"MoveCardUp"_s,
                           u"MoveCardDown"_s, u"MoveCardHolderUp"_s, u"MoveCardHolderDown"_s};
    };

    QMenu *File1 = menuBar()->addMenu(u"ファイル(&F)"_s);
    File1->setObjectName(u"File1"_s);
    AddItems(File1,
             {u"FileNew"_s, u"FileOpen"_s, u"FileSave"_s, u"FileSaveAs"_s, u"-N11"_s, u"FileImport"_s, u"-N10"_s,
              u"FileRecover"_s, u"-N1"_s, u"FileExit"_s},
             action);
    // Whether copies are kept is looked up as the menu opens, before its items are updated.
    connect(File1, &QMenu::aboutToShow, this, [this] {
        if (Document)
            Document->RefreshCopiesKept();
    });
    QMenu *E1 = menuBar()->addMenu(u"編集(&E)"_s);
    E1->setObjectName(u"E1"_s);
    const QStringList clipboardItems = {u"EditCut"_s, u"EditCopy"_s, u"EditCopyImage"_s, u"EditPaste"_s,
                                        u"EditSelectAll"_s};
    AddItems(E1, QStringList{u"EditUndo"_s, u"EditRedo"_s, u"-N12"_s} + clipboardItems, action);
    QMenu *C1 = menuBar()->addMenu(u"カード(&C)"_s);
    C1->setObjectName(u"C1"_s);
    AddItems(C1, cardItems(u"N2"_s, u"N3"_s), action);
    // The picture commands, also the pop-up menu of the card's picture and its preview.
    const QStringList pictureItems = {u"OpenCardBitmap"_s, u"OpenCardBitmapFitted"_s, u"DeleteCardBitmap"_s, u"-N9"_s,
                                      u"SaveCardBitmap"_s};
    QMenu *G1 = menuBar()->addMenu(u"画像(&G)"_s);
    G1->setObjectName(u"G1"_s);
    AddItems(G1, pictureItems, action);
    // A top-level item without a drop-down: choosing it runs the command.
    menuBar()->addAction(Action(u"ManagerProperty"_s));

    CardEditPopupMenu = new QMenu(this);
    CardEditPopupMenu->setObjectName(u"CardEditPopupMenu"_s);
    AddItems(CardEditPopupMenu, cardItems(u"N4"_s, u"N5"_s) + QStringList{u"-N13"_s} + clipboardItems, action);
    for (TListView *list : {ui->HolderListView, ui->CardListView}) {
        connect(list, &QWidget::customContextMenuRequested, this,
                [this, list](const QPoint &pos) { CardEditPopupMenu->popup(list->viewport()->mapToGlobal(pos)); });
    }

    CardBitmapPopupMenu = new QMenu(this);
    CardBitmapPopupMenu->setObjectName(u"CardBitmapPopupMenu"_s);
    AddItems(CardBitmapPopupMenu, pictureItems, action);
    // A click gives a box the focus (Tab never does), so that the menu key and Shift+F10 open
    // its pop-up menu too.
    for (TImage *box : {ui->CardBitmapImage, ui->CardPreviewImage}) {
        box->setFocusPolicy(Qt::ClickFocus);
        box->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(box, &QWidget::customContextMenuRequested, this,
                [this, box](const QPoint &pos) { CardBitmapPopupMenu->popup(box->mapToGlobal(pos)); });
    }

    // Menus are windows of their own and take no font from the window: given the window's.
    for (QMenu *menu : {File1, E1, C1, G1, CardEditPopupMenu, CardBitmapPopupMenu}) {
        menu->setFont(font());
        ActionList->BindMenu(menu);
    }
    CreateOverviewCommands();
}

TAction *TMainForm::Action(const QString &name) const
{
    for (int i = 0; i < ActionList->Count(); ++i)
        if (TAction *action = ActionList->Items(i); action && action->objectName() == name)
            return action;
    qFatal("TMainForm: no action %s", qPrintable(name));
}

} // namespace kartelo
