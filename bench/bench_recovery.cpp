// The recovery copy's figures: how long the window is blocked each time the copy of a set
// with unsaved changes is written (the snapshot of the set and handing it to the writer
// thread), beside a plain Save of the same set in the same run, and the whole write.

#include "benchset.h"
#include "benchtable.h"
#include "cardmanager.h"
#include "recoverykeeper.h"

#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>

#include <chrono>
#include <map>
#include <memory>

using namespace kartelo;
using namespace Qt::Literals::StringLiterals;

namespace {

QTemporaryDir *g_dir = nullptr;

// A set of one kind per 100 cards, each card with a picture of its own (a small one, so that
// 30,000 of them fit a benchmark's disk) and a two-line message.
const TCardManager &Set(int cards)
{
    static std::map<int, std::unique_ptr<TCardManager>> sets;
    std::unique_ptr<TCardManager> &set = sets[cards];
    if (!set) {
        set = std::make_unique<TCardManager>();
        benchset::FillSet(*set, cards, QSize(40, 56));
    }
    return *set;
}

// The window's part of a recovery write: the time Flush takes on the calling thread. The
// write itself runs on the keeper's thread, waited for outside the time.
void BM_RecoveryBlocked(benchmark::State &state)
{
    const TCardManager &set = Set(int(state.range(0)));
    TRecoveryKeeper keeper(set, g_dir->filePath(u"state"_s));
    keeper.Unsaved = [] { return true; };
    for (auto _ : state) {
        keeper.Changed();
        const auto start = std::chrono::steady_clock::now();
        keeper.Flush();
        const auto end = std::chrono::steady_clock::now();
        keeper.WaitForWrites();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    keeper.Drop();
}

// The whole write of the copy, on its thread, for information.
void BM_RecoveryWrite(benchmark::State &state)
{
    const TCardManager &set = Set(int(state.range(0)));
    TRecoveryKeeper keeper(set, g_dir->filePath(u"state"_s));
    keeper.Unsaved = [] { return true; };
    for (auto _ : state) {
        keeper.Changed();
        keeper.Flush();
        keeper.WaitForWrites();
    }
    keeper.Drop();
}

// Save of the same set, which blocks the window for all of its time.
void BM_PlainSave(benchmark::State &state)
{
    const TCardManager &set = Set(int(state.range(0)));
    const QString path = g_dir->filePath(u"plain.kar"_s);
    for (auto _ : state)
        set.SaveToFile(path);
}

BENCHMARK(BM_RecoveryBlocked)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_RecoveryWrite)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainSave)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    std::vector<char *> args = benchtable::ReadCommandLine(argc, argv).args;
    int count = int(args.size());
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;

    benchmark::Initialize(&count, args.data());
    benchtable::Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    benchtable::Header();
    const std::pair<const char *, const char *> sizes[] = {{"3000", "< 5 ms"}, {"30000", "< 30 ms"}};
    for (const auto &[cards, goal] : sizes) {
        benchtable::Timed(collector, std::string("recovery copy: window blocked, ") + cards + " cards",
                          std::string("BM_RecoveryBlocked/") + cards,
                          "plain save: ", std::string("BM_PlainSave/") + cards, goal);
        benchtable::Timed(collector, std::string("  the whole write, on its thread"),
                          std::string("BM_RecoveryWrite/") + cards,
                          "plain save: ", std::string("BM_PlainSave/") + cards, "(for information)");
    }
    return 0;
}
