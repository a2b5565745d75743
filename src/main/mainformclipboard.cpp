// The clipboard: cut, copy and paste of cards and kinds, between the window and the desktop
// (other editors, spreadsheets); select all; bringing in the kinds of another set.

#include "mainform.h"

#include "action.h"
#include "cardclipboard.h"
#include "cardmanager.h"
#include "cardscommands.h"
#include "fileopen.h"
#include "listcommands.h"
#include "listview.h"
#include "memo.h"
#include "sethistory.h"
#include "spinedit.h"
#include "ui_mainform.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

namespace {

QClipboard *Clipboard() { return QGuiApplication::clipboard(); }

} // namespace

// The control of the window with the focus; while a menu is open, the one that had it.
QWidget *TMainForm::FocusedInWindow() const
{
    QWidget *focus = QApplication::focusWidget();
    if (focus && focus->window() == this)
        return focus;
    return FocusedControl;
}

// The memo, an ability field or an open rename: a control that edits text of its own.
QWidget *TMainForm::FocusedTextField() const
{
    QWidget *focus = FocusedInWindow();
    if (focus && (qobject_cast<QLineEdit *>(focus) || qobject_cast<QPlainTextEdit *>(focus)))
        return focus;
    return nullptr;
}

bool TMainForm::EditInTextField(const std::function<void(QLineEdit *)> &line,
                                const std::function<void(QPlainTextEdit *)> &text) const
{
    QWidget *field = FocusedTextField();
    if (!field)
        return false;
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        line(edit);
    else
        text(static_cast<QPlainTextEdit *>(field));
    return true;
}

bool TMainForm::KindListFocused() const
{
    QWidget *focus = FocusedInWindow();
    return focus && (focus == ui->HolderListView || ui->HolderListView->isAncestorOf(focus));
}

void TMainForm::EditCutUpdate(QObject *Sender)
{
    static_cast<TAction *>(Sender)->setEnabled(
        FocusedTextField() || (KindListFocused() ? CurrentHolder != nullptr : CurrentCard != nullptr));
}

void TMainForm::EditCopyUpdate(QObject *Sender) { EditCutUpdate(Sender); }

// Kinds paste anywhere; cards need a listed kind to go into.
void TMainForm::EditPasteUpdate(QObject *Sender)
{
    bool available = FocusedTextField() != nullptr;
    if (!available) {
        const QMimeData *data = Clipboard()->mimeData();
        available = cardclipboard::CanPaste(data)
            && (CurrentHolder || data->hasFormat(QString::fromLatin1(cardclipboard::kKindsType)));
    }
    static_cast<TAction *>(Sender)->setEnabled(available);
}

void TMainForm::EditSelectAllUpdate(QObject *Sender)
{
    static_cast<TAction *>(Sender)->setEnabled(FocusedTextField() || ui->CardListView->Count() > 0);
}

void TMainForm::CopySelection(bool kind)
{
    if (kind) {
        Clipboard()->setMimeData(cardclipboard::KindsData({CurrentHolder}));
        return;
    }
    std::vector<const TCard *> cards;
    for (const qsizetype index : SelectedCards())
        cards.push_back(CurrentHolder->Items(index));
    Clipboard()->setMimeData(cardclipboard::CardsData(CurrentHolder->Name, cards));
}

void TMainForm::EditCopyExecute(QObject *)
{
    if (EditInTextField(&QLineEdit::copy, &QPlainTextEdit::copy))
        return;
    CopySelection(KindListFocused());
}

// The cards or the kind go onto the clipboard and out of the set, in one step.
void TMainForm::EditCutExecute(QObject *)
{
    if (EditInTextField(&QLineEdit::cut, &QPlainTextEdit::cut))
        return;
    CancelRenames();
    const bool kind = KindListFocused();
    CopySelection(kind);
    if (kind)
        History->Push<TDeleteHolderCommand>(ListedHolder(), u"切り取り"_s);
    else
        History->Push<TCardsCommand>(u"切り取り"_s, CardSelection(), TSetPlace{});
}

// Kinds go after the current kind (at the end without one), cards after the current card (at
// the end of the listed kind without one); what was pasted is selected. Rows of text that do
// not fit add nothing: the box names the first cell that does not.
void TMainForm::EditPasteExecute(QObject *)
{
    if (EditInTextField(&QLineEdit::paste, &QPlainTextEdit::paste))
        return;
    CancelRenames();
    cardclipboard::TPasted pasted;
    try {
        pasted = cardclipboard::Read(Clipboard()->mimeData());
    } catch (const cardclipboard::ERowsError &e) {
        // The cell as the spreadsheet names it, counted from the first one pasted.
        QMessageBox box(
            QMessageBox::Warning, u"貼り付け"_s,
            u"%1が読めへんので、何も貼り付けてへん。\n\n%2\n\n（セルは、貼り付けた範囲の左上を A1 "
            u"として数えてるで。）"_s.arg(cardclipboard::CellName(e.Row(), e.Column(), e.ColumnName()), e.Problem()),
            QMessageBox::Ok, this);
        box.exec();
        return;
    }
    if (pasted.Empty())
        return;
    if (!pasted.Kinds.empty()) {
        const qsizetype listed = ListedHolder();
        const qsizetype at = listed >= 0 ? listed + 1 : Manager->Count();
        History->Push<TInsertHoldersCommand>(u"貼り付け"_s, at, std::move(pasted.Kinds), listed);
        return;
    }
    if (!CurrentHolder)
        return;
    const qsizetype current = CurrentCardIndex();
    const qsizetype first = current >= 0 ? current + 1 : CurrentHolder->Count();
    TSetPlace to{ListedHolder(), first, {}};
    for (qsizetype i = 0; i < qsizetype(pasted.Cards.size()); ++i)
        to.Cards.push_back(first + i);
    History->Push<TCardsCommand>(u"貼り付け"_s, TSetPlace{}, to, std::move(pasted.Cards),
                                 TSetPlace{ListedHolder(), current});
}

void TMainForm::EditSelectAllExecute(QObject *)
{
    if (QWidget *field = FocusedTextField()) {
        if (auto *line = qobject_cast<QLineEdit *>(field))
            line->selectAll();
        else
            static_cast<QPlainTextEdit *>(field)->selectAll();
        return;
    }
    TListView *cards = ui->CardListView;
    std::vector<qsizetype> rows(size_t(cards->Count()));
    for (qsizetype i = 0; i < qsizetype(rows.size()); ++i)
        rows[size_t(i)] = i;
    const qsizetype current = CurrentCardIndex();
    cards->SelectRows(rows, current >= 0 ? current : 0);
    cards->setFocus();
}

// The kinds of the file chosen, read as Open reads a card set file, go after the last kind in
// one step; the first of them becomes current. A file that cannot be opened is reported as
// Open reports it, and a file whose contents stop the loading adds nothing.
void TMainForm::FileImportAccept(QObject *Sender)
{
    const QString path = static_cast<TFileOpen *>(Sender)->FileName();
    TCardManager other;
    other.OnOpenFailure = Manager->OnOpenFailure;
    if (!other.LoadFromFile(path))
        return;
    std::vector<std::unique_ptr<TCardHolder>> kinds = other.ExtractAll();
    if (kinds.empty())
        return;
    CancelRenames();
    History->Push<TInsertHoldersCommand>(u"取り込み"_s, Manager->Count(), std::move(kinds), ListedHolder());
}

} // namespace kartelo
