// The window's commands: the action list, the menus and pop-up menu that show it, the two
// picture buttons bound to it, and when each command is available.

#include "mainform.h"

#include "action.h"
#include "actionlist.h"
#include "fileexit.h"
#include "fileopen.h"
#include "filesaveas.h"
#include "listview.h"
#include "openpicturedialog.h"

#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

namespace {

// A plain action of the window, appended to the list; its handlers are bound afterwards.
TAction *NewAction(TActionList *list, const QString &name, const QString &category, const QString &caption,
                   const QKeySequence &shortcut = {})
{
    auto *action = new TAction(list, name, caption);
    action->Category = category;
    action->setShortcut(shortcut);
    return action;
}

} // namespace

void TMainForm::CreateActions()
{
    const QString file = u"ファイル"_s;
    const QString edit = u"カード編集"_s;
    auto bind = [this](std::function<void(QObject *)> &handler, void (TMainForm::*member)(QObject *)) {
        handler = [this, member](QObject *sender) { (this->*member)(sender); };
    };

    ActionList = new TActionList(this);
    ActionList->setObjectName(u"ActionList"_s);

    FileExit = new TFileExit(ActionList, u"FileExit"_s, u"終了(&X)"_s, this);
    FileExit->Category = file;
    FileExit->SetHint(u"終了|アプリケーションを終了する"_s);

    FileOpen = new TFileOpen(ActionList, u"FileOpen"_s, u"開く(&O)..."_s, this);
    FileOpen->Category = file;
    FileOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    FileOpen->SetHint(u"開く|既存のファイルを開く"_s);
    bind(FileOpen->OnAccept, &TMainForm::FileOpenAccept);

    FileSaveAs = new TFileSaveAs(ActionList, u"FileSaveAs"_s, u"名前を付けて保存(&A)..."_s, this);
    FileSaveAs->Category = file;
    FileSaveAs->SetHint(u"別名で保存|現在のファイルに新しい名前をつけて保存"_s);
    bind(FileSaveAs->OnAccept, &TMainForm::FileSaveAsAccept);

    FileSave = NewAction(ActionList, u"FileSave"_s, file, u"上書き保存(&S)"_s,
                         QKeySequence(Qt::CTRL | Qt::Key_S));
    bind(FileSave->OnExecute, &TMainForm::FileSaveExecute);
    bind(FileSave->OnUpdate, &TMainForm::FileSaveUpdate);

    FileNew = NewAction(ActionList, u"FileNew"_s, file, u"新規作成(&N)"_s,
                        QKeySequence(Qt::CTRL | Qt::Key_N));
    bind(FileNew->OnExecute, &TMainForm::FileNewExecute);

    AddCard = NewAction(ActionList, u"AddCard"_s, edit, u"カード追加(&A)"_s,
                        QKeySequence(Qt::CTRL | Qt::Key_A));
    bind(AddCard->OnExecute, &TMainForm::AddCardExecute);
    bind(AddCard->OnUpdate, &TMainForm::AddCardUpdate);

    AddCardHolder = NewAction(ActionList, u"AddCardHolder"_s, edit, u"種類追加(&H)"_s);
    bind(AddCardHolder->OnExecute, &TMainForm::AddCardHolderExecute);

    // The two delete commands have no handlers: they stay unavailable.
    DeleteCard = NewAction(ActionList, u"DeleteCard"_s, edit, u"カード削除(&D)"_s,
                           QKeySequence(Qt::CTRL | Qt::Key_D));
    DeleteCardHolder = NewAction(ActionList, u"DeleteCardHolder"_s, edit, u"種類削除(&O)"_s);

    OpenCardBitmap = NewAction(ActionList, u"OpenCardBitmap"_s, edit, u"画像読み込み(&B)"_s);
    bind(OpenCardBitmap->OnExecute, &TMainForm::OpenCardBitmapExecute);
    bind(OpenCardBitmap->OnUpdate, &TMainForm::OpenCardBitmapUpdate);

    ManagerProperty = NewAction(ActionList, u"ManagerProperty"_s, QString(), u"まねじゃー(&M)"_s);
    bind(ManagerProperty->OnExecute, &TMainForm::ManagerPropertyExecute);

    DeleteCardBitmap = NewAction(ActionList, u"DeleteCardBitmap"_s, edit, u"消すぜごるあ"_s);
    bind(DeleteCardBitmap->OnExecute, &TMainForm::DeleteCardBitmapExecute);
    bind(DeleteCardBitmap->OnUpdate, &TMainForm::DeleteCardBitmapUpdate);

    OpenPictureDialog = new TOpenPictureDialog(this);
    OpenPictureDialog->setObjectName(u"OpenPictureDialog"_s);

    BindButton(LoadImageButton, OpenCardBitmap);
    BindButton(Button1, DeleteCardBitmap);
    ActionList->UpdateActions();
}

void TMainForm::CreateMenus()
{
    File1 = menuBar()->addMenu(u"ファイル(&F)"_s);
    File1->setObjectName(u"File1"_s);
    File1->addActions({FileNew, FileOpen, FileSave, FileSaveAs});
    N1 = File1->addSeparator();
    N1->setObjectName(u"N1"_s);
    File1->addAction(FileExit);

    C1 = menuBar()->addMenu(u"カード(&C)"_s);
    C1->setObjectName(u"C1"_s);
    C1->addActions({AddCard, DeleteCard, AddCardHolder, DeleteCardHolder});

    // A top-level item without a drop-down: choosing it runs the command.
    menuBar()->addAction(ManagerProperty);

    CardEditPopupMenu = new QMenu(this);
    CardEditPopupMenu->setObjectName(u"CardEditPopupMenu"_s);
    CardEditPopupMenu->addActions({AddCard, DeleteCard, AddCardHolder, DeleteCardHolder});
    for (TListView *list : {HolderListView, CardListView}) {
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint &pos) {
            CardEditPopupMenu->popup(list->viewport()->mapToGlobal(pos));
        });
    }

    // Menus are windows of their own and take no font from the window: given the window's.
    for (QMenu *menu : {File1, C1, CardEditPopupMenu}) {
        menu->setFont(font());
        ActionList->BindMenu(menu);
    }
}

void TMainForm::FileSaveUpdate(QObject *Sender)
{
    static_cast<TAction *>(Sender)->setEnabled(!FileName.isEmpty());
}

void TMainForm::AddCardUpdate(QObject *Sender)
{
    static_cast<TAction *>(Sender)->setEnabled(CurrentHolder != nullptr);
}

void TMainForm::OpenCardBitmapUpdate(QObject *Sender)
{
    static_cast<TAction *>(Sender)->setEnabled(CurrentCard != nullptr);
}

void TMainForm::DeleteCardBitmapUpdate(QObject *Sender)
{
    static_cast<TAction *>(Sender)->setEnabled(CurrentCard != nullptr);
}

} // namespace kartelo
