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
    const QString file = QStringLiteral(u"ファイル");
    const QString edit = QStringLiteral(u"カード編集");
    auto bind = [this](std::function<void(QObject *)> &handler, void (TMainForm::*member)(QObject *)) {
        handler = [this, member](QObject *sender) { (this->*member)(sender); };
    };

    ActionList = new TActionList(this);
    ActionList->setObjectName(QStringLiteral(u"ActionList"));

    FileExit = new TFileExit(ActionList, QStringLiteral(u"FileExit"), QStringLiteral(u"終了(&X)"), this);
    FileExit->Category = file;
    FileExit->SetHint(QStringLiteral(u"終了|アプリケーションを終了する"));

    FileOpen = new TFileOpen(ActionList, QStringLiteral(u"FileOpen"), QStringLiteral(u"開く(&O)..."), this);
    FileOpen->Category = file;
    FileOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    FileOpen->SetHint(QStringLiteral(u"開く|既存のファイルを開く"));
    bind(FileOpen->OnAccept, &TMainForm::FileOpenAccept);

    FileSaveAs = new TFileSaveAs(ActionList, QStringLiteral(u"FileSaveAs"), QStringLiteral(u"名前を付けて保存(&A)..."), this);
    FileSaveAs->Category = file;
    FileSaveAs->SetHint(QStringLiteral(u"別名で保存|現在のファイルに新しい名前をつけて保存"));
    bind(FileSaveAs->OnAccept, &TMainForm::FileSaveAsAccept);

    FileSave = NewAction(ActionList, QStringLiteral(u"FileSave"), file, QStringLiteral(u"上書き保存(&S)"),
                         QKeySequence(Qt::CTRL | Qt::Key_S));
    bind(FileSave->OnExecute, &TMainForm::FileSaveExecute);
    bind(FileSave->OnUpdate, &TMainForm::FileSaveUpdate);

    FileNew = NewAction(ActionList, QStringLiteral(u"FileNew"), file, QStringLiteral(u"新規作成(&N)"),
                        QKeySequence(Qt::CTRL | Qt::Key_N));
    bind(FileNew->OnExecute, &TMainForm::FileNewExecute);

    AddCard = NewAction(ActionList, QStringLiteral(u"AddCard"), edit, QStringLiteral(u"カード追加(&A)"),
                        QKeySequence(Qt::CTRL | Qt::Key_A));
    bind(AddCard->OnExecute, &TMainForm::AddCardExecute);
    bind(AddCard->OnUpdate, &TMainForm::AddCardUpdate);

    AddCardHolder = NewAction(ActionList, QStringLiteral(u"AddCardHolder"), edit, QStringLiteral(u"種類追加(&H)"));
    bind(AddCardHolder->OnExecute, &TMainForm::AddCardHolderExecute);

    // The two delete commands have no handlers: they stay unavailable.
    DeleteCard = NewAction(ActionList, QStringLiteral(u"DeleteCard"), edit, QStringLiteral(u"カード削除(&D)"),
                           QKeySequence(Qt::CTRL | Qt::Key_D));
    DeleteCardHolder = NewAction(ActionList, QStringLiteral(u"DeleteCardHolder"), edit, QStringLiteral(u"種類削除(&O)"));

    OpenCardBitmap = NewAction(ActionList, QStringLiteral(u"OpenCardBitmap"), edit, QStringLiteral(u"画像読み込み(&B)"));
    bind(OpenCardBitmap->OnExecute, &TMainForm::OpenCardBitmapExecute);
    bind(OpenCardBitmap->OnUpdate, &TMainForm::OpenCardBitmapUpdate);

    ManagerProperty = NewAction(ActionList, QStringLiteral(u"ManagerProperty"), QString(), QStringLiteral(u"まねじゃー(&M)"));
    bind(ManagerProperty->OnExecute, &TMainForm::ManagerPropertyExecute);

    DeleteCardBitmap = NewAction(ActionList, QStringLiteral(u"DeleteCardBitmap"), edit, QStringLiteral(u"消すぜごるあ"));
    bind(DeleteCardBitmap->OnExecute, &TMainForm::DeleteCardBitmapExecute);
    bind(DeleteCardBitmap->OnUpdate, &TMainForm::DeleteCardBitmapUpdate);

    OpenPictureDialog = new TOpenPictureDialog(this);
    OpenPictureDialog->setObjectName(QStringLiteral(u"OpenPictureDialog"));

    BindButton(LoadImageButton, OpenCardBitmap);
    BindButton(Button1, DeleteCardBitmap);
    ActionList->UpdateActions();
}

void TMainForm::CreateMenus()
{
    File1 = menuBar()->addMenu(QStringLiteral(u"ファイル(&F)"));
    File1->setObjectName(QStringLiteral(u"File1"));
    File1->addActions({FileNew, FileOpen, FileSave, FileSaveAs});
    N1 = File1->addSeparator();
    N1->setObjectName(QStringLiteral(u"N1"));
    File1->addAction(FileExit);

    C1 = menuBar()->addMenu(QStringLiteral(u"カード(&C)"));
    C1->setObjectName(QStringLiteral(u"C1"));
    C1->addActions({AddCard, DeleteCard, AddCardHolder, DeleteCardHolder});

    // A top-level item without a drop-down: choosing it runs the command.
    menuBar()->addAction(ManagerProperty);

    CardEditPopupMenu = new QMenu(this);
    CardEditPopupMenu->setObjectName(QStringLiteral(u"CardEditPopupMenu"));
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
