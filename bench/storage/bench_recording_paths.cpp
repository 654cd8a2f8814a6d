/* A recording path request served from the cache against the one parameter
 * read that every request makes, on the simulated camera in this process.
 * Repeated, interleaved and compared on medians, as D-Bus round trips drift
 * with the load of the machine. */
#include <benchmark/benchmark.h>

#include "ratio.h"
#include "rixutil.h"
#include "camera_setup.h"

namespace {

constexpr const char *kDefaultStorage = "root.Recording.DefaultDiskId";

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

BENCHMARK(get_parameter)->Apply(rixbench::repeated);
BENCHMARK(cached_recordings_path)->Apply(rixbench::repeated);

} // namespace

int main(int argc, char **argv)
{
    rixsim::SimulatedCamera camera;
    rixbench::start_camera(camera);
    camera.sim().set_parameter(kDefaultStorage, "SD_DISK");
    camera.sim().set_storage({"SD_DISK", "/var/spool/storage/SD_DISK"});
    // Fill the cache: the benchmark measures requests that find the path.
    char *path = nullptr;
    if (!rix_util_get_onvif_recordings_config_file_path(&path, nullptr))
        return 2;
    g_free(path);
    return rixbench::run_interleaved(argc, argv,
                                     {{"cached recording path / parameter read", rixbench::median("get_parameter"),
                                       rixbench::median("cached_recordings_path"), 1.15}});
}
