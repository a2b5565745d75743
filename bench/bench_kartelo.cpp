// Load, save, render and memory of card sets, each beside its natural limit:
//   loading a set      vs reading the same file's bytes into memory
//   saving a set       vs writing the same bytes to a new file and syncing it
//   rendering a preview vs one fill, one copy of a ready 120 x 170 image and the two lines
//   memory of a set    vs the file's size (goal: 1.1 x size + 1 KB per card)
//   kartelo-cli on the same set, run as a program: the sheet (CSV) forms of dump and build
//   vs their JSON forms, and sheet vs render of the same cards
// Run: bench_kartelo [--cards N] [--short] [benchmark flags]
#include "cardmanager.h"
#include "previewfont.h"
#include "stream.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace kartelo;

namespace {

int g_cards = 3000;
QString g_setPath;
QString g_outPath;
QByteArray g_setBytes;
QString g_work; // a folder for what kartelo-cli writes

// A set of one kind per 100 cards, each card with its own 120 x 170 24-bit picture.
void FillSet(TCardManager &m, int cards)
{
    QImage image(kCardWidth, kCardHeight, QImage::Format_RGB32);
    TCardHolder *kind = nullptr;
    for (int i = 0; i < cards; ++i) {
        if (i % 100 == 0)
            kind = new TCardHolder(&m);
        image.fill(qRgb(i % 256, (i / 256) % 256, 128));
        auto *card = new TCard(kind);
        const Bitmap picture = Bitmap::FromImage(image);
        card->Bitmap.Assign(&picture);
        card->SetAddRes(i % 1000);
        card->SetMsg("message\r\nline two");
    }
}

void BM_LoadSet(benchmark::State &state)
{
    for (auto _ : state) {
        TCardManager m;
        m.LoadFromFile(g_setPath);
        benchmark::DoNotOptimize(m.Count());
    }
}

void BM_ReadFileBytes(benchmark::State &state)
{
    // One read of the whole file into newly allocated memory.
    for (auto _ : state) {
        QFile f(g_setPath);
        f.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        QByteArray bytes(f.size(), Qt::Uninitialized);
        benchmark::DoNotOptimize(f.read(bytes.data(), bytes.size()));
    }
}

void BM_ReadFileBytesWarm(benchmark::State &state)
{
    // The same read into memory that is already mapped: the bare copy, without the cost of
    // getting fresh pages from the system.
    QByteArray bytes(g_setBytes.size(), '\0');
    auto readOnce = [&] {
        QFile f(g_setPath);
        f.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        return f.read(bytes.data(), bytes.size());
    };
    readOnce(); // warm-up, untimed
    for (auto _ : state)
        benchmark::DoNotOptimize(readOnce());
}

void BM_SaveSet(benchmark::State &state)
{
    TCardManager m;
    m.LoadFromFile(g_setPath);
    for (auto _ : state)
        m.SaveToFile(g_outPath);
}

void BM_WriteFileBytes(benchmark::State &state)
{
    for (auto _ : state) {
        QFile::remove(g_outPath);
        QFile f(g_outPath);
        f.open(QIODevice::WriteOnly);
        f.write(g_setBytes);
        f.flush();
        fsync(f.handle());
    }
}

struct RenderFixture
{
    RenderFixture()
    {
        auto *card = new TCard(new TCardHolder(&set));
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(qRgb(40, 80, 120));
        const Bitmap bitmap = Bitmap::FromImage(picture);
        card->Bitmap.Assign(&bitmap);
        card->SetAddRes(123);
        this->card = card;
        ready = picture.copy(0, 0, kCardWidth, kCardHeight);
        canvas = QImage(kCardWidth, kCardHeight, QImage::Format_RGB32);
        font = PreviewFont::Instance().Font(); // the same face, size and hinting as the preview
    }
    TCardManager set;
    TCard *card;
    QImage ready, canvas;
    QFont font;
};

void BM_RenderPreview(benchmark::State &state)
{
    RenderFixture f;
    for (auto _ : state)
        benchmark::DoNotOptimize(f.card->RenderPreview().Image().constBits());
}

void BM_RenderBaseline(benchmark::State &state)
{
    RenderFixture f;
    for (auto _ : state) {
        f.canvas.fill(Qt::white);
        QPainter p(&f.canvas);
        p.drawImage(0, 0, f.ready);
        p.setFont(f.font);
        p.setPen(Qt::black);
        p.setBackgroundMode(Qt::OpaqueMode);
        p.setBackground(Qt::white);
        const QFontMetrics metrics(f.font);
        p.drawText(10, 120 + metrics.ascent(), QStringLiteral(u"R:123 M:  0 I:  0"));
        p.drawText(10, 132 + metrics.ascent(), QStringLiteral(u"G:  0 D:  0 C:  0"));
        benchmark::DoNotOptimize(f.canvas.constBits());
    }
}

// Runs kartelo-cli in the work folder with its standard output into a file there.
void RunCli(const QStringList &args, const QString &output = QStringLiteral(u"stdout.txt"))
{
    QProcess process;
    process.setWorkingDirectory(g_work);
    process.setStandardOutputFile(QDir(g_work).filePath(output));
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QStringLiteral(KARTELO_CLI), args);
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        std::fprintf(stderr, "kartelo-cli %s failed\n", qPrintable(args.join(u' ')));
}

