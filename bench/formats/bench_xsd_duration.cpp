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

template <typename Number, int (*parse)(const char *, Number *)>
void parse_all(benchmark::State &state)
{
    for (auto _ : state) {
        for (const char *text : texts) {
            Number seconds = 0;
            benchmark::DoNotOptimize(parse(text, &seconds));
            benchmark::DoNotOptimize(seconds);
        }
    }
}

BENCHMARK_TEMPLATE(parse_all, int, rixtest::literal_parse_duration)->Name("duration/literal");
BENCHMARK_TEMPLATE(parse_all, int, rixtest::compiled_once_parse_duration)->Name("duration/expression");
BENCHMARK_TEMPLATE(parse_all, int, rix_parse_xsd_duration)->Name("duration/library");
BENCHMARK_TEMPLATE(parse_all, double, rixtest::literal_parse_durationd)->Name("durationd/literal");
BENCHMARK_TEMPLATE(parse_all, double, rixtest::compiled_once_parse_durationd)->Name("durationd/expression");
BENCHMARK_TEMPLATE(parse_all, double, rix_parse_xsd_durationd)->Name("durationd/library");

} // namespace

int main(int argc, char **argv)
{
    // At least 20 times the throughput of the expression compiled once.
    constexpr double kLimit = 0.05;
    return rixbench::run(argc, argv,
                         {{"duration / expression compiled once", "duration/expression", "duration/library", kLimit},
                          {"durationd / expression compiled once", "durationd/expression", "durationd/library",
                           kLimit},
                          {"duration / literal", "duration/literal", "duration/library", 0},
                          {"durationd / literal", "durationd/literal", "durationd/library", 0}});
}
