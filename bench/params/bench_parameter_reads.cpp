/* A parameter read through the library against the bare D-Bus call it makes,
 * on one thread and on eight, all against the simulated camera in this
 * process; and a read while nobody holds the shared system bus connection.
 * Round trips through the bus daemon and the simulator vary with the load of
 * the machine, so the one-thread pair is measured in turn within one
 * benchmark, every benchmark is repeated, the repetitions of all of them are
 * interleaved, and medians are compared. */
#include <benchmark/benchmark.h>

#include "camera_setup.h"
#include "parameters.h"
#include "ratio.h"
#include "rixutil.h"

namespace {

constexpr const char *kParameter = "root.Brand.Brand";

rixsim::SimulatedCamera *camera;

bool bare_read()
{
    GVariant *reply = g_dbus_connection_call_sync(camera->system_bus(), "com.zorv.PolicyKitKorvel",
                                                  "/com/zorv/PolicyKitKorvel", "com.zorv.PolicyKitKorvel",
                                                  "GetParameter", g_variant_new("(s)", kParameter), nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
    if (reply)
        g_variant_unref(reply);
    return reply != nullptr;
}

bool rix_read()
{
    char *value = rix_util_get_parameter(kParameter);
    g_free(value);
    return value != nullptr;
}

// For the eight threads, each its own benchmark.
template <bool (*Read)()> void reads(benchmark::State &state)
{
    for (auto _ : state) {
        if (!Read()) {
            state.SkipWithError("a parameter read failed");
            break;
        }
    }
}

// The same read with the program's reference to the shared connection
// dropped: GLib then connects anew for every read.
void rix_get_parameter_bus_not_held(benchmark::State &state)
{
    camera->release_system_bus();
    reads<rix_read>(state);
    rixbench::hold_system_bus(*camera);
}

BENCHMARK_TEMPLATE(reads, bare_read)->Name("bare_get_parameter")->Apply(rixbench::repeated)->Threads(8);
BENCHMARK_TEMPLATE(reads, rix_read)->Name("rix_get_parameter")->Apply(rixbench::repeated)->Threads(8);
BENCHMARK(rix_get_parameter_bus_not_held)->Apply(rixbench::repeated);

} // namespace

int main(int argc, char **argv)
{
    using rixbench::median;
    rixsim::SimulatedCamera simulated;
    rixbench::start_camera(simulated);
    camera = &simulated;
    rixsim::set_parameter(simulated.sim(), kParameter, "Zorv");

    // Throughput at least 0.9 of the bare call's: time at most 1/0.9 of it.
    const double limit = 1 / 0.9;
    rixbench::register_pair("get_parameter", bare_read, rix_read);
    return rixbench::run_interleaved(argc, argv,
                         {
                             rixbench::pair_ratio("parameter read / bare call", "get_parameter", limit),
                             {"parameter read / bare call, 8 threads", median("bare_get_parameter", 8),
                              median("rix_get_parameter", 8), limit},
                             {"parameter read, bus not held / held", rixbench::pair_candidate("get_parameter"),
                              median("rix_get_parameter_bus_not_held"), 0},
                         });
}
