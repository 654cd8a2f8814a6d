/* A recording path request served from the cache against the one parameter
 * read that every request makes, on the simulated camera in this process.
 * Repeated, interleaved and compared on medians, as D-Bus round trips drift
 * with the load of the machine. */
#include <benchmark/benchmark.h>

#include <string>

#include "ratio.h"
#include "rixutil.h"
#include "simulated_camera.h"

namespace {

constexpr const char *kDefaultStorage = "root.Recording.DefaultDiskId";
// How Google Benchmark names the median of a benchmark registered as below.
const std::string kMedian = "/min_time:0.100/repeats:20/real_time_median";

void get_parameter(benchmark::State &state)
{
    for (auto _ : state) {
        char *value = rix_util_get_parameter(kDefaultStorage);
        if (!value) {
            state.SkipWithError("rix_util_get_parameter failed");
            break;
        }
        g_free(value);
    }
}

void cached_recordings_path(benchmark::State &state)
{
    for (auto _ : state) {
        char *path = nullptr;
        if (!rix_util_get_onvif_recordings_config_file_path(&path, nullptr)) {
            state.SkipWithError("no recordings path");
            break;
        }
        g_free(path);
    }
}

BENCHMARK(get_parameter)->MinTime(0.1)->Repetitions(20)->UseRealTime();
BENCHMARK(cached_recordings_path)->MinTime(0.1)->Repetitions(20)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    rixbench::SimulatedCamera camera;
    camera.sim().set_parameter(kDefaultStorage, "SD_DISK");
    camera.sim().set_storage({"SD_DISK", "/var/spool/storage/SD_DISK"});
    // Fill the cache: the benchmark measures requests that find the path.
    char *path = nullptr;
    if (!rix_util_get_onvif_recordings_config_file_path(&path, nullptr))
        return 2;
    g_free(path);
    return rixbench::run_interleaved(argc, argv,
                                     {{"cached recording path / parameter read", "get_parameter" + kMedian,
                                       "cached_recordings_path" + kMedian, 1.15}});
}
