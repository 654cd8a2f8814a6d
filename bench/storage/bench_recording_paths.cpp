// SPDX-License-Identifier: MIT
/* A recording path request served from the cache against the same request
 * without a cache, written with bare GDBus calls: the default storage read,
 * its mount directory asked of the storage service, the path formed. The
 * cache spares the second round trip. The two are measured in turn, as
 * D-Bus round trips drift with the load of the machine. */
#include <benchmark/benchmark.h>

#include "bare_calls.h"
#include "camera_setup.h"
#include "parameters.h"
#include "ratio.h"
#include "rixutil.h"
#include "storage.h"

namespace {

constexpr const char *kDefaultStorage = "root.Recording.DefaultDiskId";

rixsim::SimulatedCamera *camera;

bool uncached_recordings_path()
{
    return rixbench::bare_recordings_path(camera->system_bus());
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
    rixsim::SimulatedCamera simulated;
    rixbench::start_camera(simulated);
    camera = &simulated;
    rixsim::set_parameter(simulated.sim(), kDefaultStorage, "SD_DISK");
    rixsim::set_storage(simulated.sim(), {"SD_DISK", "/var/spool/storage/SD_DISK"});
    // Fill the cache: the benchmark measures requests that find the path.
    char *path = nullptr;
    if (!rix_util_get_onvif_recordings_config_file_path(&path, nullptr))
        return 2;
    g_free(path);
    // One round trip of two: about half, wherever the machine's load is.
    rixbench::register_pair("recordings_path", uncached_recordings_path, cached_recordings_path);
    return rixbench::run_interleaved(
        argc, argv,
        {rixbench::pair_ratio("cached recording path / uncached path with bare GDBus calls", "recordings_path",
                              0.75)});
}
