#pragma once

// The console output of a benchmark program, and the table of figures printed after it: each
// figure beside the limit measured in the same run, with their ratio and the goal.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace benchtable {

// What the program's command line asks for: the arguments for benchmark::Initialize (the
// program's name first), and whether "--short" was given, which shortens the time each
// benchmark runs.
struct CommandLine
{
    std::vector<char *> args;
    bool quick = false;
};

// `own`, when given, is asked first about each argument by its index and takes the program's
// own options, stepping the index past a value it reads.
inline CommandLine ReadCommandLine(int argc, char **argv, const std::function<bool(int &)> &own = {})
{
    static char minTime[] = "--benchmark_min_time=0.2";
    CommandLine line{{argv[0]}};
    for (int i = 1; i < argc; ++i) {
        if (own && own(i))
            continue;
        if (std::string(argv[i]) == "--short")
            line.quick = true;
        else
            line.args.push_back(argv[i]);
    }
    if (line.quick)
        line.args.push_back(minTime);
    return line;
}

// The bytes the heap holds in use, as malloc counts them.
inline size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

inline std::string Megabytes(double bytes, int decimals = 1)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.*f MB", decimals, bytes / 1e6);
    return text;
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
            if (run.run_type == Run::RT_Iteration) {
                const std::string &args = run.run_name.args;
                seconds[run.run_name.function_name + (args.empty() ? "" : "/" + args)] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            }
    }
    // Seconds per iteration of a benchmark by its full name ("BM_Name" or "BM_Name/arg"); 0
    // for one that did not run.
    double Time(const std::string &name) const
    {
        const auto found = seconds.find(name);
        return found == seconds.end() ? 0.0 : found->second;
    }
    std::map<std::string, double> seconds;
};

inline std::string Human(double seconds)
{
    char text[32];
    if (seconds >= 1e-3)
        std::snprintf(text, sizeof text, "%.1f ms", seconds * 1e3);
    else
        std::snprintf(text, sizeof text, "%.1f us", seconds * 1e6);
    return text;
}

inline void Header()
{
    std::printf("\n%-44s %12s %-40s %7s %s\n", "what", "measured", "limit beside it", "ratio", "goal");
}

inline void Row(const std::string &what, const std::string &measured, const std::string &limit, double ratio,
                const char *goal)
{
    std::printf("%-44s %12s %-40s %6.2fx %s\n", what.c_str(), measured.c_str(), limit.c_str(), ratio, goal);
}

// A timed figure beside a timed limit, both by benchmark name.
inline void Timed(const Collector &c, const std::string &what, const std::string &name, const std::string &limitText,
                  const std::string &limitName, const char *goal)
{
    const double measured = c.Time(name), limit = c.Time(limitName);
    Row(what, Human(measured), limitText + Human(limit), limit > 0 ? measured / limit : 0.0, goal);
}

} // namespace benchtable
