// SPDX-License-Identifier: MIT
#include "ratio.h"

#include <pthread.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include <benchmark/benchmark.h>

#include "arguments.h"

namespace rixbench {

namespace {

// How long each repetition of a repeated benchmark runs, and how many there are.
struct Repetitions {
    // In seconds, as MinTime takes it.
    double min_time;
    int count;
};
// About 5 s a benchmark: 20 repetitions of 0.25 s.
constexpr Repetitions kRepeated = {0.25, 20};
// About 2 s a benchmark, cut into 100 pieces that can be interleaved more finely.
constexpr Repetitions kRepeatedBriefly = {0.02, 100};
// The turns of each repetition of a threaded pair, and the repetitions.
constexpr int kThreadedTurns = 10;
constexpr int kThreadedRepetitions = 10;

// Each option set here becomes part of the name Google Benchmark reports. median_of spells the
// same options out, so the two have to change together or the ratios find no measure.
void apply(benchmark::internal::Benchmark *benchmark, Repetitions repetitions)
{
    benchmark->MinTime(repetitions.min_time)->Repetitions(repetitions.count)->UseRealTime();
}

std::string median_of(const std::string &function, int threads, Repetitions repetitions)
{
    // Google Benchmark's own naming of the runs of such a registration.
    char options[64];
    // With kRepeated and 8 threads, "f" becomes
    // "f/min_time:0.250/repeats:20/real_time/threads:8_median". The three decimals and the order
    // matter, as the lookup compares whole names.
    std::snprintf(options, sizeof options, "/min_time:%0.3f/repeats:%d/real_time", repetitions.min_time,
                  repetitions.count);
    std::string name = function + options;
    if (threads != 0)
        name += "/threads:" + std::to_string(threads);
    return name + "_median";
}

// Keeps the times and counters by benchmark name while the console table is printed as usual.
// run_groups reads them back through measured once the benchmarks have run.
class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            // Single runs, and the medians of repeated ones ("<name>_median").
            bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            // Failed runs, runs without iterations and the other aggregates, such as the mean, are
            // left out, so that a measure resting on them is later reported as not measured.
            if (run.error_occurred || (run.run_type != Run::RT_Iteration && !median) || run.iterations == 0)
                continue;
            // The adjusted time is per iteration in the run's own unit. Dividing by the units in a
            // second makes benchmarks of different units comparable: 2500 ns becomes 0.0000025 s.
            seconds_per_iteration[run.benchmark_name()] =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            for (const auto &counter : run.counters)
                counters[run.benchmark_name()][counter.first] = counter.second.value;
        }
        // The base class gets all the runs, including those skipped above, so errors still show in
        // the table.
        ConsoleReporter::ReportRuns(runs);
    }

    // The value of @measure; false when it was not measured.
    bool measured(const std::string &measure, double &value) const
    {
        // The first '#' splits benchmark from counter, so a benchmark's own name must not hold
        // one. "p_median#ratio" looks up "ratio" among the counters of "p_median"; a name without
        // '#' looks up a time.
        const size_t hash = measure.find('#');
        if (hash == std::string::npos) {
            auto found = seconds_per_iteration.find(measure);
            if (found == seconds_per_iteration.end())
                return false;
            value = found->second;
            return true;
        }
        auto found = counters.find(measure.substr(0, hash));
        if (found == counters.end())
            return false;
        auto named = found->second.find(measure.substr(hash + 1));
        if (named == found->second.end())
            return false;
        value = named->second;
        return true;
    }

    // Both maps are keyed by the full reported name; a later run of the same name replaces the
    // earlier value.
    std::map<std::string, double> seconds_per_iteration;
    std::map<std::string, std::map<std::string, double>> counters;
};

