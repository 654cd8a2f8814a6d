#include "ratio.h"

#include <cstdio>
#include <map>

#include <benchmark/benchmark.h>

namespace rixbench {

namespace {

class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            seconds_per_iteration[run.benchmark_name()] =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> seconds_per_iteration;
};

} // namespace

int run(int argc, char **argv, const std::vector<Ratio> &ratios)
{
    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    int status = 0;
    for (const Ratio &ratio : ratios) {
        auto base = collector.seconds_per_iteration.find(ratio.baseline);
        auto cand = collector.seconds_per_iteration.find(ratio.candidate);
        if (base == collector.seconds_per_iteration.end() ||
            cand == collector.seconds_per_iteration.end() || base->second <= 0) {
            std::printf("ratio %s: not measured\n", ratio.name.c_str());
            continue;
        }
        double value = cand->second / base->second;
        if (ratio.limit > 0) {
            bool within = value <= ratio.limit;
            std::printf("ratio %s: %.3f (limit %.3f) %s\n", ratio.name.c_str(), value,
                        ratio.limit, within ? "ok" : "OVER");
            if (!within)
                status = 1;
        } else {
            std::printf("ratio %s: %.3f\n", ratio.name.c_str(), value);
        }
    }
    return status;
}

} // namespace rixbench