QStringList DumpArgs(bool csv, bool pictures)
{
    QStringList args{QStringLiteral(u"dump"), g_setPath};
    if (csv)
        args << QStringLiteral(u"--format") << QStringLiteral(u"csv");
    if (pictures)
        args << QStringLiteral(u"--pictures") << QStringLiteral(u"pics");
    return args;
}

void Dump(benchmark::State &state, bool csv, bool pictures)
{
    for (auto _ : state)
        RunCli(DumpArgs(csv, pictures), csv ? QStringLiteral(u"set.csv") : QStringLiteral(u"set.json"));
}

void Build(benchmark::State &state, bool csv)
{
    const QString input = csv ? QStringLiteral(u"set.csv") : QStringLiteral(u"set.json");
    RunCli(DumpArgs(csv, true), input); // untimed: the dump with pictures it builds from
    for (auto _ : state)
        RunCli({QStringLiteral(u"build"), input, QStringLiteral(u"built.kar")});
}

void BM_CliDumpJson(benchmark::State &state) { Dump(state, false, true); }
void BM_CliDumpCsv(benchmark::State &state) { Dump(state, true, true); }
void BM_CliDumpJsonValues(benchmark::State &state) { Dump(state, false, false); }
void BM_CliDumpCsvValues(benchmark::State &state) { Dump(state, true, false); }
void BM_CliBuildJson(benchmark::State &state) { Build(state, false); }
void BM_CliBuildCsv(benchmark::State &state) { Build(state, true); }

void BM_CliRender(benchmark::State &state)
{
    for (auto _ : state)
        RunCli({QStringLiteral(u"render"), g_setPath, QStringLiteral(u"previews")});
}

void BM_CliSheet(benchmark::State &state)
{
    for (auto _ : state)
        RunCli({QStringLiteral(u"sheet"), g_setPath, QStringLiteral(u"sheets")});
}

BENCHMARK(BM_LoadSet)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadFileBytes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadFileBytesWarm)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveSet)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteFileBytes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderPreview)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderBaseline)->Unit(benchmark::kMicrosecond);

// Whole programs of a second or more each: a fixed number of runs (registered in main).
void RegisterCliBenchmarks(int runs)
{
    const std::pair<const char *, void (*)(benchmark::State &)> programs[] = {
        {"BM_CliDumpJson", BM_CliDumpJson},   {"BM_CliDumpCsv", BM_CliDumpCsv},
        {"BM_CliDumpJsonValues", BM_CliDumpJsonValues}, {"BM_CliDumpCsvValues", BM_CliDumpCsvValues},
        {"BM_CliBuildJson", BM_CliBuildJson}, {"BM_CliBuildCsv", BM_CliBuildCsv},
        {"BM_CliRender", BM_CliRender},       {"BM_CliSheet", BM_CliSheet}};
    for (const auto &[name, function] : programs)
        benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(runs);
}

// Keeps every run's time per iteration, by name, next to the console output.
class Collector : public benchmark::ConsoleReporter
{
public:
    Collector() : ConsoleReporter(OO_Tabular) {} // no colour codes in logs
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration)
                seconds[run.run_name.function_name] = run.GetAdjustedRealTime()
                    / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
    std::map<std::string, double> seconds;
};

size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

