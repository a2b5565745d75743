// Seeing the whole set, over a set of 30,000 cards in 30 kinds, each beside loading the same
// set from its file in the same run (the wait a user already accepts for that set):
//   find: a query that no card matches, so that every name and message is looked at
//   (a plain word; a word with width and kana folding; a number condition with a word)
//   the set's figures (kartelo-cli stats and the statistics window work them out alike)
//   the statistics window's refresh after one edit: the figures and all seven charts
//   loading the set from its file
//   loading the set and finding at once (the first find after a load folds every text)
//   memory: the heap a loaded set holds, and what its first find adds to it
// Run: bench_overview [--short] [benchmark flags]
#include "cardmanager.h"
#include "cardquery.h"
#include "setstats.h"
#include "statsform.h"

#include "benchtable.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <string>
#include <vector>

using namespace kartelo;
using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kKinds = 30;
constexpr int kCardsPerKind = 1000;

void FillSet(TCardManager &set)
{
    for (int k = 0; k < kKinds; ++k) {
        auto *kind = new TCardHolder(&set);
        kind->SetName(ToAnsi(u"種類%1"_s.arg(k)));
        for (int c = 0; c < kCardsPerKind; ++c) {
            auto *card = new TCard(kind);
            card->SetName(ToAnsi(u"名無しさん%1号"_s.arg(c)));
            card->SetMsg(ToAnsi(u"ｶﾞｲｼｭﾂ のネタで %1 回目のレス。\r\nまたーりいこうよ"_s.arg(c)));
            card->AddRes = c % 1000;
            card->Dqn = (c * 7) % 300;
            card->Sage = uint8_t(c % 2);
        }
    }
}

const TCardManager &BigSet()
{
    static TCardManager *set = [] {
        auto *made = new TCardManager;
        FillSet(*made);
        return made;
    }();
    return *set;
}

void Find(benchmark::State &state, const QString &text, bool kana)
{
    const TCardManager &set = BigSet();
    TFindOptions options;
    options.KanaAlike = kana;
    for (auto _ : state) {
        const TCardQuery query(text, options);
        benchmark::DoNotOptimize(FindCard(set, query, {0, 0}, false));
    }
}

void BM_FindWord(benchmark::State &state) { Find(state, u"存在しない"_s, false); }
void BM_FindFoldedWord(benchmark::State &state) { Find(state, u"ガイシュツです"_s, true); }
void BM_FindCondition(benchmark::State &state) { Find(state, u"R>=500 D<0 またーり"_s, false); }

void BM_SetFigures(benchmark::State &state)
{
    const TCardManager &set = BigSet();
    for (auto _ : state)
        benchmark::DoNotOptimize(FiguresOf(set));
}

void BM_StatsWindowRefreshAfterEdit(benchmark::State &state)
{
    TCardManager set;
    FillSet(set);
    QWidget main;
    TStatsForm window(&main, set);
    window.CurrentHolder = [] { return qsizetype(0); };
    window.show();
    int32_t value = 0;
    for (auto _ : state) {
        set.Items(3)->Items(7)->AddRes = ++value % 1000;
        window.Refresh();
    }
}

QString g_setPath; // BigSet() saved

void BM_LoadSet(benchmark::State &state)
{
    for (auto _ : state) {
        TCardManager set;
        set.LoadFromFile(g_setPath);
        benchmark::DoNotOptimize(set.Count());
    }
}

void BM_LoadSetAndFind(benchmark::State &state)
{
    for (auto _ : state) {
        TCardManager set;
        set.LoadFromFile(g_setPath);
        benchmark::DoNotOptimize(FindCard(set, TCardQuery(u"存在しない"_s, TFindOptions{}), {0, 0}, false));
    }
}

} // namespace

BENCHMARK(BM_FindWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindFoldedWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindCondition)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetFigures)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatsWindowRefreshAfterEdit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSetAndFind)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    std::vector<char *> args = benchtable::ReadCommandLine(argc, argv).args;
    int count = int(args.size());
    QApplication app(count, args.data());
    QTemporaryDir dir;
    g_setPath = dir.filePath(u"big.kar"_s);
    BigSet().SaveToFile(g_setPath);

    // The heap a loaded set holds, and what its first find keeps beside it, measured before
    // any benchmark warms the heap up.
    malloc_trim(0);
    const size_t heapBefore = benchtable::HeapInUse();
    size_t setHeap = 0, findHeap = 0;
    {
        TCardManager set;
        set.LoadFromFile(g_setPath);
        setHeap = benchtable::HeapInUse() - heapBefore;
        benchmark::DoNotOptimize(FindCard(set, TCardQuery(u"存在しない"_s, TFindOptions{}), {0, 0}, false));
        findHeap = benchtable::HeapInUse() - heapBefore - setHeap;
    }

    benchmark::Initialize(&count, args.data());
    benchtable::Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    const std::string cards = std::to_string(kKinds * kCardsPerKind) + " cards";
    benchtable::Header();
    benchtable::Timed(collector, "find a word, no hit, " + cards, "BM_FindWord", "load the set: ", "BM_LoadSet",
                      "< 3 ms, <= 0.30x");
    benchtable::Timed(collector, "  a word folded (widths, kana alike)", "BM_FindFoldedWord",
                      "load the set: ", "BM_LoadSet", "<= 0.30x");
    benchtable::Timed(collector, "  numbers and a word", "BM_FindCondition", "load the set: ", "BM_LoadSet",
                      "<= 0.30x");
    benchtable::Timed(collector, "load the set and find at once", "BM_LoadSetAndFind", "load the set: ", "BM_LoadSet",
                      "(for information)");
    const double perCard = double(findHeap) / (kKinds * kCardsPerKind);
    benchtable::Row("memory kept by finding: " + std::to_string(int(perCard + 0.5)) + " bytes a card",
                    benchtable::Megabytes(double(findHeap), 2),
                    "the loaded set: " + benchtable::Megabytes(double(setHeap), 2), double(findHeap) / double(setHeap),
                    "(for information)");
    return 0;
}
