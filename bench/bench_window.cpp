// The main window's figures, each beside its natural limit, measured in a shown window driven
// as a user drives it (its controls found by name):
//   listing a kind of N cards (selecting its row in the kind list, with the events the view
//   then handles) vs building N plain rows with their captions in a plain tree widget
//   switching between two kinds of N cards
//                      vs clearing N plain rows and building N new ones
//   a keystroke in the message memo, until the fresh preview is shown (in a card with a
//   picture, and in the last card of 30,000)
//                      vs the same keystroke in a plain text box of the memo's size, plus
//                         rendering the same card's preview: what any editor that redraws
//                         the preview on every keystroke does at least
//   each command on one card or kind of the 30,000-card kind (delete, duplicate, move, a row
//   dragged within its list or onto a kind row), run as its menu item, shortcut or drop runs
//   it, until the window has handled what it posted
//                      vs one plain row inserted into, or taken out of, the middle of 30,000
//                         plain rows in a shown tree widget: what any list that shows the
//                         change does at least
//   deleting 1,000 selected cards scattered over the 30,000-card kind, and moving them one
//   place down and up as a block
//                      vs the same command on one card, in the same run
//   deleting the 30,000-card kind (its box answered Yes at once), which lists the kind after it
//                      vs replacing 30,000 plain rows
//   a click on a kind, and on a card, whose name and message are 64 MB long each (shown cut)
//                      vs the 100 ms within which a window answers a click
// Run: bench_window [--short] [benchmark flags]
#include "action.h"
#include "cardmanager.h"
#include "commandline.h"
#include "fontsubstitutes.h"
#include "image.h"
#include "listview.h"
#include "mainform.h"
#include "memo.h"
#include "text.h"

#include "benchtable.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace Qt::Literals::StringLiterals;

using namespace kartelo;

namespace {

constexpr int kSmallKind = 3000;
constexpr int kLargeKind = 30000;

// The kinds of the benchmark set, in its order.
enum Kind : int { kEmpty, kSmall, kLarge, kLargeToo, kKinds };

int CardsOf(int kind)
{
    switch (kind) {
    case kSmall:
        return kSmallKind;
    case kLarge:
    case kLargeToo:
        return kLargeKind;
    default:
        return 0;
    }
}

// A card as users make them: a Japanese name with a number, abilities, a message; the first
// card of each kind, the one shown when the kind is selected, has a 120 x 170 picture.
void FillKind(TCardHolder *kind, int cards, const TBitmap &picture)
{
    for (int i = 0; i < cards; ++i) {
        auto *card = new TCard(kind);
        card->SetName(ToAnsi(u"名無しさん%1"_s.arg(i + 1, 5, 10, QChar(u'0'))));
        card->SetAddRes(i % 10);
        card->SetSerious(i % 7);
        card->SetArashi(i % 5);
        card->SetMsg(ToAnsi(u"ぬるぽ\r\nガッ"_s));
        if (i == 0)
            card->Bitmap.Assign(&picture);
    }
}

void SaveBenchSet(const QString &path)
{
    QImage image(kCardWidth, kCardHeight, QImage::Format_RGB32);
    image.fill(qRgb(40, 80, 120));
    const TBitmap picture = TBitmap::FromImage(image);
    TCardManager set;
    for (int kind = 0; kind < kKinds; ++kind) {
        auto *holder = new TCardHolder(&set);
        holder->SetName(ToAnsi(u"種類%1"_s.arg(kind)));
        FillKind(holder, CardsOf(kind), picture);
    }
    set.SaveToFile(path);
}

// The editor's window with the benchmark set open, and its controls.
struct Window
{
    TMainForm form;
    TListView *kinds = nullptr;
    TListView *cards = nullptr;
    TMemo *memo = nullptr;
    TImage *preview = nullptr;

