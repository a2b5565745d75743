// The window and the set's undo history: every change of the set's lists goes through the
// history as a step, and the history's report of each step, done, undone or redone, brings
// the two lists, the current references and the details panel up to date, one row at a time.

#include "mainform.h"

#include "action.h"
#include "card.h"
#include "cardmanager.h"
#include "listview.h"
#include "mainformrows.h"
#include "memo.h"
#include "sethistory.h"
#include "ui_mainform.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QMenuBar>
#include <QTimer>

#include <unordered_set>

using namespace Qt::Literals::StringLiterals;

namespace kartelo {

namespace {

// Brings the selected row of each list into view.
void ScrollToSelected(TListView *holders, TListView *cards)
{
    for (TListView *list : {holders, cards})
        if (QTreeWidgetItem *selected = list->Selected())
            list->scrollToItem(selected);
}

} // namespace

void TMainForm::SetChanged(const TSetChange &Change)
{
    if (Change.Rows == TSetChange::TRows::None && Change.Field != TSetField::None) {
        FieldChanged(Change);
        return;
    }
    // An open rename names a row that may be about to go; a rename is never carried across a
    // change of the lists.
    CancelRenames();
    const TSetSelection::TKeptSelection kept = Change.After == TSetChange::TSelectAfter::Kept
        ? Selection->KeepCardSelection()
        : TSetSelection::TKeptSelection{};
    const int lostCardRow = UpdateRows(Change);
    // A card the preview keeps that has left the set (alone, or with its kind) keeps nothing.
    if (Selection->PreviewCard
        && (!Selection->PreviewCard->Holder || Document->Manager().IndexOf(Selection->PreviewCard->Holder) < 0))
        Selection->KeepPreviewOf(nullptr);
    RestoreSelection(Change, kept, lostCardRow);
    ScrollToSelected(ui->HolderListView, ui->CardListView);
    ShowCurrentCard();
}

int TMainForm::UpdateRows(const TSetChange &Change)
{
    using TRows = TSetChange::TRows;
    TListView *holders = ui->HolderListView, *cards = ui->CardListView;
    // The row the current card had, when its row leaves the list.
    int lostCardRow = -1;
    auto removeCardRow = [&](qsizetype index) {
        QTreeWidgetItem *item = cards->Item(int(index));
        if (CardOf(item) == Selection->CurrentCard) {
            Selection->CurrentCard = nullptr;
            lostCardRow = int(index);
        }
        cards->DeleteItem(int(index));
    };
    auto insertCardRow = [&](const TSetPlace &place) {
        TCard *card = Document->Manager().Items(place.Holder)->Items(place.Card);
        cards->InsertItem(int(place.Card), card->Name, card);
    };

    switch (Change.Rows) {
    case TRows::None:
        break;
    case TRows::HolderInserted: {
        TCardHolder *holder = Document->Manager().Items(Change.To.Holder);
        holders->InsertItem(int(Change.To.Holder), holder->Name, holder);
        break;
    }
    case TRows::HolderRemoved:
        if (HolderOf(holders->Item(int(Change.From.Holder))) == Selection->CurrentHolder) {
            // Its cards leave the card list with it.
            Selection->CurrentHolder = nullptr;
            Selection->CurrentCard = nullptr;
            cards->Clear();
        }
        holders->DeleteItem(int(Change.From.Holder));
        break;
    case TRows::HolderMoved:
        holders->MoveItem(int(Change.From.Holder), int(Change.To.Holder));
        break;
    case TRows::CardInserted:
        if (Change.To.Holder == Selection->ListedHolder())
            insertCardRow(Change.To);
        break;
    case TRows::CardRemoved:
        if (Change.From.Holder == Selection->ListedHolder())
            removeCardRow(Change.From.Card);
        break;
    case TRows::CardMoved:
        if (Change.From.Holder == Change.To.Holder) {
            if (Change.To.Holder == Selection->ListedHolder())
                cards->MoveItem(int(Change.From.Card), int(Change.To.Card));
        } else if (Change.From.Holder == Selection->ListedHolder()) {
            removeCardRow(Change.From.Card);
        } else if (Change.To.Holder == Selection->ListedHolder()) {
            insertCardRow(Change.To);
        }
        break;
    case TRows::CardsReordered:
        if (Change.To.Holder == Selection->ListedHolder())
            RefreshCardList(); // the rows anew; the selection below shows the card again
        break;
    case TRows::CardsChanged: {
        const qsizetype listed = Selection->ListedHolder();
        if (listed >= 0 && (Change.From.Holder == listed || Change.To.Holder == listed)) {
            // The row the current card had, should the card have left the kind.
            const int current = Selection->CurrentCard ? cards->currentIndex().row() : -1;
            const bool stays = Selection->CurrentCard && Selection->CurrentCard->Holder == Selection->CurrentHolder;
            RebuildCardRows();
            if (!stays && current >= 0)
                lostCardRow = current;
        }
        break;
    }
    case TRows::HoldersChanged: {
        // The current kind stays listed, and selected without an event, while it is in the set.
        if (Selection->CurrentHolder && Document->Manager().IndexOf(Selection->CurrentHolder) < 0) {
            Selection->CurrentHolder = nullptr;
            Selection->CurrentCard = nullptr;
            cards->Clear();
        }
        holders->Clear();
        holders->AddItems(int(Document->Manager().Count()), [this](int i) {
            TCardHolder *holder = Document->Manager().Items(i);
            return TListRow{holder->Name, holder};
        });
        if (Selection->CurrentHolder)
            holders->SelectQuietly(holders->Item(int(Document->Manager().IndexOf(Selection->CurrentHolder))));
        break;
    }
    }
    return lostCardRow;
}

void TMainForm::RestoreSelection(const TSetChange &Change, const TSetSelection::TKeptSelection &kept, int lostCardRow)
{
    TListView *cards = ui->CardListView;
    if (Change.After != TSetChange::TSelectAfter::Kept || !Selection->CurrentHolder) {
        if (Change.Field != TSetField::SetPictures)
            SelectPlace(Change.Select);
        return;
    }
    if (Change.Rows == TSetChange::TRows::CardsChanged) {
        // The rows were made anew: the cards kept that are still listed are selected again.
        std::unordered_set<const TCard *> wanted(kept.Cards.begin(), kept.Cards.end());
        std::vector<qsizetype> rows;
        qsizetype current = -1;
        for (int i = 0; i < cards->Count(); ++i) {
            const TCard *card = CardOf(cards->Item(i));
            if (wanted.contains(card))
                rows.push_back(i);
            if (card == kept.Current)
                current = i;
        }
        if (!rows.empty()) {
            cards->SelectRows(rows, current >= 0 ? current : rows.front());
            return;
        }
    }
    if (!Selection->CurrentCard && lostCardRow >= 0 && cards->Count() > 0)
        cards->Select(cards->Item(std::min(lostCardRow, cards->Count() - 1)));
}

void TMainForm::FieldChanged(const TSetChange &Change)
{
    const TSetField field = Change.Field;
    const bool name = field == TSetField::HolderName || field == TSetField::CardName;
    if (Change.Cause == TSetChange::TCause::Do) {
        // The rename editor that made the step is closing, and a detail control shows its
        // value already; the preview does not show the name.
        if (name)
            UpdateRenamedRow(Change);
        else if (field != TSetField::SetPictures && Selection->CurrentCard)
            ShowPreview();
        return;
    }
    if (field == TSetField::SetPictures) {
        ShowPicturesNote(Change.Cause);
        return;
    }
    CancelRenames();
    if (name)
        UpdateRenamedRow(Change);
    SelectPlace(Change.Select);
    ScrollToSelected(ui->HolderListView, ui->CardListView);
    ShowCurrentCard();
    // Typing goes on after the message as it now reads, not before it.
    if (field == TSetField::Msg && ui->CardMsgMemo->hasFocus())
        ui->CardMsgMemo->moveCursor(QTextCursor::End);
}

void TMainForm::ShowPicturesNote(TSetChange::TCause Cause)
{
    constexpr int kShownMs = 4000;
    if (!PicturesNote) {
        PicturesNote = new QLabel(this);
        PicturesNote->setObjectName(u"PicturesNote"_s);
        PicturesNote->setFrameShape(QFrame::Box);
        PicturesNote->setMargin(4);
        PicturesNote->setAutoFillBackground(true);
        PicturesNote->setBackgroundRole(QPalette::ToolTipBase);
        PicturesNote->setForegroundRole(QPalette::ToolTipText);
        PicturesNote->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *timer = new QTimer(PicturesNote);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, PicturesNote, &QWidget::hide);
    }
    PicturesNote->setText(Cause == TSetChange::TCause::Undo
                              ? u"まねじゃーの絵（カード裏画像とマスク）を元に戻したで"_s
                              : u"まねじゃーの絵（カード裏画像とマスク）をやり直したで"_s);
    PicturesNote->adjustSize();
    // Under the menu bar's item of the set properties, inside the window.
    QMenuBar *bar = menuBar();
    const QPoint at = bar->mapTo(this, bar->actionGeometry(Action(u"ManagerProperty"_s)).bottomLeft());
    PicturesNote->move(std::max(0, std::min(at.x(), width() - PicturesNote->width())), at.y());
    PicturesNote->raise();
    PicturesNote->show();
    PicturesNote->findChild<QTimer *>()->start(kShownMs);
}

