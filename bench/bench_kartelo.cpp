// Load, save, render and memory of card sets, each beside its natural limit:
//   loading a set      vs reading the same file's bytes into fresh memory, in turn a few
//                      times, each keeping its fastest run (and each alone)
//   saving a set       vs writing the same bytes to a new file and syncing it
//   rendering a preview vs one fill, one copy of a ready 120 x 170 image and the two lines
//   memory of a set    vs the file's size (goal: 1.1 x size + 1 KB per card)
//   kartelo-cli render of 30,000 cards (10,000 with --short), peak memory
//                      vs check of the same set (loading alone) plus what rendering a set of
//                      300 cards takes beyond checking it: flat in the number of cards rendered
//   kartelo-cli on the first set, run as a program: the sheet (CSV) forms of dump and build
//   vs their JSON forms, and sheet vs render of the same cards, each pair run in turn and
//   each keeping its fastest run
//   kartelo-cli build of a sheet and of a JSON file of 300,000 cards, peak memory
//                      vs check of the set it writes (the program's start and the set held)
//   kartelo-cli diff of two sets with 20 MB kind names, peak memory
//                      vs check of each (loading alone)
//   kartelo-cli diff of two 16,000 x 16,000 run-length pictures
//                      vs check of one of the two sets plus filling and comparing their rows once
// Run: bench_kartelo [--cards N] [--render-cards N] [--set-only] [--short] [benchmark flags]
// --set-only: the set's own figures (load, save, render a preview, memory), without kartelo-cli.
#include "cardmanager.h"
#include "previewfont.h"
#include "stream.h"

#include "benchset.h"
#include "benchtable.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace Qt::Literals::StringLiterals;

using namespace kartelo;

