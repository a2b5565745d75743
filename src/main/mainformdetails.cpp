// The details panel: showing the current card, blanking it, and writing each edit of a detail
// control back into the card.

#include "mainform.h"

#include "card.h"
#include "cardmanager.h"
#include "checkbox.h"
#include "editcommands.h"
#include "image.h"
#include "longtext.h"
#include "memo.h"
#include "sethistory.h"
#include "spinedit.h"
#include "ui_mainform.h"

#include <QGroupBox>
#include <QScopedValueRollback>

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

// Fills the panel from CurrentCard, or blanks and disables it when there is none, one control
// after the other; each control whose shown value changes runs its change handler before the
// next one is filled. Showing a card never changes it: those handlers write nothing (see
// EditCurrentCard), an ability outside 0..999 is shown as stored, an attribute byte other
// than 0 and 1 as ticked, a message with its line breaks made CR LF; each stays as stored
// until the user edits that field. Typing after this is a step of its own, not merged into
// one before it.
void TMainForm::ShowCurrentCard()
{
    History->CloseMerge();
    const QScopedValueRollback showing(ShowingCard, true);
    TSpinEdit *const spinEdits[] = {ui->AddResSpinEdit, ui->SeriousSpinEdit, ui->ArashiSpinEdit,
                                    ui->DqnSpinEdit,    ui->AoriSpinEdit,    ui->MatariSpinEdit};
    TCheckBox *const checkBoxes[] = {ui->SageCheckBox, ui->TripCheckBox, ui->KotehanCheckBox};

    if (TCard *card = CurrentCard) {
        ui->AbilityGroupBox->setEnabled(true);
        ui->AttributeGroupBox->setEnabled(true);
        KeepPreviewOf(card);
        ShowPreview();
        ui->CardBitmapImage->Picture().Bitmap().Assign(&card->Bitmap);
        const int32_t TCard::*const values[] = {&TCard::AddRes, &TCard::Serious, &TCard::Arashi,
                                                &TCard::Dqn,    &TCard::Aori,    &TCard::Matari};
        for (size_t i = 0; i < std::size(spinEdits); ++i) {
            spinEdits[i]->ShowValue(card->*values[i]);
            spinEdits[i]->setEnabled(true);
        }
        const uint8_t TCard::*const attributes[] = {&TCard::Sage, &TCard::Trip, &TCard::Kotehan};
        for (size_t i = 0; i < std::size(checkBoxes); ++i) {
            checkBoxes[i]->SetChecked(card->*attributes[i] != 0);
            checkBoxes[i]->setEnabled(true);
        }
        // A message too long to lay out is shown cut, after a line that says so, and read-only;
        // its bytes stay as they are.
        ui->CardMsgMemo->BeginUpdate();
        if (card->Msg.size() > kMemoShownBytes)
            ui->CardMsgMemo->ShowReadOnly(LongMemoNote(card->Msg.size()) + u"\r\n"_s
                                          + ShownHead(card->Msg, kMemoShownBytes));
        else
            ui->CardMsgMemo->SetText(FromAnsi(card->Msg));
        ui->CardMsgMemo->EndUpdate();
        ui->CardMsgMemo->setEnabled(true);
    } else {
        KeepPreviewOf(nullptr);
        ui->CardPreviewImage->Clear();
        ui->CardBitmapImage->Clear();
        for (TSpinEdit *edit : spinEdits) {
            edit->Clear();
            edit->setEnabled(false);
        }
        for (TCheckBox *box : checkBoxes) {
            box->SetChecked(false);
            box->setEnabled(false);
        }
        ui->CardMsgMemo->BeginUpdate();
        ui->CardMsgMemo->Clear();
        ui->CardMsgMemo->EndUpdate();
        ui->CardMsgMemo->setEnabled(false);
    }
}

void TMainForm::ShowPreview() { ui->CardPreviewImage->CopyPixels(CurrentCard->RenderPreview().Image()); }

// Frees what the last render of the card kept before left behind, unless it is this card.
void TMainForm::KeepPreviewOf(TCard *card)
{
    if (PreviewCard && PreviewCard != card)
        PreviewCard->ReleasePreview();
    PreviewCard = card;
}

TSetPlace TMainForm::CurrentPlace() const { return {ListedHolder(), CurrentCardIndex()}; }

// The value is checked as the card's setter checks it (a negative AddRes raises its
// assertion, and the card keeps its value); a value the card already holds is no step.
void TMainForm::EditCurrentCard(TSetField field, const TFieldValue &value)
{
    if (!CurrentCard || ShowingCard)
        return;
    History->Push<TEditFieldCommand>(CurrentPlace(), field, value);
}

void TMainForm::AddResSpinEditChange(QObject *Sender) { EditCurrentCard(TSetField::AddRes, SpinEditValue(Sender)); }
void TMainForm::SeriousSpinEditChange(QObject *Sender) { EditCurrentCard(TSetField::Serious, SpinEditValue(Sender)); }
void TMainForm::ArashiSpinEditChange(QObject *Sender) { EditCurrentCard(TSetField::Arashi, SpinEditValue(Sender)); }
void TMainForm::AoriSpinEditChange(QObject *Sender) { EditCurrentCard(TSetField::Aori, SpinEditValue(Sender)); }
void TMainForm::DqnSpinEditChange(QObject *Sender) { EditCurrentCard(TSetField::Dqn, SpinEditValue(Sender)); }
void TMainForm::MatariSpinEditChange(QObject *Sender) { EditCurrentCard(TSetField::Matari, SpinEditValue(Sender)); }
void TMainForm::SageCheckBoxClick(QObject *Sender) { EditCurrentCard(TSetField::Sage, CheckBoxValue(Sender)); }
void TMainForm::TripCheckBoxClick(QObject *Sender) { EditCurrentCard(TSetField::Trip, CheckBoxValue(Sender)); }
void TMainForm::KotehanCheckBoxClick(QObject *Sender) { EditCurrentCard(TSetField::Kotehan, CheckBoxValue(Sender)); }

// The memo's whole text goes into the card, its lines separated by CR LF. A change event that
// leaves the text as the card's message shows it (its line breaks made CR LF) changes
// nothing: the card keeps its bytes and its line breaks, also those that do not survive a
// trip through Unicode.
void TMainForm::CardMsgMemoChange(QObject *Sender)
{
    if (!CurrentCard || ShowingCard)
        return;
    const QString text = static_cast<TMemo *>(Sender)->Text();
    if (text == FromAnsi(NormalizeLineBreaks(CurrentCard->Msg)))
        return;
    EditCurrentCard(TSetField::Msg, ToAnsi(text));
}

} // namespace kartelo
