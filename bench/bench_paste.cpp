// Paste and restore in the main window, each beside opening the same set in it, in the same run:
//   pasting N cards copied from another editor (the card set type), and N rows of text copied
//   from a spreadsheet (tab-separated, and as an HTML table), into an empty kind
//                      vs opening a file of one kind holding the same N cards
//   pasting N kinds copied from another editor into a set of one kind
//                      vs opening a file of the same N kinds
//   restoring a recovery copy of N kinds, from the answer 復元する in the box the start shows
//                      vs opening a file of the same N kinds
// The text forms are also set beside reading the same rows from a sheet file (CSV, UTF-8)
// into a set, as kartelo-cli build does: the parse a paste of text cannot do without.
// Each is timed in a fresh shown window, from the command until the window has handled what
// it posted (the lists filled, the pasted rows selected); opening from the path chosen until
// the same.
// Run: bench_paste [--short] [benchmark flags]; under valgrind --tool=callgrind
// --collect-atstart=no, with --short and one benchmark chosen by --benchmark_filter, callgrind
// counts the instructions of the timed span alone.
#include "action.h"
#include "cardclipboard.h"
#include "cardmanager.h"
#include "csvset.h"
#include "fontsubstitutes.h"
#include "listview.h"
#include "mainform.h"
#include "recoveryfolder.h"
#include "text.h"

#include "benchtable.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

using namespace Qt::Literals::StringLiterals;

using namespace kartelo;

namespace {

constexpr int kCards = 160000; // short rows, as a spreadsheet's column of names gives them
constexpr int kKinds = 100000;

QTemporaryDir *g_dir = nullptr;

QString Path(const QString &name) { return g_dir->filePath(name); }

// A short card: a name with a number, one ability, a one-line message.
void AddCard(TCardHolder *kind, int i)
{
    auto *card = new TCard(kind);
    card->SetName(ToAnsi(u"名無しさん%1"_s.arg(i + 1)));
    card->SetAddRes(i % 10);
    card->SetMsg(ToAnsi(u"ぬるぽ"_s));
}

// The sets: N cards in one kind, N kinds of one card each, and one empty kind to paste into.
void SaveSets()
{
    TCardManager cards;
    auto *kind = new TCardHolder(&cards);
    kind->SetName(ToAnsi(u"雑談"_s));
    for (int i = 0; i < kCards; ++i)
        AddCard(kind, i);
    cards.SaveToFile(Path(u"cards.kar"_s));

    TCardManager kinds;
    for (int i = 0; i < kKinds; ++i) {
        auto *holder = new TCardHolder(&kinds);
        holder->SetName(ToAnsi(u"種類%1"_s.arg(i + 1)));
        AddCard(holder, i);
    }
    kinds.SaveToFile(Path(u"kinds.kar"_s));

    TCardManager empty;
    (new TCardHolder(&empty))->SetName(ToAnsi(u"空"_s));
    empty.SaveToFile(Path(u"empty.kar"_s));

    QFile sheet(Path(u"cards.csv"_s));
    if (!sheet.open(QIODevice::WriteOnly)
        || !sheet.write(
            cli::csv::Encode(cli::csv::SetToCsv(cards, [](const TBitmap &, const QString &) { return QString(); }),
                             cli::csv::Encoding::Utf8)))
        std::fprintf(stderr, "the sheet file was not written\n");
}

// What the clipboard holds for each paste, made once.
struct Copied
{
    std::unique_ptr<QMimeData> cards, kinds;
    QString rows, html;
};
Copied *g_copied = nullptr;

void Copy(Copied &copied)
{
    TCardManager cards;
    cards.LoadFromFile(Path(u"cards.kar"_s));
    std::vector<const TCard *> list;
    for (qsizetype i = 0; i < cards.Items(0)->Count(); ++i)
        list.push_back(cards.Items(0)->Items(i));
    copied.cards.reset(cardclipboard::CardsData(cards.Items(0)->Name, list));
    copied.rows = copied.cards->text();
    copied.html = copied.cards->html();
    TCardManager kinds;
    kinds.LoadFromFile(Path(u"kinds.kar"_s));
    std::vector<const TCardHolder *> holders;
    for (qsizetype i = 0; i < kinds.Count(); ++i)
        holders.push_back(kinds.Items(i));
    copied.kinds.reset(cardclipboard::KindsData(holders));
}

// A fresh editor's window, shown.
struct Window
{
    TMainForm form;
    TListView *kinds = nullptr;
    TListView *cards = nullptr;

