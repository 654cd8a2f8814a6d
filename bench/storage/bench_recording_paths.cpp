/* A recording path request served from the cache against the one parameter
 * read that every request makes, on the simulated camera in this process.
 * The two are measured in turn, as D-Bus round trips drift with the load of
 * the machine. */
#include <benchmark/benchmark.h>

#include "camera_setup.h"
#include "parameters.h"
#include "ratio.h"
#include "rixutil.h"
#include "storage.h"

namespace {

constexpr const char *kDefaultStorage = "root.Recording.DefaultDiskId";

bool get_parameter()
{
    char *value = rix_util_get_parameter(kDefaultStorage);
    if (!value)
        return false;
    g_free(value);
    return true;
}

bool cached_recordings_path()
{
    char *path = nullptr;
    if (!rix_util_get_onvif_recordings_config_file_path(&path, nullptr))
        return false;
    g_free(path);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    rixsim::SimulatedCamera camera;
    rixbench::start_camera(camera);
    rixsim::set_parameter(camera.sim(), kDefaultStorage, "SD_DISK");
    rixsim::set_storage(camera.sim(), {"SD_DISK", "/var/spool/storage/SD_DISK"});
    // Fill the cache: the benchmark measures requests that find the path.
    char *path = nullptr;
    if (!rix_util_get_onvif_recordings_config_file_path(&path, nullptr))
        return 2;
    g_free(path);
    rixbench::register_pair("recordings_path", get_parameter, cached_recordings_path);
    return rixbench::run_interleaved(
        argc, argv, {rixbench::pair_ratio("cached recording path / parameter read", "recordings_path", 1.15)});
}
