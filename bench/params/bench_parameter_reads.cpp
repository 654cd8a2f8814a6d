// SPDX-License-Identifier: MIT
/* A parameter read through the library against the bare D-Bus call it makes,
 * on 1, 8, 32 and 128 threads at once, all against the simulated camera in
 * this process; and a read while nobody holds the shared system bus
 * connection. Round trips through the bus daemon and the simulator drift
 * with the load of the machine: the library and the bare call take turns
 * within one benchmark, all threads on the same side at a time, every
 * benchmark is repeated, the repetitions interleaved, and medians are
 * compared. The reads per second at each thread count are the growth
 * figures. */
#include <benchmark/benchmark.h>

#include <string>

#include "bare_calls.h"
#include "camera_setup.h"
#include "parameters.h"
#include "ratio.h"
#include "rixutil.h"

namespace {

constexpr const char *kParameter = "root.Brand.Brand";
constexpr int kThreadCounts[] = {1, 8, 32, 128};
// Gated where a daemon's request threads read parameters; 32 and 128 show
// where the bus stops scaling.
constexpr int kGatedThreads = 8;

rixsim::SimulatedCamera *camera;

bool bare_read()
{
    char *value = rixbench::bare_parameter(camera->system_bus(), kParameter);
    g_free(value);
    return value != nullptr;
}

bool rix_read()
{
    char *value = rix_util_get_parameter(kParameter);
    g_free(value);
    return value != nullptr;
}

// The same read with the program's reference to the shared connection
// dropped: GLib then connects anew for every read.
void rix_get_parameter_bus_not_held(benchmark::State &state)
{
    camera->release_system_bus();
    for (auto _ : state) {
        if (!rix_read()) {
            state.SkipWithError("a parameter read failed");
            break;
        }
    }
    rixbench::hold_system_bus(*camera);
}

BENCHMARK(rix_get_parameter_bus_not_held)->Apply(rixbench::repeated);

std::string threads_text(int threads)
{
    return std::to_string(threads) + (threads == 1 ? " thread" : " threads");
}

} // namespace

int main(int argc, char **argv)
{
    rixsim::SimulatedCamera simulated;
    rixbench::start_camera(simulated);
    camera = &simulated;
    rixsim::set_parameter(simulated.sim(), kParameter, "Zorv");

    // Throughput at least 0.9 of the bare call's: time at most 1/0.9 of it.
    const double limit = 1 / 0.9;
    std::vector<rixbench::Ratio> ratios;
    std::vector<rixbench::Figure> figures;
    // One thread in turns of one call each; more in turns of several calls
    // per thread, so that a turn is not the slowest of single calls.
    rixbench::register_pair("get_parameter", bare_read, rix_read);
    for (int threads : kThreadCounts) {
        const bool one = threads == 1;
        if (!one)
            rixbench::register_threaded_pair("get_parameters_in_threads", bare_read, rix_read, threads, 8);
        const std::string candidate = one ? rixbench::pair_candidate("get_parameter")
                                          : rixbench::threaded_pair_candidate("get_parameters_in_threads", threads);
        const std::string baseline = one ? rixbench::pair_baseline("get_parameter")
                                         : rixbench::threaded_pair_baseline("get_parameters_in_threads", threads);
        const std::string name = "parameter read / bare call, " + threads_text(threads);
        const double gate = threads <= kGatedThreads ? limit : 0;
        ratios.push_back(one ? rixbench::pair_ratio(name, "get_parameter", gate)
                             : rixbench::threaded_pair_ratio(name, "get_parameters_in_threads", threads, gate));
        figures.push_back({"parameter read, " + threads_text(threads) + ", per read of all threads", candidate, 1});
        figures.push_back({"bare call, " + threads_text(threads) + ", per read of all threads", baseline, 1});
    }
    ratios.push_back({"parameter read, bus not held / held", rixbench::pair_candidate("get_parameter"),
                      rixbench::median("rix_get_parameter_bus_not_held"), 0});
    // Each thread count apart: many threads keep the bus daemon busy, and
    // that would linger into the repetitions of fewer after them.
    std::vector<std::string> groups;
    for (int threads : kThreadCounts)
        groups.push_back(threads == 1 ? "^get_parameter/|rix_get_parameter_bus_not_held"
                                      : "get_parameters_in_threads/.*/threads:" + std::to_string(threads) + "$");
    return rixbench::run_interleaved_in_groups(argc, argv, groups, ratios, figures);
}
