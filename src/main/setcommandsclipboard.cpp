// The clipboard: cut, copy and paste of cards and kinds, between the window and the desktop
// (other editors, spreadsheets); select all; bringing in the kinds of another set.

#include "setcommands.h"

#include "card.h"
#include "cardclipboard.h"
#include "cardmanager.h"
#include "cardscommands.h"
#include "fileopen.h"
#include "listcommands.h"
#include "listview.h"
#include "memo.h"
#include "raster.h"
#include "setdocument.h"
#include "sethistory.h"
#include "setselection.h"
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

bool TSetCommands::EditInTextField(const std::function<void(QLineEdit *)> &line,
                                   const std::function<void(QPlainTextEdit *)> &text) const
{
    QWidget *field = Selection.FocusedTextField();
    if (!field)
        return false;
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        line(edit);
    else
        text(static_cast<QPlainTextEdit *>(field));
    return true;
}

void TSetCommands::CopySelection(bool kind)
{
    if (kind) {
        Clipboard()->setMimeData(cardclipboard::KindsData({Selection.CurrentHolder}));
        return;
    }
    std::vector<const TCard *> cards;
    for (const qsizetype index : Selection.SelectedCards())
        cards.push_back(Selection.CurrentHolder->Items(index));
    Clipboard()->setMimeData(cardclipboard::CardsData(Selection.CurrentHolder->Name, cards));
}

void TSetCommands::EditCopyExecute(QObject *)
{
    if (EditInTextField(&QLineEdit::copy, &QPlainTextEdit::copy))
        return;
    CopySelection(Selection.KindListFocused());
}

void TSetCommands::EditCopyImageExecute(QObject *)
{
    const QImage &preview = Selection.CurrentCard->RenderPreview().Image();
    QGuiApplication::clipboard()->setImage(
        preview.scaled(preview.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

// The cards or the kind go onto the clipboard and out of the set, in one step.
void TSetCommands::EditCutExecute(QObject *)
{
    if (EditInTextField(&QLineEdit::cut, &QPlainTextEdit::cut))
        return;
    View.CancelRenames();
    const bool kind = Selection.KindListFocused();
    CopySelection(kind);
    if (kind)
        History->Push<TDeleteHolderCommand>(Selection.ListedHolder(), u"切り取り"_s);
    else
        History->Push<TCardsCommand>(u"切り取り"_s, Selection.CardSelection(), TSetPlace{});
}

// Kinds go after the current kind (at the end without one), cards after the current card (at
// the end of the listed kind without one); what was pasted is selected. Rows of text that do
// not fit add nothing: the box names the first cell that does not.
void TSetCommands::EditPasteExecute(QObject *)
{
    if (EditInTextField(&QLineEdit::paste, &QPlainTextEdit::paste))
        return;
    View.CancelRenames();
    cardclipboard::TPasted pasted;
    try {
        pasted = cardclipboard::Read(Clipboard()->mimeData());
    } catch (const cardclipboard::ERowsError &e) {
        // The cell as the spreadsheet names it, counted from the first one pasted.
        QMessageBox box(
            QMessageBox::Warning, u"貼り付け"_s,
            u"%1が読めへんので、何も貼り付けてへん。\n\n%2\n\n（セルは、貼り付けた範囲の左上を A1 "
            u"として数えてるで。）"_s.arg(cardclipboard::CellName(e.Row(), e.Column(), e.ColumnName()), e.Problem()),
            QMessageBox::Ok, Window);
        box.exec();
        return;
    }
    if (pasted.Empty())
        return;
    if (!pasted.Kinds.empty()) {
        const qsizetype listed = Selection.ListedHolder();
        const qsizetype at = listed >= 0 ? listed + 1 : Manager->Count();
        History->Push<TInsertHoldersCommand>(u"貼り付け"_s, at, std::move(pasted.Kinds), listed);
        return;
    }
    if (!Selection.CurrentHolder)
        return;
    const qsizetype current = Selection.CurrentCardIndex();
    const qsizetype first = current >= 0 ? current + 1 : Selection.CurrentHolder->Count();
    TSetPlace to{Selection.ListedHolder(), first, {}};
    for (qsizetype i = 0; i < qsizetype(pasted.Cards.size()); ++i)
        to.Cards.push_back(first + i);
    History->Push<TCardsCommand>(u"貼り付け"_s, TSetPlace{}, to, std::move(pasted.Cards),
                                 TSetPlace{Selection.ListedHolder(), current});
}

void TSetCommands::EditSelectAllExecute(QObject *)
{
    if (QWidget *field = Selection.FocusedTextField()) {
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
    const qsizetype current = Selection.CurrentCardIndex();
    cards->SelectRows(rows, current >= 0 ? current : 0);
    cards->setFocus();
}

// The kinds of the file chosen, read as Open reads a card set file, go after the last kind in
// one step; the first of them becomes current. A file that cannot be opened is reported as
// Open reports it, and a file whose contents stop the loading adds nothing.
// The kinds of the file chosen, read as Open reads a card set file, go after the last kind in
// one step; the first of them becomes current.
void TSetCommands::FileImportAccept(QObject *Sender)
{
    Document->Import(static_cast<TFileOpen *>(Sender)->FileName(), Selection.ListedHolder());
}

} // namespace kartelo
