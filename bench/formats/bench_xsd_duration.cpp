// SPDX-License-Identifier: MIT
/* The duration parser against the grammar applied with its regular
 * expression compiled once, and, as a figure, applied literally, which
 * compiles the expression on every call. */
#include <benchmark/benchmark.h>

#include "ratio.h"
#include "rixutil.h"
#include "xsd_duration_literal.h"

namespace {

// What clients send: short durations, a fraction, the bound, and refusals.
const char *const texts[] = {
    "PT30S", "P1DT2H", "-PT1M30S", "PT1.9S", "P24855DT3H14M7S", "P1M", "PT1,5S",
};

// All the texts once; false never (refusals are part of the work).
template <typename Number, int (*parse)(const char *, Number *)> bool parse_all()
{
    for (const char *text : texts) {
        Number seconds = 0;
        benchmark::DoNotOptimize(parse(text, &seconds));
        benchmark::DoNotOptimize(seconds);
    }
    return true;
}

// A parse of all texts takes under a microsecond: many in a turn.
constexpr int kCallsPerTurn = 64;

} // namespace

int main(int argc, char **argv)
{
    using rixbench::pair_ratio;
    using rixbench::register_pair;
    register_pair("duration/expression", parse_all<int, rixtest::compiled_once_parse_duration>,
                  parse_all<int, rix_parse_xsd_duration>, kCallsPerTurn);
    register_pair("durationd/expression", parse_all<double, rixtest::compiled_once_parse_durationd>,
                  parse_all<double, rix_parse_xsd_durationd>, kCallsPerTurn);
    register_pair("duration/literal", parse_all<int, rixtest::literal_parse_duration>,
                  parse_all<int, rix_parse_xsd_duration>, kCallsPerTurn);
    register_pair("durationd/literal", parse_all<double, rixtest::literal_parse_durationd>,
                  parse_all<double, rix_parse_xsd_durationd>, kCallsPerTurn);
    // At least 20 times the throughput of the expression compiled once.
    constexpr double kLimit = 0.05;
    return rixbench::run_interleaved(argc, argv,
                                     {pair_ratio("duration / expression compiled once", "duration/expression", kLimit),
                                      pair_ratio("durationd / expression compiled once", "durationd/expression",
                                                 kLimit),
                                      pair_ratio("duration / literal", "duration/literal", 0),
                                      pair_ratio("durationd / literal", "durationd/literal", 0)});
}
