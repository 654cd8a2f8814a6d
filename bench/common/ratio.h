/* Every figure of our benchmarks is a ratio against a baseline measured in
 * the same run. A program registers its benchmarks as usual and declares
 * which pairs to compare; rix_bench_main runs them all and prints, after
 * Google Benchmark's own table, one line per pair:
 *   ratio <name>: <candidate time / baseline time> (limit <limit>)
 * A limit of 0 prints the ratio as a figure to keep, with no limit. */
#pragma once

#include <string>
#include <vector>

namespace rixbench {

struct Ratio {
    std::string name;
    std::string baseline;  // benchmark name, as Google Benchmark reports it
    std::string candidate;
    double limit;          // the most the candidate may cost, in baselines
};

int run(int argc, char **argv, const std::vector<Ratio> &ratios);

} // namespace rixbench