    Window()
    {
        kinds = form.findChild<TListView *>(u"HolderListView"_s);
        cards = form.findChild<TListView *>(u"CardListView"_s);
        form.show();
        Settle();
    }

    // Opens the file as the Open dialog's choice does, until the window shows its kinds.
    bool Open(const QString &path, int kindCount)
    {
        form.OpenAtStart(path);
        for (int i = 0; i < 100000 && kinds->Count() < kindCount; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        Settle();
        return kinds->Count() == kindCount;
    }

    void Run(const QString &name)
    {
        form.findChild<TAction *>(name)->Execute();
        Settle();
    }

    static void Settle() { QCoreApplication::processEvents(); }
};

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The time from Start to Stop; under callgrind started with --collect-atstart=no, the
// instructions counted are those of the same span.
struct Span
{
    Clock::time_point start;
    void Start()
    {
        CALLGRIND_TOGGLE_COLLECT;
        start = Clock::now();
    }
    double Stop()
    {
        const double seconds = Seconds(start);
        CALLGRIND_TOGGLE_COLLECT;
        return seconds;
    }
};

// Opening the file in a fresh window, until its kinds are listed.
void BM_Open(benchmark::State &state, const QString &file, int kindCount, int cardRows)
{
    for (auto _ : state) {
        Window window;
        Span span;
        span.Start();
        const bool opened = window.Open(Path(file), kindCount);
        state.SetIterationTime(span.Stop());
        if (!opened || window.cards->Count() != cardRows)
            state.SkipWithError("the set did not open");
    }
}

// Reading the sheet file of the same cards into a set, as kartelo-cli build reads it.
void BM_ReadCsv(benchmark::State &state)
{
    for (auto _ : state) {
        TCardManager set;
        Span span;
        span.Start();
        QFile file(Path(u"cards.csv"_s));
        if (!file.open(QIODevice::ReadOnly))
            state.SkipWithError("the sheet file did not open");
        cli::csv::CsvFileToSet(file, cli::csv::Encoding::Utf8, set,
                               [](const QString &) -> TBitmap { throw EKarteloError(u"no pictures"_s); });
        state.SetIterationTime(span.Stop());
        if (set.Count() != 1 || set.Items(0)->Count() != kCards)
            state.SkipWithError("the sheet did not come out whole");
    }
}

// Pasting what the clipboard is given into the empty kind of a fresh window, as Ctrl+V does.
void BM_Paste(benchmark::State &state, const std::function<QMimeData *()> &data, int kindCount, int cardRows)
{
    for (auto _ : state) {
        Window window;
        if (!window.Open(Path(u"empty.kar"_s), 1))
            state.SkipWithError("the set to paste into did not open");
        QGuiApplication::clipboard()->setMimeData(data());
        Window::Settle();
        Span span;
        span.Start();
        window.Run(u"EditPaste"_s);
        state.SetIterationTime(span.Stop());
        if (window.kinds->Count() != kindCount || window.cards->Count() != cardRows)
            state.SkipWithError("the paste did not come out whole");
    }
}

QMimeData *Duplicate(const QMimeData &data)
{
    auto *copy = new QMimeData;
    for (const QString &format : data.formats())
        copy->setData(format, data.data(format));
    return copy;
}

// The recovery copy an editor killed while it held the set leaves, restored from the box the
// next start shows, answered 復元する as soon as it shows.
void BM_Restore(benchmark::State &state)
{
    TCardManager set;
    set.LoadFromFile(Path(u"kinds.kar"_s));
    const TRecoveryFolder folder(TRecoveryFolder::DefaultPath());
    for (auto _ : state) {
        QDir(folder.Path()).removeRecursively();
        TRecoveryInfo info;
        info.Written = QDateTime::currentDateTimeUtc();
        info.ProcessId = 999999;
        folder.Write(TRecoveryFolder::NewId(), set, info);
        Window window;
        // Timed from the answer on: the box waits for the user, not for the restore.
        Clock::time_point start;
        QTimer::singleShot(0, [&start] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                start = Clock::now();
                box->button(QMessageBox::Yes)->click();
            }
        });
        window.form.OfferRecovery();
        Window::Settle();
        state.SetIterationTime(Seconds(start));
        if (window.kinds->Count() != kKinds)
            state.SkipWithError("the copy was not restored");
    }
    QDir(folder.Path()).removeRecursively();
}

