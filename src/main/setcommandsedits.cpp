// The edits: each detail control's change written into the current card, and each rename and
// drag of a row of the two lists, every one a step of the set's history.

#include "setcommands.h"

#include "card.h"
#include "cardmanager.h"
#include "cardscommands.h"
#include "checkbox.h"
#include "editcommands.h"
#include "listcommands.h"
#include "listview.h"
#include "mainformrows.h"
#include "memo.h"
#include "sethistory.h"
#include "setselection.h"
#include "spinedit.h"
#include "ui_mainform.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

namespace {

// The bytes with every CR, LF and CR LF made CR LF. Neither byte occurs inside a double-byte
// character of code page 932, so this works on the bytes as they are.
AnsiString NormalizeLineBreaks(const AnsiString &text)
{
    AnsiString out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            out += "\r\n";
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

int32_t SpinEditValue(QObject *sender) { return static_cast<TSpinEdit *>(sender)->Value(); }
// An attribute is stored as 1 when checked, 0 when not.
uint8_t CheckBoxValue(QObject *sender) { return static_cast<TCheckBox *>(sender)->Checked() ? 1 : 0; }

} // namespace

// The value is checked as the card's setter checks it (a negative AddRes raises its
// assertion, and the card keeps its value); a value the card already holds is no step.
void TSetCommands::EditCurrentCard(TSetField field, const TFieldValue &value)
{
    if (!Selection.CurrentCard || ShowingCard)
        return;
    History->Push<TEditFieldCommand>(Selection.CurrentPlace(), field, value);
}

void TSetCommands::AddResSpinEditChange(QObject *Sender) { EditCurrentCard(TSetField::AddRes, SpinEditValue(Sender)); }
void TSetCommands::SeriousSpinEditChange(QObject *Sender)
{
    EditCurrentCard(TSetField::Serious, SpinEditValue(Sender));
}
void TSetCommands::ArashiSpinEditChange(QObject *Sender) { EditCurrentCard(TSetField::Arashi, SpinEditValue(Sender)); }
void TSetCommands::AoriSpinEditChange(QObject *Sender) { EditCurrentCard(TSetField::Aori, SpinEditValue(Sender)); }
void TSetCommands::DqnSpinEditChange(QObject *Sender) { EditCurrentCard(TSetField::Dqn, SpinEditValue(Sender)); }
void TSetCommands::MatariSpinEditChange(QObject *Sender) { EditCurrentCard(TSetField::Matari, SpinEditValue(Sender)); }
void TSetCommands::SageCheckBoxClick(QObject *Sender) { EditCurrentCard(TSetField::Sage, CheckBoxValue(Sender)); }
void TSetCommands::TripCheckBoxClick(QObject *Sender) { EditCurrentCard(TSetField::Trip, CheckBoxValue(Sender)); }
void TSetCommands::KotehanCheckBoxClick(QObject *Sender) { EditCurrentCard(TSetField::Kotehan, CheckBoxValue(Sender)); }

// The memo's whole text goes into the card, its lines separated by CR LF. A change event that
// leaves the text as the card's message shows it (its line breaks made CR LF) changes
// nothing: the card keeps its bytes and its line breaks, also those that do not survive a
// trip through Unicode.
void TSetCommands::CardMsgMemoChange(QObject *Sender)
{
    if (!Selection.CurrentCard || ShowingCard)
        return;
    const QString text = static_cast<TMemo *>(Sender)->Text();
    if (text == FromAnsi(NormalizeLineBreaks(Selection.CurrentCard->Msg)))
        return;
    EditCurrentCard(TSetField::Msg, ToAnsi(text));
}

// A rename is a step; the row shows the accepted text as its caption.
void TSetCommands::HolderListViewEdited(QObject *, QTreeWidgetItem *Item, AnsiString &S)
{
    History->Push<TEditFieldCommand>(TSetPlace{Manager->IndexOf(HolderOf(Item)), -1}, TSetField::HolderName, S);
}

void TSetCommands::CardListViewEdited(QObject *, QTreeWidgetItem *Item, AnsiString &S)
{
    TCard *card = CardOf(Item);
    History->Push<TEditFieldCommand>(TSetPlace{Manager->IndexOf(card->Holder), card->Holder->IndexOf(card)},
                                     TSetField::CardName, S);
}

// The kind dragged becomes current where it lands.
void TSetCommands::HolderListViewMoveRow(QObject *, int From, int To)
{
    View.CancelRenames();
    History->Push<TMoveHolderCommand>(From, To);
}

// The card dragged becomes current where it lands; cards dragged together land together, in
// their order, selected, the current one current.
void TSetCommands::CardListViewMoveRows(QObject *, const QList<int> &Rows, int To)
{
    View.CancelRenames();
    TSetPlace from{Selection.ListedHolder(), -1, std::vector<qsizetype>(Rows.begin(), Rows.end())};
    const qsizetype current = Selection.CurrentCardIndex();
    TSetPlace to{from.Holder, To, {}};
    for (qsizetype i = 0; i < qsizetype(from.Cards.size()); ++i) {
        to.Cards.push_back(To + i);
        if (from.Cards[size_t(i)] == current) {
            from.Card = current;
            to.Card = To + i;
        }
    }
    if (from.Card < 0)
        from.Card = from.Cards.front();
    History->Push<TCardsCommand>(u"カードの移動"_s, from, to);
}

// The cards go to the end of the kind they are dropped on. The listed kind stays listed, so
// that card after card can be sorted out of it: when the cards leave it, the row that took
// the current card's place becomes current.
void TSetCommands::HolderListViewDropRows(QObject *, TListView *Source, const QList<int> &Rows, QTreeWidgetItem *Target)
{
    if (Source != ui->CardListView)
        return;
    View.CancelRenames();
    const qsizetype target = Manager->IndexOf(HolderOf(Target));
    TSetPlace from{Selection.ListedHolder(), -1, std::vector<qsizetype>(Rows.begin(), Rows.end())};
    const qsizetype current = Selection.CurrentCardIndex();
    from.Card =
        std::find(from.Cards.begin(), from.Cards.end(), current) != from.Cards.end() ? current : from.Cards.front();
    const qsizetype moving = qsizetype(from.Cards.size());
    const qsizetype first = Manager->Items(target)->Count() - (target == from.Holder ? moving : 0);
    TSetPlace to{target, -1, {}};
    for (qsizetype i = 0; i < moving; ++i) {
        to.Cards.push_back(first + i);
        if (from.Cards[size_t(i)] == from.Card)
            to.Card = first + i;
    }
    History->PushWith<TCardsCommand>(TSetChange::TSelectAfter::Kept, u"カードの移動"_s, from, to);
}

} // namespace kartelo
