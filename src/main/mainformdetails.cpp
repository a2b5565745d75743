// The details panel: showing the current card and blanking it. The edits of its controls are
// the commands' (setcommandsedits.cpp).

#include "mainform.h"

#include "card.h"
#include "checkbox.h"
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

// Fills the panel from Selection->CurrentCard, or blanks and disables it when there is none, one control
// after the other; each control whose shown value changes runs its change handler before the
// next one is filled. Showing a card never changes it: those handlers write nothing (see
// TSetCommands), an ability outside 0..999 is shown as stored, an attribute byte other
// than 0 and 1 as ticked, a message with its line breaks made CR LF; each stays as stored
// until the user edits that field. Typing after this is a step of its own, not merged into
// one before it.
void TMainForm::ShowCurrentCard()
{
    Document->History().CloseMerge();
    const QScopedValueRollback showing(Commands->ShowingCard, true);
    TSpinEdit *const spinEdits[] = {ui->AddResSpinEdit, ui->SeriousSpinEdit, ui->ArashiSpinEdit,
                                    ui->DqnSpinEdit,    ui->AoriSpinEdit,    ui->MatariSpinEdit};
    TCheckBox *const checkBoxes[] = {ui->SageCheckBox, ui->TripCheckBox, ui->KotehanCheckBox};

    if (TCard *card = Selection->CurrentCard) {
        ui->AbilityGroupBox->setEnabled(true);
        ui->AttributeGroupBox->setEnabled(true);
        Selection->KeepPreviewOf(card);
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
        Selection->KeepPreviewOf(nullptr);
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

void TMainForm::ShowPreview() { ui->CardPreviewImage->CopyPixels(Selection->CurrentCard->RenderPreview().Image()); }

} // namespace kartelo