// Runs the benchmarks of each of @groups (filters) in turn, or all those the
// command line names when there are none, then prints the ratios.
int run_groups(int argc, char **argv, const std::vector<std::string> &groups, const std::vector<Ratio> &ratios,
               const std::vector<Figure> &figures)
{
    // --version is looked for in every position, before Google Benchmark parses the flags. It is
    // repacked as a lone argument because plain_arguments accepts it in no other form.
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--version") == 0) {
            char *version_only[] = {argv[0], argv[i]};
            return plain_arguments(2, version_only, "");
        }
    }
    // Google Benchmark's own --help prints its options and exits 0.
    benchmark::Initialize(&argc, argv);
    // Initialize has taken out the flags it knows, so whatever is left besides the program name is
    // an error.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        std::fprintf(stderr, "usage: %s [--version] [--benchmark_OPTION=VALUE...] (--help: the options)\n", argv[0]);
        return 2;
    }
    Collector collector;
    // Without groups, the filter given on the command line decides what runs. With groups, one
    // collector spans them all, so a ratio may compare benchmarks of different groups.
    if (groups.empty())
        benchmark::RunSpecifiedBenchmarks(&collector);
    for (const std::string &group : groups)
        benchmark::RunSpecifiedBenchmarks(&collector, group);
    benchmark::Shutdown();

    int status = 0;
    for (const Ratio &ratio : ratios) {
        // A base of 1 stands in for an empty baseline, so a candidate that is already a ratio
        // passes through unchanged. Zero or negative values count as not measured, which prints a
        // line and leaves the status alone.
        double base = 1, cand = 0;
        if ((!ratio.baseline.empty() && !collector.measured(ratio.baseline, base)) ||
            !collector.measured(ratio.candidate, cand) || base <= 0 || cand <= 0) {
            std::printf("ratio %s: not measured\n", ratio.name.c_str());
            continue;
        }
        double value = cand / base;
        if (ratio.limit > 0) {
            // The limit itself is still within. 3 us over 2 us gives 1.500, which a limit of 1.4
            // reports as OVER. That sets the status to 1, but the remaining lines are still
            // printed.
            bool within = value <= ratio.limit;
            std::printf("ratio %s: %.3f (limit %.3f) %s\n", ratio.name.c_str(), value,
                        ratio.limit, within ? "ok" : "OVER");
            if (!within)
                status = 1;
        } else {
            std::printf("ratio %s: %.3f\n", ratio.name.c_str(), value);
        }
    }
    for (const Figure &figure : figures) {
        double seconds = 0;
        if (!collector.measured(figure.measure, seconds))
            std::printf("figure %s: not measured\n", figure.name.c_str());
        else
            std::printf("figure %s: %.3f us\n", figure.name.c_str(), seconds / figure.per * 1e6);
    }
    return status;
}

int interleaved_groups(int argc, char **argv, const std::vector<std::string> &groups,
                       const std::vector<Ratio> &ratios, const std::vector<Figure> &figures)
{
    // A copy, because the caller's array has no room for more flags. It and the two flag buffers
    // below have to live until run_groups returns, as the vector holds bare pointers to them.
    std::vector<char *> args(argv, argv + argc);
    // Before the caller's own flags, which may override them.
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    // Goes right after the program name, or at the front when argc is 0.
    args.insert(args.begin() + (argc > 0 ? 1 : 0), {interleave, aggregates});
    return run_groups(static_cast<int>(args.size()), args.data(), groups, ratios, figures);
}

} // namespace

std::string counter_of(const std::string &benchmark, const std::string &counter)
{
    // The separator has to stay the one that Collector::measured splits on.
    return benchmark + "#" + counter;
}