// A step that changed only a value: a renamed kind or card shows its new name in its row.
void TMainForm::UpdateRenamedRow(const TSetChange &Change)
{
    const TSetPlace &place = Change.Select;
    if (Change.Field == TSetField::HolderName) {
        TListView::SetCaption(ui->HolderListView->Item(int(place.Holder)),
                              Document->Manager().Items(place.Holder)->Name);
    } else if (Change.Field == TSetField::CardName && place.Holder == Selection->ListedHolder()) {
        TListView::SetCaption(ui->CardListView->Item(int(place.Card)),
                              Document->Manager().Items(place.Holder)->Items(place.Card)->Name);
    }
}

// Selects the kind of the place, as a click on its row does (its cards listed, the first
// selected), then the card of the place, when it names one; -1 selects no kind. A row already
// selected stays so, and its kind's or card's details are not shown again.
void TMainForm::SelectPlace(const TSetPlace &place)
{
    TListView *holders = ui->HolderListView, *cards = ui->CardListView;
    if (place.Holder < 0) {
        holders->ClearSelection();
        if (Selection->CurrentHolder) { // its row was removed, with no event
            Selection->CurrentHolder = nullptr;
            RefreshCardList();
        }
        return;
    }
    QTreeWidgetItem *holderRow = holders->Item(int(place.Holder));
    if (holders->Selected() != holderRow)
        holders->Select(holderRow);
    if (!place.Cards.empty()) {
        cards->SelectRows(place.Cards, place.Card >= 0 ? place.Card : place.Cards.front());
    } else if (place.Card >= 0) {
        QTreeWidgetItem *cardRow = cards->Item(int(place.Card));
        if (cards->Selected() != cardRow || cards->SelectedRows().size() > 1)
            cards->Select(cardRow);
    }
}

void TMainForm::FocusChanged(QWidget *now)
{
    // The focus leaving the window for a menu, a dialog or another program and coming back to
    // the same control is no move: typing there goes on merging.
    if (!Document || !now || now->window() != this || now == Selection->FocusedControl)
        return;
    Selection->FocusedControl = now;
    Document->History().CloseMerge();
}

} // namespace kartelo
