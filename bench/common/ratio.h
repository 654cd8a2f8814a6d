/* SPDX-License-Identifier: MIT */
/* Every figure of our benchmarks is a ratio against a baseline measured in
 * the same run. A program registers its benchmarks as usual and declares
 * which pairs to compare; rix_bench_main runs them all and prints, after
 * Google Benchmark's own table, one line per pair:
 *   ratio <name>: <candidate time / baseline time> (limit <limit>)
 * A limit of 0 prints the ratio as a figure to keep, with no limit. A
 * benchmark run with Repetitions(n) is also reported as "<name>_median", the
 * steadier figure to compare on a busy machine. */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace rixbench {

// A measure is the name of a benchmark, as Google Benchmark reports it, for
// its real time, or "<benchmark>#<counter>" for one of its user counters (in
// seconds).
struct Ratio {
    std::string name;
    std::string baseline;  // a measure; empty when the candidate is a ratio already
    std::string candidate; // a measure
    double limit;          // the most the candidate may cost, in baselines
};

// A figure to keep, printed after the ratios without a limit:
//   figure <name>: <measure / per> us
struct Figure {
    std::string name;
    std::string measure;
    double per;
};

// The measure of @counter of @benchmark.
std::string counter_of(const std::string &benchmark, const std::string &counter);

// A baseline and a candidate measured in turn within one benchmark, for
// calls whose times drift with the load of the machine faster than
// interleaved repetitions follow: each iteration makes one call of each,
// alternating which goes first, and the benchmark's counters are the time
// of each per call. A call returns false when it failed. Calls of about a
// microsecond are made @calls_per_turn at a time, so that reading the clock
// adds nothing to speak of. The benchmark is registered as @name with
// repeated applied; pair_ratio compares the two on the median of the
// repetitions' own ratios, each of a baseline and a candidate that saw the
// same load.
using Call = std::function<bool()>;
void register_pair(const std::string &name, Call baseline, Call candidate, int calls_per_turn = 1);
Ratio pair_ratio(const std::string &ratio_name, const std::string &name, double limit);
// The measures of the two sides of the pair @name, for figures.
std::string pair_baseline(const std::string &name);
std::string pair_candidate(const std::string &name);

// As register_pair with @threads threads at once, all on the same side at a
// time: each iteration is a turn of each side, which goes first
// alternating, every thread making @calls_per_turn calls between two
// barriers. The counters are the wall time of a turn per call of all
// threads together (the inverse of the calls per second). Compare it with
// threaded_pair_ratio.
void register_threaded_pair(const std::string &name, Call baseline, Call candidate, int threads,
                            int calls_per_turn = 1);
Ratio threaded_pair_ratio(const std::string &ratio_name, const std::string &name, int threads, double limit);
std::string threaded_pair_baseline(const std::string &name, int threads);
std::string threaded_pair_candidate(const std::string &name, int threads);

// The processor time of the whole process, all threads, in seconds.
double process_cpu_seconds();

int run(int argc, char **argv, const std::vector<Ratio> &ratios, const std::vector<Figure> &figures = {});

// As run, for benchmarks repeated to be compared on their medians (D-Bus
// round trips, whose times drift with the load of the machine): the
// repetitions of all benchmarks are run in random order, so that a drift
// touches baseline and candidate alike, and only aggregates are printed.
int run_interleaved(int argc, char **argv, const std::vector<Ratio> &ratios,
                    const std::vector<Figure> &figures = {});

// As run_interleaved, the benchmarks run in groups (Google Benchmark filters)
// one after the other, each interleaved within itself: for benchmarks whose
// load lingers into the repetitions that follow them (eight threads that
// keep a thread busy change how the scheduler then places it).
int run_interleaved_in_groups(int argc, char **argv, const std::vector<std::string> &groups,
                              const std::vector<Ratio> &ratios, const std::vector<Figure> &figures = {});

// The registration of a benchmark for run_interleaved:
// BENCHMARK(f)->Apply(rixbench::repeated), measured in real time.
void repeated(benchmark::internal::Benchmark *benchmark);
// The name of the median of @function registered with repeated (and with
// Threads(@threads) unless @threads is 0), for a Ratio.
std::string median(const std::string &function, int threads = 0);

// As repeated and median, for round trips of microseconds, whose times drift
// faster than a D-Bus call's: shorter and more repetitions, interleaved more
// finely.
void repeated_briefly(benchmark::internal::Benchmark *benchmark);
std::string median_brief(const std::string &function, int threads = 0);

} // namespace rixbench
