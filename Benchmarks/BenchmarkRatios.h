#pragma once

// A main for benchmark programs that compare the engine with a baseline in the same run: each
// benchmark is repeated (5 times unless the command line says otherwise), and after Google
// Benchmark's own table every ratio of two medians is printed against its target, e.g.
//   ratio  ManagerDefaultLabel/threads:1 / SystemHeap/threads:1 = 2.31  (target <= 1.50: missed)

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace BenchmarkRatios {

struct Ratio {
    const char* numerator;   // run name as Google Benchmark prints it, without the aggregate suffix
    const char* denominator; // null: the numerator's median itself, times `scale` (a figure, not a ratio)
    double target;           // the value must stay at or below this; 0: no target (shown for information)
    const char* what;        // one line on what the value says
    double scale = 1.0;
};

// Keeps the medians and hands every report on to the console.
class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                medians[run.run_name.str()] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medians;
};

inline int Main(int argc, char** argv, const std::vector<Ratio>& ratios) {
    std::vector<char*> args(argv, argv + argc);
    bool repetitions = false;
    for (int i = 1; i < argc; ++i) {
        repetitions = repetitions || std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
    }
    static char fiveRepetitions[] = "--benchmark_repetitions=5";
    static char aggregatesOnly[] = "--benchmark_report_aggregates_only=true";
    if (!repetitions) {
        args.push_back(fiveRepetitions);
        args.push_back(aggregatesOnly);
    }
    int count = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nMedians of %s, as ratios:\n", repetitions ? "the repetitions asked for" : "5 repetitions");
    for (const Ratio& ratio : ratios) {
        auto top = reporter.medians.find(ratio.numerator);
        auto bottom = reporter.medians.find(ratio.denominator != nullptr ? ratio.denominator : "");
        if (top == reporter.medians.end()) {
            continue; // filtered out
        }
        if (ratio.denominator == nullptr) {
            double value = top->second * ratio.scale;
            char target[64] = "";
            if (ratio.target > 0) {
                std::snprintf(target, sizeof target, "  (target <= %.3f: %s)", ratio.target,
                              value <= ratio.target ? "met" : "missed");
            }
            std::printf("figure %s = %.4f%s\n       %s\n", ratio.numerator, value, target, ratio.what);
            continue;
        }
        if (bottom == reporter.medians.end() || bottom->second <= 0) {
            continue;
        }
        double value = top->second / bottom->second;
        char target[64] = "";
        if (ratio.target > 0) {
            std::snprintf(target, sizeof target, "  (target <= %.2f: %s)", ratio.target,
                          value <= ratio.target ? "met" : "missed");
        }
        std::printf("ratio  %s / %s = %.3f%s\n       %s\n", ratio.numerator, ratio.denominator, value, target,
                    ratio.what);
    }
    benchmark::Shutdown();
    return 0;
}

} // namespace BenchmarkRatios