    bool Open(const QString &path, int kindCount = kKinds)
    {
        kinds = form.findChild<TListView *>(u"HolderListView"_s);
        cards = form.findChild<TListView *>(u"CardListView"_s);
        memo = form.findChild<TMemo *>(u"CardMsgMemo"_s);
        preview = form.findChild<TImage *>(u"CardPreviewImage"_s);
        if (!kinds || !cards || !memo || !preview)
            return false;
        form.show();
        form.OpenAtStart(path);
        for (int i = 0; i < 1000 && kinds->Count() < kindCount; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        Settle();
        return kinds->Count() == kindCount;
    }

    // Selects the kind's row as a click does, and lets the window handle what that posted
    // (the list's layout, painting, the idle update of the commands).
    void SelectKind(int kind)
    {
        kinds->Select(kinds->Item(kind));
        Settle();
    }

    // Selects the card's row of the listed kind as a click does.
    void SelectCard(int card)
    {
        cards->Select(cards->Item(card));
        Settle();
    }

    // Runs the command as its menu item or shortcut does.
    void Run(const QString &name)
    {
        form.findChild<TAction *>(name)->Execute();
        Settle();
    }

    // Drops row `row` of the list `from` on the list `onto`, over the upper part of its row
    // `over`, as the window system delivers a drop.
    void Drop(TListView *from, int row, TListView *onto, int over)
    {
        onto->scrollToItem(onto->Item(over));
        Settle();
        const QRect rect = onto->visualItemRect(onto->Item(over));
        const QPoint at(rect.center().x(), rect.top() + rect.height() / 4);
        std::unique_ptr<QMimeData> data(from->model()->mimeData({from->model()->index(row, 0)}));
        QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(onto->viewport(), &enter);
        QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(onto->viewport(), &move);
        QDropEvent drop(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(onto->viewport(), &drop);
        Settle();
    }

    static void Settle() { QCoreApplication::processEvents(); }
};

Window *g_window = nullptr;

void BM_ListKind(benchmark::State &state)
{
    const int kind = int(state.range(0)) == kSmallKind ? kSmall : kLarge;
    for (auto _ : state) {
        state.PauseTiming();
        g_window->SelectKind(kEmpty);
        state.ResumeTiming();
        g_window->SelectKind(kind);
    }
    if (g_window->cards->Count() != CardsOf(kind))
        state.SkipWithError("the kind's cards are not listed");
}

void BM_SwitchKinds(benchmark::State &state)
{
    g_window->SelectKind(kLarge);
    int next = kLargeToo;
    for (auto _ : state) {
        g_window->SelectKind(next);
        next = next == kLarge ? kLargeToo : kLarge;
    }
}

// A plain tree widget of the list's size in a shown window, and N captions ready to show.
struct PlainTree
{
    explicit PlainTree(int rows)
    {
        tree.setColumnCount(1);
        tree.setUniformRowHeights(true);
        tree.resize(181, 565);
        tree.show();
        for (int i = 0; i < rows; ++i)
            names.push_back(ToAnsi(u"名無しさん%1"_s.arg(i + 1, 5, 10, QChar(u'0'))));
    }
    // One call that adds every row, each with its caption converted for display.
    void Build()
    {
        QList<QTreeWidgetItem *> items;
        items.reserve(qsizetype(names.size()));
        for (const AnsiString &name : names)
            items.append(new QTreeWidgetItem(QStringList{FromAnsi(name)}));
        tree.addTopLevelItems(items);
        Window::Settle();
    }
    QTreeWidget tree;
    std::vector<AnsiString> names;
};

void BM_PlainRows(benchmark::State &state)
{
    PlainTree plain(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        plain.tree.clear();
        Window::Settle();
        state.ResumeTiming();
        plain.Build();
    }
}

void BM_PlainRowsReplaced(benchmark::State &state)
{
    PlainTree plain(int(state.range(0)));
    plain.Build();
    for (auto _ : state) {
        plain.tree.clear();
        plain.Build();
    }
}

// Types "a" into the box, or takes it back with Backspace when `typed`.
void TypeKey(QWidget *box, bool typed)
{
    const Qt::Key key = typed ? Qt::Key_Backspace : Qt::Key_A;
    const QString text = typed ? QString() : u"a"_s;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(box, &release);
}

// One key typed into the memo of the shown card, then taken back, each until the window has
// shown the preview drawn for it: the time of one keystroke.
void TypeIntoMemo(benchmark::State &state)
{
    TMemo *memo = g_window->memo;
    memo->setFocus();
    memo->moveCursor(QTextCursor::End);
    bool typed = false;
    for (auto _ : state) {
        TypeKey(memo, typed);
        Window::Settle();
        typed = !typed;
    }
    if (g_window->preview->Pixels().isNull())
        state.SkipWithError("no preview shown");
}

// In the memo of the first card of the small kind, which has a picture.
void BM_MemoKeystroke(benchmark::State &state)
{
    g_window->SelectKind(kSmall);
    TypeIntoMemo(state);
}

// In the memo of the last card of the large kind: each keystroke writes to the card by its
// place in the kind.
void BM_MemoKeystrokeLastCard(benchmark::State &state)
{
    g_window->SelectKind(kLarge);
    g_window->SelectCard(g_window->cards->Count() - 1);
    TypeIntoMemo(state);
}

// A keystroke typed into a plain text box as in BM_MemoKeystroke, and the preview of a card
// like the one shown rendered after it.
void BM_PlainKeystroke(benchmark::State &state)
{
    QImage image(kCardWidth, kCardHeight, QImage::Format_RGB32);
    image.fill(qRgb(40, 80, 120));
    const TBitmap picture = TBitmap::FromImage(image);
    TCardManager set;
    FillKind(new TCardHolder(&set), 1, picture);
    TCard *card = set.Items(0)->Items(0);
    QPlainTextEdit box;
    box.setPlainText(FromAnsi(card->Msg));
    box.resize(161, 81);
    box.show();
    box.setFocus();
    box.moveCursor(QTextCursor::End);
    Window::Settle();
    bool typed = false;
    for (auto _ : state) {
        TypeKey(&box, typed);
        card->SetMsg(ToAnsi(box.toPlainText()));
        benchmark::DoNotOptimize(card->RenderPreview().Image().constBits());
        Window::Settle();
        typed = !typed;
    }
}

// The large kind listed and its middle card current, scrolled into view.
void ShowMiddleCard()
{
    g_window->SelectKind(kLarge);
    g_window->SelectCard(g_window->cards->Count() / 2);
}

// Each iteration deletes the middle card of the large kind, or puts a copy of it after it:
// run in turn, the two keep the kind at about 30,000 cards.
void BM_DeleteCard(benchmark::State &state)
{
    ShowMiddleCard();
    for (auto _ : state)
        g_window->Run(u"DeleteCard"_s);
}

void BM_DuplicateCard(benchmark::State &state)
{
    ShowMiddleCard();
    for (auto _ : state)
        g_window->Run(u"DuplicateCard"_s);
}

// Runs the two commands in turn, one an iteration.
void RunInTurn(benchmark::State &state, const QString &first, const QString &second)
{
    bool odd = true;
    for (auto _ : state) {
        g_window->Run(odd ? first : second);
        odd = !odd;
    }
}

// The middle card one place down, then up again.
void BM_MoveCard(benchmark::State &state)
{
    ShowMiddleCard();
    RunInTurn(state, u"MoveCardDown"_s, u"MoveCardUp"_s);
}

// 1,000 cards of the large kind selected, one every 29 rows from row 10 on, the middle one of
// them current, as Shift and Ctrl with clicks select them.
constexpr int kSelected = 1000;
void SelectScattered()
{
    g_window->SelectKind(kLarge);
    std::vector<qsizetype> rows;
    for (int i = 0; i < kSelected; ++i)
        rows.push_back(10 + 29 * qsizetype(i));
    g_window->cards->SelectRows(rows, rows[kSelected / 2]);
    Window::Settle();
}

// Each iteration deletes the 1,000 selected cards; undo, outside the timing, brings them
// back selected.
void BM_DeleteSelectedCards(benchmark::State &state)
{
    SelectScattered();
    for (auto _ : state) {
        g_window->Run(u"DeleteCard"_s);
        state.PauseTiming();
        g_window->Run(u"EditUndo"_s);
        state.ResumeTiming();
    }
    if (g_window->cards->SelectedRows().size() != size_t(kSelected))
        state.SkipWithError("the cards deleted did not come back selected");
}

// The 1,000 selected cards one place down as a block, then up again.
void BM_MoveSelectedCards(benchmark::State &state)
{
    SelectScattered();
    RunInTurn(state, u"MoveCardDown"_s, u"MoveCardUp"_s);
    if (g_window->cards->SelectedRows().size() != size_t(kSelected))
        state.SkipWithError("the cards moved are no longer selected");
}

// The large kind, current with its middle card, one place down past the other large kind,
// then up again.
void BM_MoveKind(benchmark::State &state)
{
    ShowMiddleCard();
    RunInTurn(state, u"MoveCardHolderDown"_s, u"MoveCardHolderUp"_s);
    g_window->SelectKind(kLarge);
    if (g_window->cards->Count() < kLargeKind - 1000)
        state.SkipWithError("the large kind was not moved back");
}

// The middle card dragged one row down within its list.
void BM_DragCardWithinKind(benchmark::State &state)
{
    ShowMiddleCard();
    for (auto _ : state) {
        const int row = g_window->cards->Count() / 2;
        g_window->Drop(g_window->cards, row, g_window->cards, row + 2);
    }
}

// The middle card dropped on the row of the other large kind; the large kind stays listed and
// loses a card an iteration.
void BM_DropCardOntoKind(benchmark::State &state)
{
    ShowMiddleCard();
    for (auto _ : state)
        g_window->Drop(g_window->cards, g_window->cards->Count() / 2, g_window->kinds, kLargeToo);
    if (g_window->kinds->Selected() != g_window->kinds->Item(kLarge))
        state.SkipWithError("the dragged card's kind is no longer listed");
}

// The large kind deleted, its box answered Yes as soon as it shows; the kind after it, of
// 30,000 cards too, is then listed. The set is opened again between the iterations.
void BM_DeleteKind(benchmark::State &state, const QString *path)
{
    for (auto _ : state) {
        state.PauseTiming();
        if (!g_window->Open(*path))
            state.SkipWithError("the benchmark set did not open again");
        g_window->SelectKind(kLarge);
        QTimer::singleShot(0, [] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                box->button(QMessageBox::Yes)->click();
        });
        state.ResumeTiming();
        g_window->Run(u"DeleteCardHolder"_s);
    }
    if (g_window->kinds->Count() != kKinds - 1 || g_window->cards->Count() != kLargeKind)
        state.SkipWithError("the kind was not deleted");
}

// One plain row inserted into, or taken out of, the middle of 30,000 plain rows.
void BM_PlainRowInsert(benchmark::State &state)
{
    PlainTree plain(kLargeKind);
    plain.Build();
    for (auto _ : state) {
        plain.tree.insertTopLevelItem(kLargeKind / 2, new QTreeWidgetItem(QStringList{u"名無しさん"_s}));
        Window::Settle();
    }
}

void BM_PlainRowDelete(benchmark::State &state)
{
    PlainTree plain(kLargeKind);
    plain.Build();
    for (auto _ : state) {
        delete plain.tree.takeTopLevelItem(kLargeKind / 2);
        Window::Settle();
        state.PauseTiming();
        plain.tree.insertTopLevelItem(kLargeKind / 2, new QTreeWidgetItem(QStringList{u"名無しさん"_s}));
        Window::Settle();
        state.ResumeTiming();
    }
}

// A set of two kinds: "短い" with one plain card, then a kind whose name, first card's name
// and first card's message are kLongText bytes each, followed by a plain card.
constexpr size_t kLongText = 64u << 20;

void SaveLongTextSet(const QString &path)
{
    TCardManager set;
    auto *plain = new TCardHolder(&set);
    plain->SetName(ToAnsi(u"短い"_s));
    new TCard(plain);
    auto *kind = new TCardHolder(&set);
    const AnsiString text = ToAnsi(u"長"_s) + AnsiString(kLongText - 2, 'a');
    kind->SetName(text);
    auto *card = new TCard(kind);
    card->SetName(text);
    card->SetMsg(text);
    new TCard(kind);
    set.SaveToFile(path);
}

Window *g_longTexts = nullptr;

// A click on the kind of long texts (after one on the other kind): its cards listed and its
// first card shown.
void BM_ClickLongTextKind(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        g_longTexts->SelectKind(0);
        state.ResumeTiming();
        g_longTexts->SelectKind(1);
    }
    if (g_longTexts->cards->Count() != 2 || !g_longTexts->memo->isReadOnly())
        state.SkipWithError("the card of long texts is not shown");
}

// A click on the card of long texts (after one on the plain card).
void BM_ClickLongTextCard(benchmark::State &state)
{
    g_longTexts->SelectKind(1);
    for (auto _ : state) {
        state.PauseTiming();
        g_longTexts->SelectCard(1);
        state.ResumeTiming();
        g_longTexts->SelectCard(0);
    }
    if (!g_longTexts->memo->isReadOnly())
        state.SkipWithError("the card of long texts is not shown");
}

BENCHMARK(BM_ListKind)->Arg(kSmallKind)->Arg(kLargeKind)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRows)->Arg(kSmallKind)->Arg(kLargeKind)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchKinds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRowsReplaced)->Arg(kLargeKind)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoKeystroke)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemoKeystrokeLastCard)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainKeystroke)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeleteCard)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DuplicateCard)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoveCard)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoveKind)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeleteSelectedCards)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveSelectedCards)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragCardWithinKind)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DropCardOntoKind)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainRowInsert)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainRowDelete)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClickLongTextKind)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClickLongTextCard)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    std::vector<char *> args = benchtable::ReadCommandLine(argc, argv).args;
    int count = int(args.size());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(count, args.data());
    InstallFontSubstitutes();

    QTemporaryDir dir;
    const QString path = dir.filePath(u"window.kar"_s);
    SaveBenchSet(path);
    Window window;
    if (!window.Open(path)) {
        std::fprintf(stderr, "bench_window: the benchmark set did not open in the window\n");
        return 1;
    }
    g_window = &window;
    const QString longPath = dir.filePath(u"long.kar"_s);
    SaveLongTextSet(longPath);
    Window longTexts;
    if (!longTexts.Open(longPath, 2)) {
        std::fprintf(stderr, "bench_window: the set of long texts did not open in the window\n");
        return 1;
    }
    g_longTexts = &longTexts;
    benchmark::RegisterBenchmark("BM_DeleteKind", BM_DeleteKind, &path)->Iterations(5)->Unit(benchmark::kMillisecond);

    benchmark::Initialize(&count, args.data());
    benchtable::Collector c;
    benchmark::RunSpecifiedBenchmarks(&c);
    benchmark::Shutdown();

    // Each window figure beside its limit; a figure of the window joins as one more row.
    struct Figure
    {
        std::string what, name, limitText, limitName;
        const char *goal;
    };
    const std::string small = std::to_string(kSmallKind), large = std::to_string(kLargeKind);
    const Figure figures[] = {
        // Selecting a kind also shows its first card: a fixed part that weighs on small kinds.
        {"list a kind of " + small + " cards", "BM_ListKind/" + small, small + " plain rows: ", "BM_PlainRows/" + small,
         "<= 3x"},
        {"list a kind of " + large + " cards", "BM_ListKind/" + large, large + " plain rows: ", "BM_PlainRows/" + large,
         "<= 2x, and < 50 ms"},
        {"switch between two kinds of " + large, "BM_SwitchKinds",
         "replace " + large + " plain rows: ", "BM_PlainRowsReplaced/" + large, "<= 2x"},
        {"memo keystroke to a fresh preview", "BM_MemoKeystroke", "plain text box + render: ", "BM_PlainKeystroke",
         "<= 1.5x"},
        {"  the same, last card of " + large, "BM_MemoKeystrokeLastCard",
         "plain text box + render: ", "BM_PlainKeystroke", "<= 1.5x"},
        {"delete a card of " + large, "BM_DeleteCard", "1 plain row out of " + large + ": ", "BM_PlainRowDelete",
         "< 5 ms"},
        {"duplicate a card of " + large, "BM_DuplicateCard", "1 plain row into " + large + ": ", "BM_PlainRowInsert",
         "< 5 ms"},
        {"move a card of " + large + " up/down", "BM_MoveCard", "1 plain row into " + large + ": ", "BM_PlainRowInsert",
         "< 5 ms"},
        {"move the kind of " + large + " up/down", "BM_MoveKind", "1 plain row into " + large + ": ",
         "BM_PlainRowInsert", "< 5 ms"},
        {"drag a card within " + large, "BM_DragCardWithinKind", "1 plain row into " + large + ": ",
         "BM_PlainRowInsert", "< 5 ms"},
        {"drop a card of " + large + " onto a kind", "BM_DropCardOntoKind", "1 plain row out of " + large + ": ",
         "BM_PlainRowDelete", "< 5 ms"},
        {"delete 1,000 selected cards of " + large, "BM_DeleteSelectedCards", "1 card of " + large + ": ",
         "BM_DeleteCard", "< 100 ms"},
        {"move 1,000 selected cards of " + large + " up/down", "BM_MoveSelectedCards", "1 card of " + large + ": ",
         "BM_MoveCard", "< 100 ms"},
        {"delete the kind of " + large + " (box: Yes)", "BM_DeleteKind",
         "replace " + large + " plain rows: ", "BM_PlainRowsReplaced/" + large, "<= 2x"},
    };
    benchtable::Header();
    for (const Figure &f : figures)
        benchtable::Timed(c, f.what, f.name, f.limitText, f.limitName, f.goal);
    constexpr double kAnswer = 0.1; // seconds
    for (const auto &[what, name] : {std::pair{"click a kind of 64 MB texts", "BM_ClickLongTextKind"},
                                     std::pair{"click a card of 64 MB texts", "BM_ClickLongTextCard"}}) {
        const double measured = c.Time(name);
        benchtable::Row(what, benchtable::Human(measured), "a click answered: " + benchtable::Human(kAnswer),
                        measured / kAnswer, "< 1x");
    }
    return 0;
}