namespace {

int g_cards = 3000;
int g_renderCards = 0; // --render-cards, else 30,000 (10,000 with --short)
QString g_setPath;
QString g_outPath;
QByteArray g_setBytes;
QString g_work; // a folder for what kartelo-cli writes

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

// Loading the set and reading its bytes into fresh memory, in turn a few times, each keeping
// its fastest run: what else the machine does weighs on neither alone. The heap gives its free
// pages back to the system before each, so that both write into fresh memory.
int g_loadRuns = 5;
double g_loadInTurn = 0, g_readInTurn = 0;

void BM_LoadAndReadInTurn(benchmark::State &state)
{
    auto seconds = [](const std::function<void()> &work) {
        malloc_trim(0);
        QElapsedTimer timer;
        timer.start();
        work();
        return double(timer.nsecsElapsed()) / 1e9;
    };
    for (auto _ : state) {
        double load = 1e30, read = 1e30;
        for (int run = 0; run < g_loadRuns; ++run) {
            load = std::min(load, seconds([] {
                                TCardManager m;
                                m.LoadFromFile(g_setPath);
                                benchmark::DoNotOptimize(m.Count());
                            }));
            read = std::min(read, seconds([] {
                                QFile f(g_setPath);
                                f.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
                                QByteArray bytes(f.size(), Qt::Uninitialized);
                                benchmark::DoNotOptimize(f.read(bytes.data(), bytes.size()));
                            }));
        }
        g_loadInTurn = load;
        g_readInTurn = read;
        state.SetIterationTime(load + read);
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
        const TBitmap bitmap = TBitmap::FromImage(picture);
        card->Bitmap.Assign(&bitmap);
        card->SetAddRes(123);
        this->card = card;
        ready = picture.copy(0, 0, kCardWidth, kCardHeight);
        canvas = QImage(kCardWidth, kCardHeight, QImage::Format_RGB32);
        font = TPreviewFont::Instance().Font(); // the same face, size and hinting as the preview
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
        p.drawText(10, 120 + metrics.ascent(), u"R:123 M:  0 I:  0"_s);
        p.drawText(10, 132 + metrics.ascent(), u"G:  0 D:  0 C:  0"_s);
        benchmark::DoNotOptimize(f.canvas.constBits());
    }
}

// Runs kartelo-cli in the work folder with its standard output into a file there; the
// seconds it took.
double RunCli(const QStringList &args, const QString &output = u"stdout.txt"_s)
{
    QProcess process;
    process.setWorkingDirectory(g_work);
    process.setStandardOutputFile(QDir(g_work).filePath(output));
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(QString::fromUtf8(KARTELO_CLI), args);
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        std::fprintf(stderr, "kartelo-cli %s failed\n", qPrintable(args.join(u' ')));
    return double(timer.nsecsElapsed()) / 1e9;
}

// Whole programs, each measured beside the one it is compared with: the two run in turn a
// few times and each keeps its fastest run, so that what else the machine does (other
// programs' disk writes above all) weighs on neither alone.
int g_cliRuns = 3;
std::map<std::string, double> g_cliSeconds;

void Pair(benchmark::State &state, const char *nameA, const std::function<double()> &a, const char *nameB,
          const std::function<double()> &b)
{
    for (auto _ : state) {
        double bestA = 1e30, bestB = 1e30;
        for (int run = 0; run < g_cliRuns; ++run) {
            bestA = std::min(bestA, a());
            bestB = std::min(bestB, b());
        }
        g_cliSeconds[nameA] = bestA;
        g_cliSeconds[nameB] = bestB;
        state.SetIterationTime(bestA + bestB);
    }
}

QStringList DumpArgs(bool csv, bool pictures)
{
    QStringList args{u"dump"_s, g_setPath};
    if (csv)
        args << u"--format"_s << u"csv"_s;
    if (pictures)
        args << u"--pictures"_s << u"pics"_s;
    return args;
}

std::function<double()> Dump(bool csv, bool pictures)
{
    return [=] { return RunCli(DumpArgs(csv, pictures), csv ? u"set.csv"_s : u"set.json"_s); };
}

std::function<double()> Build(const QString &input)
{
    return [input] { return RunCli({u"build"_s, input, u"built.kar"_s}); };
}

void BM_CliDump(benchmark::State &state) { Pair(state, "dump json", Dump(false, true), "dump csv", Dump(true, true)); }

void BM_CliDumpValues(benchmark::State &state)
{
    Pair(state, "dump json values", Dump(false, false), "dump csv values", Dump(true, false));
}

void BM_CliBuild(benchmark::State &state)
{
    // Untimed: the dumps with pictures they build from.
    Dump(false, true)();
    Dump(true, true)();
    Pair(state, "build json", Build(u"set.json"_s), "build csv", Build(u"set.csv"_s));
}

void BM_CliRenderAndSheet(benchmark::State &state)
{
    Pair(
        state, "render",
        [] {
            return RunCli({u"render"_s, g_setPath, u"previews"_s});
        },
        "sheet",
        [] {
            return RunCli({u"sheet"_s, g_setPath, u"sheets"_s});
        });
}

BENCHMARK(BM_LoadSet)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadFileBytes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadFileBytesWarm)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadAndReadInTurn)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_SaveSet)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteFileBytes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderPreview)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderBaseline)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_CliDump)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_CliDumpValues)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_CliBuild)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_CliRenderAndSheet)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// A 120 x 170 picture of 4 bits per pixel in run-length form (about 800 bytes): every row
// one run of two colours that depend on the seed, so that each card has a picture of its own.
TBitmap RunLengthPicture(int seed)
{
    const auto le32 = [](uint32_t v) {
        const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
        return QByteArray(b, 4);
    };
    const auto le16 = [](uint16_t v) {
        const char b[2] = {char(v), char(v >> 8)};
        return QByteArray(b, 2);
    };
    QByteArray palette, rows;
    for (int i = 0; i < 16; ++i)
        palette += le32(uint32_t((i * 16) << 16 | (seed % 256) << 8 | 128));
    const char pair = char(((seed % 16) << 4) | ((seed / 16) % 16));
    const char row[4] = {char(kCardWidth), pair, 0, 0}; // a run of 120 pixels, end of line
    for (int y = 0; y < kCardHeight; ++y)
        rows += QByteArray(row, 4);
    rows += QByteArray("\x00\x01", 2); // end of picture
    const uint32_t offset = 14 + 40 + uint32_t(palette.size());
    const QByteArray file = "BM" + le32(offset + uint32_t(rows.size())) + le32(0) + le32(offset) + le32(40)
        + le32(kCardWidth) + le32(kCardHeight) + le16(1) + le16(4) + le32(2) + le32(uint32_t(rows.size())) + le32(0)
        + le32(0) + le32(16) + le32(0) + palette + rows;
    return TBitmap::FromFileBytes(file);
}

