// The details panel: showing the current card, blanking it, and writing each edit of a detail
// control back into the card.

#include "mainform.h"

#include "card.h"
#include "checkbox.h"
#include "image.h"
#include "memo.h"
#include "spinedit.h"

#include <QGroupBox>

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

} // namespace

// Fills the panel from CurrentCard, or blanks and disables it when there is none, one control
// after the other; each control whose shown value changes runs its change handler before the
// next one is filled.
void TMainForm::ShowCurrentCard()
{
    TSpinEdit *const spinEdits[] = {AddResSpinEdit, SeriousSpinEdit, ArashiSpinEdit,
                                    DqnSpinEdit,    AoriSpinEdit,    MatariSpinEdit};
    TCheckBox *const checkBoxes[] = {SageCheckBox, TripCheckBox, KotehanCheckBox};

    if (TCard *card = CurrentCard) {
        AbilityGroupBox->setEnabled(true);
        AttributeGroupBox->setEnabled(true);
        ShowPreview();
        CardBitmapImage->Picture().Bitmap().Assign(&card->Bitmap);
        // Each handler below may have changed the card's fields: read them as they are now.
        const int32_t TCard::*const values[] = {&TCard::AddRes, &TCard::Serious, &TCard::Arashi,
                                                &TCard::Dqn,    &TCard::Aori,    &TCard::Matari};
        for (size_t i = 0; i < std::size(spinEdits); ++i) {
            spinEdits[i]->SetValue(card->*values[i]);
            spinEdits[i]->setEnabled(true);
        }
        const uint8_t TCard::*const attributes[] = {&TCard::Sage, &TCard::Trip, &TCard::Kotehan};
        for (size_t i = 0; i < std::size(checkBoxes); ++i) {
            checkBoxes[i]->SetChecked(card->*attributes[i] != 0);
            checkBoxes[i]->setEnabled(true);
        }
        CardMsgMemo->BeginUpdate();
        CardMsgMemo->SetText(FromAnsi(card->Msg));
        CardMsgMemo->EndUpdate();
        CardMsgMemo->setEnabled(true);
    } else {
        CardPreviewImage->Clear();
        CardBitmapImage->Clear();
        for (TSpinEdit *edit : spinEdits) {
            edit->Clear();
            edit->setEnabled(false);
        }
        for (TCheckBox *box : checkBoxes) {
            box->SetChecked(false);
            box->setEnabled(false);
        }
        CardMsgMemo->BeginUpdate();
        CardMsgMemo->Clear();
        CardMsgMemo->EndUpdate();
        CardMsgMemo->setEnabled(false);
    }
}

void TMainForm::ShowPreview()
{
    CardPreviewImage->CopyPixels(CurrentCard->RenderPreview().Image());
}

void TMainForm::AddResSpinEditChange(QObject *Sender)
{
    if (!CurrentCard)
        return;
    CurrentCard->SetAddRes(static_cast<TSpinEdit *>(Sender)->Value());
    ShowPreview();
}

void TMainForm::SeriousSpinEditChange(QObject *Sender)
{
    if (!CurrentCard)
        return;
    CurrentCard->SetSerious(static_cast<TSpinEdit *>(Sender)->Value());
    ShowPreview();
}

void TMainForm::ArashiSpinEditChange(QObject *Sender)
{
    if (!CurrentCard)
        return;
    CurrentCard->SetArashi(static_cast<TSpinEdit *>(Sender)->Value());
    ShowPreview();
}

void TMainForm::AoriSpinEditChange(QObject *Sender)
{
    if (!CurrentCard)
        return;
    CurrentCard->SetAori(static_cast<TSpinEdit *>(Sender)->Value());
    ShowPreview();
}

void TMainForm::DqnSpinEditChange(QObject *Sender)
{
    if (!CurrentCard)
        return;
    CurrentCard->SetDqn(static_cast<TSpinEdit *>(Sender)->Value());
    ShowPreview();
}

void TMainForm::MatariSpinEditChange(QObject *Sender)
{
    if (!CurrentCard)
        return;
    CurrentCard->SetMatari(static_cast<TSpinEdit *>(Sender)->Value());
    ShowPreview();
}

void TMainForm::SageCheckBoxClick(QObject *Sender)
{
    if (!CurrentCard)
        return;
    CurrentCard->SetSage(static_cast<TCheckBox *>(Sender)->Checked() ? 1 : 0);
    ShowPreview();
}

void TMainForm::TripCheckBoxClick(QObject *Sender)
{
    if (!CurrentCard)
        return;
    CurrentCard->SetTrip(static_cast<TCheckBox *>(Sender)->Checked() ? 1 : 0);
    ShowPreview();
}

void TMainForm::KotehanCheckBoxClick(QObject *Sender)
{
    if (!CurrentCard)
        return;
    CurrentCard->SetKotehan(static_cast<TCheckBox *>(Sender)->Checked() ? 1 : 0);
    ShowPreview();
}

// The memo's whole text goes into the card. When it is the card's own message as shown (only
// its line breaks made CR LF), the card keeps its bytes with CR LF line breaks, so a message
// whose bytes do not survive a trip through Unicode is not altered by merely showing it.
void TMainForm::CardMsgMemoChange(QObject *Sender)
{
    if (!CurrentCard)
        return;
    const QString text = static_cast<TMemo *>(Sender)->Text();
    const AnsiString stored = NormalizeLineBreaks(CurrentCard->Msg);
    CurrentCard->SetMsg(text == FromAnsi(stored) ? stored : ToAnsi(text));
    ShowPreview();
}

} // namespace kartelo