namespace {

constexpr char kBaselineCounter[] = "baseline";
constexpr char kCandidateCounter[] = "candidate";
// The candidate over the baseline within one repetition: its median is the
// steady figure of a pair, as both sides of a repetition saw the same load.
constexpr char kRatioCounter[] = "ratio";

// Takes total seconds per side and the calls each side made. 2 s and 3 s over 1000 calls give
// 0.002, 0.003 and a ratio of 1.5. A baseline of 0 gives a ratio of 0, which run_groups treats as
// not measured.
void set_pair_counters(benchmark::State &state, double baseline, double candidate, double calls)
{
    state.counters[kBaselineCounter] = baseline / calls;
    state.counters[kCandidateCounter] = candidate / calls;
    state.counters[kRatioCounter] = baseline > 0 ? candidate / baseline : 0;
}

void run_pair(benchmark::State &state, const Call &baseline, const Call &candidate, int calls_per_turn)
{
    using Clock = std::chrono::steady_clock;
    // Index 0 adds up the baseline's time and index 1 the candidate's, matching calls below
    // whichever side runs.
    Clock::duration spent[2] = {};
    const Call *calls[2] = {&baseline, &candidate};
    bool ok = true;
    for (auto _ : state) {
        const int first = static_cast<int>(state.iterations() % 2);
        for (int side : {first, 1 - first}) {
            const Clock::time_point start = Clock::now();
            for (int call = 0; call < calls_per_turn; call++)
                ok = (*calls[side])() && ok;
            spent[side] += Clock::now() - start;
        }
        if (!ok) {
            // The error makes the collector skip this run. SkipWithError does not leave the
            // function by itself, hence the return.
            state.SkipWithError("a call failed");
            return;
        }
    }
    // Each side made iterations times calls_per_turn calls: 1000 iterations of 10 make 10000.
    set_pair_counters(state, std::chrono::duration<double>(spent[0]).count(),
                      std::chrono::duration<double>(spent[1]).count(),
                      static_cast<double>(state.iterations()) * calls_per_turn);
}

// The barrier at which the @threads threads of a threaded pair start and
// end a turn.
pthread_barrier_t *turn_barrier(int threads)
{
    // The threads of a benchmark ask for their barrier at the same time, so the lock lets one of
    // them create it and the others find it.
    static std::mutex lock;
    // Barriers are kept for the whole process and reused by each benchmark with the same thread
    // count. A map does not move its elements, so a pointer handed out stays valid when another
    // count is added.
    static std::map<int, pthread_barrier_t> barriers;
    std::lock_guard<std::mutex> locked(lock);
    auto found = barriers.find(threads);
    if (found == barriers.end()) {
        found = barriers.emplace(threads, pthread_barrier_t{}).first;
        // Initialised in its final place, since an initialised barrier must not be copied.
        pthread_barrier_init(&found->second, nullptr, static_cast<unsigned>(threads));
    }
    return &found->second;
}

void run_threaded_pair(benchmark::State &state, const Call &baseline, const Call &candidate, int calls_per_turn)
{
    using Clock = std::chrono::steady_clock;
    const Call *calls[2] = {&baseline, &candidate};
    pthread_barrier_t *barrier = turn_barrier(state.threads());
    // Thread 0 alone keeps the time; the others just supply load.
    const bool measures = state.thread_index() == 0;
    Clock::duration spent[2] = {};
    bool ok = true;
    for (auto _ : state) {
        const int first = static_cast<int>(state.iterations() % 2);
        for (int side : {first, 1 - first}) {
            // Lines the threads up, so that they start a side together and the clock is not read
            // while some are still on the other side.
            pthread_barrier_wait(barrier);
            const Clock::time_point start = Clock::now();
            for (int call = 0; call < calls_per_turn; call++)
                ok = (*calls[side])() && ok;
            // Holds until the slowest thread is done, so thread 0's time covers the calls of all
            // threads.
            pthread_barrier_wait(barrier);
            if (measures)
                spent[side] += Clock::now() - start;
        }
    }
    // A failure is reported after the loop, not within it: a thread that left early would miss its
    // barrier waits and block the others for good.
    if (!ok)
        state.SkipWithError("a call failed");
    // Google Benchmark adds up the counters of the threads, so just one of them may set any.
    if (!measures || state.iterations() == 0)
        return;
    // Wall time is shared among the calls of all threads: 10 turns of 100 calls on 8 threads are
    // 8000 calls, so 0.8 s gives 100 us per call.
    set_pair_counters(state, std::chrono::duration<double>(spent[0]).count(),
                      std::chrono::duration<double>(spent[1]).count(),
                      static_cast<double>(state.iterations()) * calls_per_turn * state.threads());
}

} // namespace