void Register(int iterations)
{
    const auto fixed = [iterations](benchmark::internal::Benchmark *b) {
        b->Iterations(iterations)->Unit(benchmark::kMillisecond)->UseManualTime();
    };
    fixed(benchmark::RegisterBenchmark("BM_OpenCards",
                                       [](benchmark::State &s) { BM_Open(s, u"cards.kar"_s, 1, kCards); }));
    fixed(benchmark::RegisterBenchmark("BM_ReadCsv", BM_ReadCsv));
    fixed(benchmark::RegisterBenchmark("BM_PasteCards", [](benchmark::State &s) {
        BM_Paste(
            s, [] { return Duplicate(*g_copied->cards); }, 1, kCards);
    }));
    fixed(benchmark::RegisterBenchmark("BM_PasteRows", [](benchmark::State &s) {
        BM_Paste(
            s,
            [] {
                auto *data = new QMimeData;
                data->setText(g_copied->rows);
                return data;
            },
            1, kCards);
    }));
    fixed(benchmark::RegisterBenchmark("BM_PasteHtml", [](benchmark::State &s) {
        BM_Paste(
            s,
            [] {
                auto *data = new QMimeData;
                data->setHtml(g_copied->html);
                return data;
            },
            1, kCards);
    }));
    fixed(benchmark::RegisterBenchmark("BM_OpenKinds",
                                       [](benchmark::State &s) { BM_Open(s, u"kinds.kar"_s, kKinds, 1); }));
    fixed(benchmark::RegisterBenchmark("BM_PasteKinds", [](benchmark::State &s) {
        BM_Paste(
            s, [] { return Duplicate(*g_copied->kinds); }, kKinds + 1, 1);
    }));
    fixed(benchmark::RegisterBenchmark("BM_Restore", BM_Restore));
}

} // namespace

int main(int argc, char **argv)
{
    const benchtable::CommandLine line = benchtable::ReadCommandLine(argc, argv);
    std::vector<char *> args = line.args;
    int count = int(args.size());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    g_dir = &dir;
    // The recovery copies of the benchmark's windows stay in its own folder.
    qputenv("XDG_STATE_HOME", QFile::encodeName(dir.filePath(u"state"_s)));
    QApplication app(count, args.data());
    InstallFontSubstitutes();

    SaveSets();
    Copied copied;
    Copy(copied);
    g_copied = &copied;
    Register(line.quick ? 1 : 3);

    benchmark::Initialize(&count, args.data());
    benchtable::Collector c;
    benchmark::RunSpecifiedBenchmarks(&c);
    benchmark::Shutdown();

    const std::string cards = std::to_string(kCards), kinds = std::to_string(kKinds);
    benchtable::Header();
    benchtable::Timed(c, "paste " + cards + " cards (card set type)", "BM_PasteCards",
                      "open " + cards + " cards: ", "BM_OpenCards", "<= 1.5x");
    benchtable::Timed(c, "paste " + cards + " rows of text (tabs)", "BM_PasteRows",
                      "open " + cards + " cards: ", "BM_OpenCards", "<= 1.5x");
    benchtable::Timed(c, "paste " + cards + " rows of an HTML table", "BM_PasteHtml",
                      "open " + cards + " cards: ", "BM_OpenCards", "<= 1.5x");
    benchtable::Timed(c, "paste " + cards + " rows of text (tabs)", "BM_PasteRows",
                      "read " + cards + " rows of CSV: ", "BM_ReadCsv", "");
    benchtable::Timed(c, "paste " + cards + " rows of an HTML table", "BM_PasteHtml",
                      "read " + cards + " rows of CSV: ", "BM_ReadCsv", "");
    benchtable::Timed(c, "paste " + kinds + " kinds", "BM_PasteKinds", "open " + kinds + " kinds: ", "BM_OpenKinds",
                      "<= 1.5x");
    benchtable::Timed(c, "restore a copy of " + kinds + " kinds", "BM_Restore",
                      "open " + kinds + " kinds: ", "BM_OpenKinds", "<= 1.5x");
    return 0;
}