std::string Human(double seconds)
{
    char text[32];
    if (seconds >= 1e-3)
        std::snprintf(text, sizeof text, "%.1f ms", seconds * 1e3);
    else
        std::snprintf(text, sizeof text, "%.1f us", seconds * 1e6);
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<char *> args{argv[0]};
    bool quick = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--cards" && i + 1 < argc)
            g_cards = std::atoi(argv[++i]);
        else if (arg == "--short")
            quick = true;
        else
            args.push_back(argv[i]);
    }
    static char minTime[] = "--benchmark_min_time=0.2";
    if (quick)
        args.push_back(minTime);
    int count = int(args.size());
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(count, args.data());

    QTemporaryDir dir;
    g_setPath = dir.filePath(QStringLiteral(u"bench.kar"));
    g_outPath = dir.filePath(QStringLiteral(u"out.kar"));
    g_work = dir.filePath(QStringLiteral(u"cli"));
    QDir().mkpath(g_work);
    {
        TCardManager m;
        FillSet(m, g_cards);
        m.SaveToFile(g_setPath);
        QFile f(g_setPath);
        f.open(QIODevice::ReadOnly);
        g_setBytes = f.readAll();
    }

    // Memory held by a loaded set, measured before any benchmark warms the heap up.
    malloc_trim(0);
    const size_t before = HeapInUse();
    size_t memory = 0;
    {
        TCardManager m;
        m.LoadFromFile(g_setPath);
        memory = HeapInUse() - before;
    }

    RegisterCliBenchmarks(quick ? 1 : 3);
    benchmark::Initialize(&count, args.data());
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    const auto &s = collector.seconds;
    auto time = [&](const char *name) { return s.count(name) ? s.at(name) : 0.0; };
    auto row = [](const std::string &what, const std::string &measured, const std::string &limit,
                  double ratio, const char *goal) {
        std::printf("%-44s %12s %-40s %6.2fx %s\n", what.c_str(), measured.c_str(), limit.c_str(), ratio, goal);
    };
    auto timed = [&](const std::string &what, const char *name, const std::string &limitText,
                     const char *limitName, const char *goal) {
        const double limit = time(limitName);
        row(what, Human(time(name)), limitText + Human(limit), limit > 0 ? time(name) / limit : 0.0, goal);
    };
    std::printf("\n%-44s %12s %-40s %7s %s\n", "what", "measured", "limit beside it", "ratio", "goal");
    timed("load a set of " + std::to_string(g_cards) + " cards", "BM_LoadSet", "read the file's bytes: ",
          "BM_ReadFileBytes", "<= 1.5x");
    timed("  (the same load against a warm buffer)", "BM_LoadSet", "read into mapped memory: ",
          "BM_ReadFileBytesWarm", "(for information)");
    timed("save that set (safe save)", "BM_SaveSet", "write + sync the bytes: ", "BM_WriteFileBytes", "<= 1.5x");
    timed("render a preview (400 x 300 picture)", "BM_RenderPreview", "fill + copy + two lines: ",
          "BM_RenderBaseline", "<= 1.5x");
    timed("cli: dump --format csv --pictures, that set", "BM_CliDumpCsv", "dump --pictures (JSON): ",
          "BM_CliDumpJson", "<= 1.5x");
    timed("cli: build of that sheet", "BM_CliBuildCsv", "build of that JSON: ", "BM_CliBuildJson", "<= 1.5x");
    timed("  (dump --format csv without pictures)", "BM_CliDumpCsvValues", "dump without pictures: ",
          "BM_CliDumpJsonValues", "(for information)");
    timed("cli: sheet of that set, 10 x 7 cells", "BM_CliSheet", "render of the same cards: ", "BM_CliRender",
          "<= 1.5x");
    const double fileSize = double(g_setBytes.size());
    const double memoryLimit = 1.1 * fileSize + 1024.0 * g_cards;
    char measured[32], limit[64];
    std::snprintf(measured, sizeof measured, "%.1f MB", double(memory) / 1e6);
    std::snprintf(limit, sizeof limit, "1.1 x %.1f MB + 1 KB/card = %.1f MB", fileSize / 1e6, memoryLimit / 1e6);
    row("memory after loading the set", measured, limit, double(memory) / memoryLimit, "<= 1.00x of the limit");
    return 0;
}