void register_threaded_pair(const std::string &name, Call baseline, Call candidate, int threads, int calls_per_turn)
{
    // The turns of a repetition: an even count, so that each side goes
    // first as often.
    benchmark::RegisterBenchmark(name.c_str(), [baseline, candidate, calls_per_turn](benchmark::State &state) {
        // The calls were captured by value, so they outlive the registration. The threads share
        // these copies, so a Call must bear being run by several threads at once.
        run_threaded_pair(state, baseline, candidate, calls_per_turn);
    })->Iterations(kThreadedTurns)->Repetitions(kThreadedRepetitions)->UseRealTime()->Threads(threads);
}

namespace {

std::string threaded_pair_median(const std::string &name, int threads)
{
    // Mirrors the options of register_threaded_pair, giving for instance
    // "p/iterations:10/repeats:10/real_time/threads:8_median". An option added there has to be
    // added here too.
    return name + "/iterations:" + std::to_string(kThreadedTurns) + "/repeats:" +
           std::to_string(kThreadedRepetitions) + "/real_time/threads:" + std::to_string(threads) + "_median";
}

} // namespace

std::string threaded_pair_baseline(const std::string &name, int threads)
{
    return counter_of(threaded_pair_median(name, threads), kBaselineCounter);
}

std::string threaded_pair_candidate(const std::string &name, int threads)
{
    return counter_of(threaded_pair_median(name, threads), kCandidateCounter);
}

Ratio threaded_pair_ratio(const std::string &ratio_name, const std::string &name, int threads, double limit)
{
    // The empty baseline makes run_groups divide by 1, so the limit applies to the median ratio
    // itself.
    return {ratio_name, "", counter_of(threaded_pair_median(name, threads), kRatioCounter), limit};
}

void register_pair(const std::string &name, Call baseline, Call candidate, int calls_per_turn)
{
    benchmark::RegisterBenchmark(name.c_str(), [baseline, candidate, calls_per_turn](benchmark::State &state) {
        run_pair(state, baseline, candidate, calls_per_turn);
    })->Apply(repeated);
}

std::string pair_baseline(const std::string &name)
{
    // median is asked without threads, as register_pair sets none and the reported name then has
    // no thread suffix.
    return counter_of(median(name), kBaselineCounter);
}

std::string pair_candidate(const std::string &name)
{
    return counter_of(median(name), kCandidateCounter);
}

Ratio pair_ratio(const std::string &ratio_name, const std::string &name, double limit)
{
    return {ratio_name, "", counter_of(median(name), kRatioCounter), limit};
}

double process_cpu_seconds()
{
    // The clock's start says nothing by itself; a cost is the difference of two readings.
    struct timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

int run(int argc, char **argv, const std::vector<Ratio> &ratios, const std::vector<Figure> &figures)
{
    // The empty list of groups leaves the choice to the command line's filter.
    return run_groups(argc, argv, {}, ratios, figures);
}

int run_interleaved(int argc, char **argv, const std::vector<Ratio> &ratios, const std::vector<Figure> &figures)
{
    return interleaved_groups(argc, argv, {}, ratios, figures);
}

int run_interleaved_in_groups(int argc, char **argv, const std::vector<std::string> &groups,
                              const std::vector<Ratio> &ratios, const std::vector<Figure> &figures)
{
    // Each group is a separate run of Google Benchmark, which is what keeps the random order from
    // mixing repetitions of different groups.
    return interleaved_groups(argc, argv, groups, ratios, figures);
}

void repeated(benchmark::internal::Benchmark *benchmark)
{
    apply(benchmark, kRepeated);
}

std::string median(const std::string &function, int threads)
{
    // Uses the same constant as repeated, so a benchmark registered with repeated_briefly is not
    // found under this name.
    return median_of(function, threads, kRepeated);
}

void repeated_briefly(benchmark::internal::Benchmark *benchmark)
{
    apply(benchmark, kRepeatedBriefly);
}

std::string median_brief(const std::string &function, int threads)
{
    return median_of(function, threads, kRepeatedBriefly);
}

} // namespace rixbench
