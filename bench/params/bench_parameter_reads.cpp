/* A parameter read through the library against the bare D-Bus call it makes,
 * on one thread and on eight, all against the simulated camera in this
 * process; and a read while nobody holds the shared system bus connection.
 * Round trips through the bus daemon and the simulator vary with the load of
 * the machine, so every benchmark is repeated, the repetitions of all of them
 * are interleaved, and medians are compared. */
#include <benchmark/benchmark.h>

#include "ratio.h"
#include "rixutil.h"
#include "camera_setup.h"

namespace {

constexpr const char *kParameter = "root.Brand.Brand";

rixsim::SimulatedCamera *camera;

void bare_get_parameter(benchmark::State &state)
{
    GDBusConnection *bus = camera->system_bus();
    for (auto _ : state) {
        GVariant *reply = g_dbus_connection_call_sync(bus, "com.zorv.PolicyKitKorvel", "/com/zorv/PolicyKitKorvel",
                                                      "com.zorv.PolicyKitKorvel", "GetParameter",
                                                      g_variant_new("(s)", kParameter), nullptr,
                                                      G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
        if (!reply) {
            state.SkipWithError("GetParameter failed");
            break;
        }
        g_variant_unref(reply);
    }
}

void rix_get_parameter(benchmark::State &state)
{
    for (auto _ : state) {
        char *value = rix_util_get_parameter(kParameter);
        if (!value) {
            state.SkipWithError("rix_util_get_parameter failed");
            break;
        }
        g_free(value);
    }
}

// The same read with the program's reference to the shared connection
// dropped: GLib then connects anew for every read.
void rix_get_parameter_bus_not_held(benchmark::State &state)
{
    camera->release_system_bus();
    rix_get_parameter(state);
    rixbench::hold_system_bus(*camera);
}

BENCHMARK(bare_get_parameter)->Apply(rixbench::repeated);
BENCHMARK(rix_get_parameter)->Apply(rixbench::repeated);
BENCHMARK(bare_get_parameter)->Apply(rixbench::repeated)->Threads(8);
BENCHMARK(rix_get_parameter)->Apply(rixbench::repeated)->Threads(8);
BENCHMARK(rix_get_parameter_bus_not_held)->Apply(rixbench::repeated);

} // namespace

int main(int argc, char **argv)
{
    using rixbench::median;
    rixsim::SimulatedCamera simulated;
    rixbench::start_camera(simulated);
    camera = &simulated;
    simulated.sim().set_parameter(kParameter, "Zorv");

    // Throughput at least 0.9 of the bare call's: time at most 1/0.9 of it.
    const double limit = 1 / 0.9;
    return rixbench::run_interleaved(argc, argv,
                         {
                             {"parameter read / bare call", median("bare_get_parameter"),
                              median("rix_get_parameter"), limit},
                             {"parameter read / bare call, 8 threads", median("bare_get_parameter", 8),
                              median("rix_get_parameter", 8), limit},
                             {"parameter read, bus not held / held", median("rix_get_parameter"),
                              median("rix_get_parameter_bus_not_held"), 0},
                         });
}