// A set of one kind per 100 cards, each card with its own run-length picture, saved at the path.
void SaveRenderSet(const QString &path, int cards)
{
    TCardManager m;
    TCardHolder *kind = nullptr;
    for (int i = 0; i < cards; ++i) {
        if (i % 100 == 0)
            kind = new TCardHolder(&m);
        auto *card = new TCard(kind);
        const TBitmap picture = RunLengthPicture(i);
        card->Bitmap.Assign(&picture);
        card->SetAddRes(i % 1000);
    }
    m.SaveToFile(path);
}

// Runs kartelo-cli as processes of their own, started by a small process forked before the
// benchmark grows: a process's peak resident memory counts what it held when it was forked,
// so a child of the benchmark itself would report the benchmark's memory.
class CliRunner
{
public:
    struct Run
    {
        double peak = 0; // bytes; 0 when the run failed
        double seconds = 0;
    };

    CliRunner()
    {
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0)
            return;
        if (fork() == 0) {
            close(toChild[1]);
            close(fromChild[0]);
            Serve(fdopen(toChild[0], "r"), fdopen(fromChild[1], "w"));
            _exit(0);
        }
        close(toChild[0]);
        close(fromChild[1]);
        requests_ = fdopen(toChild[1], "w");
        replies_ = fdopen(fromChild[0], "r");
    }
    ~CliRunner()
    {
        if (requests_)
            std::fclose(requests_); // the runner ends when its requests do
        if (replies_)
            std::fclose(replies_);
        wait(nullptr);
    }

    // Runs kartelo-cli with the arguments (none may hold a tab or a line break), its output
    // thrown away.
    Run Cli(const QStringList &args)
    {
        Run run;
        if (!requests_ || !replies_)
            return run;
        std::fprintf(requests_, "%s\n", QFile::encodeName(args.join(u'\t')).constData());
        std::fflush(requests_);
        long peakKb = 0;
        if (std::fscanf(replies_, "%ld %lf", &peakKb, &run.seconds) == 2)
            run.peak = double(peakKb) * 1024.0;
        return run;
    }

private:
    static void Serve(FILE *requests, FILE *replies)
    {
        char line[4096];
        while (std::fgets(line, sizeof line, requests)) {
            line[std::strcspn(line, "\n")] = '\0';
            std::vector<char *> argv{const_cast<char *>(KARTELO_CLI)};
            for (char *arg = std::strtok(line, "\t"); arg; arg = std::strtok(nullptr, "\t"))
                argv.push_back(arg);
            argv.push_back(nullptr);
            const auto start = std::chrono::steady_clock::now();
            const pid_t child = fork();
            if (child == 0) {
                const int null = open("/dev/null", O_WRONLY);
                dup2(null, STDOUT_FILENO);
                execv(argv[0], argv.data());
                _exit(127);
            }
            int status = 0;
            rusage usage{};
            wait4(child, &status, 0, &usage);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            // diff ends with 3 when it found differences
            const bool ok = WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 3);
            std::fprintf(replies, "%ld %f\n", ok ? long(usage.ru_maxrss) : 0L, seconds);
            std::fflush(replies);
        }
    }

    FILE *requests_ = nullptr;
    FILE *replies_ = nullptr;
};

