// The current kind and card, the selected cards, and when each command is available.

#include "setselection.h"

#include "action.h"
#include "card.h"
#include "cardclipboard.h"
#include "cardmanager.h"
#include "listview.h"
#include "mainformrows.h"
#include "setdocument.h"
#include "sethistory.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>

namespace kartelo {

TSetSelection::TSetSelection(QWidget &window, TListView &holders, TListView &cards)
    : window_(window), holders_(holders), cards_(cards)
{
}

qsizetype TSetSelection::ListedHolder() const
{
    return CurrentHolder ? Document->Manager().IndexOf(CurrentHolder) : -1;
}

// Asked on every keystroke and at every idle, in kinds of tens of thousands of cards: the
// card list's keyboard row is the current card's index whenever that row holds it, which is
// checked; the kind is searched only when it does not (while the list is being brought up to
// date).
qsizetype TSetSelection::CurrentCardIndex() const
{
    if (!CurrentCard)
        return -1;
    const QModelIndex current = cards_.currentIndex();
    if (current.isValid()) {
        const qsizetype row = current.row();
        if (row < CurrentHolder->Count() && CurrentHolder->Items(row) == CurrentCard)
            return row;
    }
    return CurrentHolder->IndexOf(CurrentCard);
}

TSetPlace TSetSelection::CurrentPlace() const { return {ListedHolder(), CurrentCardIndex()}; }

std::vector<qsizetype> TSetSelection::SelectedCards() const
{
    if (!CurrentHolder)
        return {};
    return cards_.SelectedRows();
}

TSetPlace TSetSelection::CardSelection() const
{
    TSetPlace place{ListedHolder(), CurrentCardIndex(), SelectedCards()};
    if (place.Card < 0 && !place.Cards.empty())
        place.Card = place.Cards.front();
    return place;
}

TSetSelection::TKeptSelection TSetSelection::KeepCardSelection() const
{
    TKeptSelection kept;
    kept.Current = CurrentCard;
    for (const qsizetype row : SelectedCards())
        kept.Cards.push_back(CardOf(cards_.Item(int(row))));
    return kept;
}

void TSetSelection::KeepPreviewOf(TCard *card)
{
    if (PreviewCard && PreviewCard != card)
        PreviewCard->ReleasePreview();
    PreviewCard = card;
}

QWidget *TSetSelection::FocusedInWindow() const
{
    QWidget *focus = QApplication::focusWidget();
    if (focus && focus->window() == &window_)
        return focus;
    return FocusedControl;
}

QWidget *TSetSelection::FocusedTextField() const
{
    QWidget *focus = FocusedInWindow();
    if (focus && (qobject_cast<QLineEdit *>(focus) || qobject_cast<QPlainTextEdit *>(focus)))
        return focus;
    return nullptr;
}

bool TSetSelection::KindListFocused() const
{
    QWidget *focus = FocusedInWindow();
    return focus && (focus == &holders_ || holders_.isAncestorOf(focus));
}

bool TSetSelection::Holds(TRule rule) const
{
    switch (rule) {
    case TRule::Always:
        return true;
    case TRule::FileNamed:
        return Document && !Document->FileName().isEmpty();
    case TRule::KindCurrent:
        return CurrentHolder != nullptr;
    case TRule::CardCurrent:
        return CurrentCard != nullptr;
    case TRule::CardHasPicture:
        return CurrentCard && !CurrentCard->Bitmap.Empty();
    case TRule::BlockCanMoveUp:
        return CurrentCard && cards_.SelectedSpan().first > 0;
    case TRule::BlockCanMoveDown: {
        const int last = cards_.SelectedSpan().second;
        return CurrentCard && last >= 0 && last < CurrentHolder->Count() - 1;
    }
    case TRule::KindCanMoveUp:
        return CurrentHolder && ListedHolder() > 0;
    case TRule::KindCanMoveDown:
        return CurrentHolder && ListedHolder() < Document->Manager().Count() - 1;
    case TRule::KindCanSort:
        return CurrentHolder && CurrentHolder->Count() > 1;
    case TRule::HistoryCanUndo:
        return Document && Document->History().CanUndo();
    case TRule::HistoryCanRedo:
        return Document && Document->History().CanRedo();
    case TRule::ChoiceToCopy:
        return FocusedTextField() || (KindListFocused() ? CurrentHolder != nullptr : CurrentCard != nullptr);
    case TRule::ClipboardFits: {
        if (FocusedTextField())
            return true;
        // Kinds paste anywhere; cards need a listed kind to go into.
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        return cardclipboard::CanPaste(data)
            && (CurrentHolder || data->hasFormat(QString::fromLatin1(cardclipboard::kKindsType)));
    }
    case TRule::SomethingToPick:
        return FocusedTextField() || cards_.Count() > 0;
    case TRule::CopiesKept:
        return Document && Document->CopiesKept();
    }
    return false;
}

void TSetSelection::Update(TAction *action, TRule rule, const QString &caption) const
{
    const bool available = Holds(rule);
    action->setEnabled(available);
    if (rule != TRule::HistoryCanUndo && rule != TRule::HistoryCanRedo)
        return;
    // The command's caption followed by the name of the step it would take, when there is one.
    const QString step = !Document      ? QString()
        : rule == TRule::HistoryCanUndo ? Document->History().UndoText()
                                        : Document->History().RedoText();
    action->setText(available && !step.isEmpty() ? caption + u' ' + step : caption);
}

} // namespace kartelo