// A set of one kind whose name is `length` zero bytes, with an 'x' at `mark` when given;
// written sparse, so that it costs no disk.
void SaveLongNameSet(const QString &path, qint64 length, qint64 mark = -1)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    const auto n = uint32_t(length);
    const char head[] = {1, 1, char(n), char(n >> 8), char(n >> 16), char(n >> 24)};
    file.write(head, sizeof head);
    if (mark >= 0) {
        file.seek(qint64(sizeof head) + mark);
        file.write("x", 1);
    }
    file.seek(qint64(sizeof head) + length);
    file.write(QByteArray(2, '\0'));
}

// A set whose back is a white run-length (8 bits) picture of side x side pixels with one red
// run of 50 pixels in the row `row` from the bottom; delta escapes skip the rows below it, so
// that the file is a few hundred bytes.
void SaveRunLengthSet(const QString &path, int side, int row)
{
    QByteArray data;
    for (int at = 0; at < row; at += 255)
        data += QByteArray::fromRawData("\0\2\0", 3) + char(std::min(255, row - at));
    data += QByteArray::fromRawData("\0\2\x0a\0\x32\1\0\1", 8);
    const auto u32 = [](uint32_t v) {
        const char bytes[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
        return QByteArray(bytes, 4);
    };
    const QByteArray palette = u32(0xFFFFFF) + u32(0xFF0000);
    const uint32_t offset = 14 + 40 + uint32_t(palette.size());
    const QByteArray picture = "BM" + u32(offset + uint32_t(data.size())) + u32(0) + u32(offset) + u32(40)
        + u32(uint32_t(side)) + u32(uint32_t(side)) + QByteArray::fromRawData("\1\0\x08\0", 4) + u32(1)
        + u32(uint32_t(data.size())) + u32(0) + u32(0) + u32(2) + u32(0) + palette + data;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write('\2' + picture + '\0');
}

// A sheet and a JSON file of `cards` cards without pictures, in seven kinds, each card with a
// message of 100 characters, for build's memory.
void SaveValueSheets(const QString &csvPath, const QString &jsonPath, int cards)
{
    const QByteArray message(100, 'm');
    QByteArray sheet = "Kind,Name,AddRes,Serious,Sage,Msg\r\n", json = "{\"Holders\": [";
    for (int k = 0; k < 7; ++k) {
        json += QByteArray(k ? "," : "") + "{\"Name\": \"kind " + QByteArray::number(k) + "\", \"Cards\": [";
        for (int i = k; i < cards; i += 7) {
            const QByteArray n = QByteArray::number(i);
            sheet += "kind " + QByteArray::number(k) + ",card " + n + ',' + n + ",2,1," + message + "\r\n";
            json += QByteArray(i > k ? "," : "") + "{\"Name\": \"card " + n + "\", \"AddRes\": " + n
                + ", \"Serious\": 2, \"Sage\": 1, \"Msg\": \"" + message + "\"}";
        }
        json += "]}";
    }
    json += "]}";
    for (const auto &[path, bytes] : {std::pair{csvPath, sheet}, std::pair{jsonPath, json}}) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
}

// The least a comparison of two pictures of side x side pixels does a row at a time: fill
// each row of both, compare them. Seconds.
double FillAndCompareRows(int side)
{
    std::vector<QRgb> a(static_cast<size_t>(side)), b(static_cast<size_t>(side));
    QElapsedTimer timer;
    timer.start();
    qint64 same = 0;
    for (int y = 0; y < side; ++y) {
        std::fill(a.begin(), a.end(), QRgb(0xFFFFFFFF) - QRgb(y == 5));
        std::fill(b.begin(), b.end(), QRgb(0xFFFFFFFF));
        same += std::equal(a.begin(), a.end(), b.begin());
    }
    benchmark::DoNotOptimize(same);
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    CliRunner runner; // first, while this process is small
    bool setOnly = false;
    auto [args, quick] = benchtable::ReadCommandLine(argc, argv, [argc, argv, &setOnly](int &i) {
        const std::string arg = argv[i];
        if (arg == "--set-only")
            return setOnly = true;
        int *value = arg == "--cards" ? &g_cards : arg == "--render-cards" ? &g_renderCards : nullptr;
        if (!value || i + 1 >= argc)
            return false;
        *value = std::atoi(argv[++i]);
        return true;
    });
    static char noCli[] = "--benchmark_filter=-BM_Cli";
    if (setOnly) // first, so that a filter given on the command line wins
        args.insert(args.begin() + 1, noCli);
    if (g_renderCards <= 0)
        g_renderCards = quick ? 10000 : 30000;
    int count = int(args.size());
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(count, args.data());

    QTemporaryDir dir;
    g_setPath = dir.filePath(u"bench.kar"_s);
    g_outPath = dir.filePath(u"out.kar"_s);
    // What kartelo-cli writes goes to memory when there is room: the pairs compare the work of
    // the two forms, not how the disk bears other programs' writes meanwhile.
    const QString shmFolder = u"/dev/shm"_s;
    const bool cliInMemory = QStorageInfo(shmFolder).bytesAvailable() > qint64(g_cards) * 400 * 1024;
    QTemporaryDir cliDir(cliInMemory ? shmFolder + u"/kartelo-cli-bench-XXXXXX"_s : QString());
    g_work = cliDir.path();
    {
        TCardManager m;
        benchset::FillSet(m, g_cards, QSize(kCardWidth, kCardHeight));
        m.SaveToFile(g_setPath);
        QFile f(g_setPath);
        f.open(QIODevice::ReadOnly);
        g_setBytes = f.readAll();
    }

    // Memory held by a loaded set, measured before any benchmark warms the heap up.
    malloc_trim(0);
    const size_t before = benchtable::HeapInUse();
    size_t memory = 0;
    {
        TCardManager m;
        m.LoadFromFile(g_setPath);
        memory = benchtable::HeapInUse() - before;
    }

    CliRunner::Run checkBig, renderBig, checkSmall, renderSmall, checkLongA, checkLongB, diffLong;
    CliRunner::Run buildCsv, buildJson, checkValues, buildDumpedCsv, buildDumpedXlsx;
    double diffRle = 1e30, rowsBaseline = 1e30, valuesSetSize = 0;
    bool inMemory = false;
    constexpr int kSmallRender = 300;
    const int buildCards = quick ? 50000 : 300000;
    if (!setOnly) {
        // kartelo-cli render of a large set, peak memory of the process, against check of the
        // same set and the extra that render takes over check on a small set. The previews go to
        // memory when there is room, since the disk is not what is measured here.
        const QString bigSet = dir.filePath(u"render-big.kar"_s);
        const QString smallSet = dir.filePath(u"render-small.kar"_s);
        SaveRenderSet(bigSet, g_renderCards);
        SaveRenderSet(smallSet, kSmallRender);
        const QString shm = u"/dev/shm"_s;
        inMemory = QStorageInfo(shm).bytesAvailable() > qint64(g_renderCards) * 8192 + 64 * 1024 * 1024;
        QTemporaryDir previews(inMemory ? shm + u"/kartelo-bench-XXXXXX"_s : QString());
        checkBig = runner.Cli({u"check"_s, bigSet});
        renderBig = runner.Cli({u"render"_s, bigSet, previews.filePath(u"big"_s)});
        checkSmall = runner.Cli({u"check"_s, smallSet});
        renderSmall = runner.Cli({u"render"_s, smallSet, previews.filePath(u"small"_s)});
        previews.remove();

        // kartelo-cli diff of two sets whose kind names are 20 MB of zeros apart from one byte,
        // peak memory against check of both (loading alone); and diff of two 16,000 x 16,000
        // run-length pictures of a few hundred bytes, against check of one of them (the program's
        // start and load) and filling and comparing their rows.
        const qint64 longName = qint64(20) << 20;
        const QString longA = dir.filePath(u"long-a.kar"_s), longB = dir.filePath(u"long-b.kar"_s);
        SaveLongNameSet(longA, longName);
        SaveLongNameSet(longB, longName, longName / 2);
        checkLongA = runner.Cli({u"check"_s, longA});
        checkLongB = runner.Cli({u"check"_s, longB});
        diffLong = runner.Cli({u"diff"_s, longA, longB});
        constexpr int kSide = 16000;
        const QString rleA = dir.filePath(u"rle-a.kar"_s), rleB = dir.filePath(u"rle-b.kar"_s);
        SaveRunLengthSet(rleA, kSide, 5);
        SaveRunLengthSet(rleB, kSide, 6000);
        for (int run = 0; run < (quick ? 1 : 3); ++run) {
            diffRle = std::min(diffRle, runner.Cli({u"diff"_s, rleA, rleB}).seconds);
            // The program's start and load of one such set, then the rows' fill and comparison.
            rowsBaseline = std::min(rowsBaseline, runner.Cli({u"check"_s, rleA}).seconds + FillAndCompareRows(kSide));
        }

        // kartelo-cli build of a sheet and of a JSON file of many cards without pictures, peak
        // memory against check of the set it writes (the program's start and the set held).
        const QString valuesCsv = dir.filePath(u"values.csv"_s), valuesJson = dir.filePath(u"values.json"_s);
        const QString builtValues = dir.filePath(u"values.kar"_s);
        SaveValueSheets(valuesCsv, valuesJson, buildCards);
        buildCsv = runner.Cli({u"build"_s, valuesCsv, builtValues});
        buildJson = runner.Cli({u"build"_s, valuesJson, builtValues});
        checkValues = runner.Cli({u"check"_s, builtValues});
        valuesSetSize = double(QFileInfo(builtValues).size());
        // The same set dumped as a sheet and as a workbook, each built again: the workbook's
        // peak memory against the sheet's.
        const QString dumpedCsv = dir.filePath(u"dumped.csv"_s), dumpedXlsx = dir.filePath(u"dumped.xlsx"_s);
        runner.Cli({u"dump"_s, builtValues, u"--format"_s, u"csv"_s, u"--output"_s, dumpedCsv});
        runner.Cli({u"dump"_s, builtValues, u"--format"_s, u"xlsx"_s, u"--output"_s, dumpedXlsx});
        buildDumpedCsv = runner.Cli({u"build"_s, dumpedCsv, dir.filePath(u"from-csv.kar"_s)});
        buildDumpedXlsx = runner.Cli({u"build"_s, dumpedXlsx, dir.filePath(u"from-xlsx.kar"_s)});
    }
    g_cliRuns = quick ? 2 : 4;
    g_loadRuns = quick ? 2 : 5;
    benchmark::Initialize(&count, args.data());
    benchtable::Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    using benchtable::Human;
    const auto row = benchtable::Row;
    // The command-line pairs time themselves (g_cliSeconds); everything else comes from the runs.
    auto time = [&](const char *name) {
        const double seconds = collector.Time(name);
        return seconds > 0 ? seconds : g_cliSeconds.count(name) ? g_cliSeconds.at(name) : 0.0;
    };
    auto timed = [&](const std::string &what, const char *name, const std::string &limitText, const char *limitName,
                     const char *goal) {
        const double limit = time(limitName);
        row(what, Human(time(name)), limitText + Human(limit), limit > 0 ? time(name) / limit : 0.0, goal);
    };
    benchtable::Header();
    if (g_readInTurn > 0)
        row("load a set of " + std::to_string(g_cards) + " cards (" + benchtable::Megabytes(double(g_setBytes.size()))
                + ")",
            Human(g_loadInTurn), "read its bytes, in turn: " + Human(g_readInTurn), g_loadInTurn / g_readInTurn,
            "<= 1.2x");
    timed("  (each alone)", "BM_LoadSet", "read the file's bytes: ", "BM_ReadFileBytes", "(for information)");
    timed("  (the same load against a warm buffer)", "BM_LoadSet", "read into mapped memory: ", "BM_ReadFileBytesWarm",
          "(for information)");
    timed("save that set (safe save)", "BM_SaveSet", "write + sync the bytes: ", "BM_WriteFileBytes", "<= 1.5x");
    timed("render a preview (400 x 300 picture)", "BM_RenderPreview", "fill + copy + two lines: ", "BM_RenderBaseline",
          "<= 1.5x");
    timed("cli: dump --format csv --pictures, that set", "dump csv", "dump --pictures (JSON): ", "dump json",
          "<= 1.5x");
    timed("cli: build of that sheet", "build csv", "build of that JSON: ", "build json", "<= 1.5x");
    timed("  (dump --format csv without pictures)", "dump csv values", "dump without pictures: ", "dump json values",
          "(for information)");
    timed("cli: sheet of that set, 10 x 7 cells", "sheet", "render of the same cards: ", "render", "<= 1.5x");
    const double fileSize = double(g_setBytes.size());
    const double memoryLimit = 1.1 * fileSize + 1024.0 * g_cards;
    char measured[32], limit[64];
    std::snprintf(measured, sizeof measured, "%.1f MB", double(memory) / 1e6);
    std::snprintf(limit, sizeof limit, "1.1 x %.1f MB + 1 KB/card = %.1f MB", fileSize / 1e6, memoryLimit / 1e6);
    row("memory after loading the set", measured, limit, double(memory) / memoryLimit, "<= 1.00x of the limit");

    if (setOnly)
        return 0;
    const double renderLimit = checkBig.peak + (renderSmall.peak - checkSmall.peak);
    const std::string renderWhat = "render " + std::to_string(g_renderCards) + " cards: peak memory";
    const std::string renderLimitText = "check " + benchtable::Megabytes(checkBig.peak) + " + (render - check) of "
        + std::to_string(kSmallRender) + " = " + benchtable::Megabytes(renderLimit);
    if (renderBig.peak > 0 && checkBig.peak > 0 && renderSmall.peak > 0 && checkSmall.peak > 0)
        row(renderWhat, benchtable::Megabytes(renderBig.peak), renderLimitText, renderBig.peak / renderLimit,
            "<= 1.10x");
    else
        std::printf("%-44s %12s\n", renderWhat.c_str(), "failed");
    const double checksLong = checkLongA.peak + checkLongB.peak;
    if (diffLong.peak > 0 && checksLong > 0)
        row("diff of two sets with 20 MB names: peak memory", benchtable::Megabytes(diffLong.peak),
            "check of each: " + benchtable::Megabytes(checksLong), diffLong.peak / checksLong, "<= 1.10x");
    else
        std::printf("%-44s %12s\n", "diff of two sets with 20 MB names", "failed");
    for (const auto &[what, build] : {std::pair{"sheet", buildCsv}, std::pair{"JSON", buildJson}}) {
        const std::string name = std::string("build of a ") + what + " of " + std::to_string(buildCards) + " cards";
        if (build.peak > 0 && checkValues.peak > 0)
            row(name + ": peak memory", benchtable::Megabytes(build.peak),
                "check of the set (" + benchtable::Megabytes(valuesSetSize)
                    + "): " + benchtable::Megabytes(checkValues.peak),
                build.peak / checkValues.peak, "<= 1.25x");
        else
            std::printf("%-44s %12s\n", name.c_str(), "failed");
    }
    const std::string workbookName = "build of that set's workbook: peak memory";
    if (buildDumpedXlsx.peak > 0 && buildDumpedCsv.peak > 0)
        row(workbookName, benchtable::Megabytes(buildDumpedXlsx.peak),
            "build of its sheet: " + benchtable::Megabytes(buildDumpedCsv.peak),
            buildDumpedXlsx.peak / buildDumpedCsv.peak, "<= 1.25x");
    else
        std::printf("%-44s %12s\n", workbookName.c_str(), "failed");
    row("diff of two 16000 x 16000 run-length pictures", Human(diffRle),
        "check of one + fill, compare rows: " + Human(rowsBaseline), diffRle / rowsBaseline, "<= 4x");
    std::printf("%-44s %12s %s\n", ("  (render " + std::to_string(g_renderCards) + " cards took)").c_str(),
                Human(renderBig.seconds).c_str(), inMemory ? "previews written to memory" : "previews written to disk");
    return 0;
}
