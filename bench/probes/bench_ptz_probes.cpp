// SPDX-License-Identifier: MIT
/* The PTZ service test of a camera with four channels, of which only the
 * last is usable, against the same test written with bare GDBus calls (a
 * gate and a driver status per channel, compared as the probe compares
 * them): what the probe adds is reading the library's configuration file.
 * The two are measured in turn, as D-Bus round trips drift with the load of
 * the machine. */
#include <benchmark/benchmark.h>

#include "bare_calls.h"
#include "camera_setup.h"
#include "file_root.h"
#include "ratio.h"
#include "rixutil.h"

namespace {

constexpr int kChannels = 4;

rixsim::SimulatedCamera *camera;
rixbench::PtzChannels channels;

bool bare_ptz_test()
{
    return rixbench::bare_ptz_test(camera->system_bus(), channels);
}

// The PTZ service is on: a switched-off answer would be a fault of the setup.
bool ptz_service_enabled()
{
    return rix_util_ptz_service_disabled() == 0;
}

} // namespace

int main(int argc, char **argv)
{
    // The root is set before any thread starts.
    rixbench::FileRoot root("etc/sysconfig/librixutil.conf", "[Ptz]\nStaticDigitalDriver=false\n");
    if (!root.ok())
        return 2;

    rixsim::SimulatedCamera simulated;
    rixbench::start_camera(simulated);
    camera = &simulated;
    channels = rixbench::set_up_ptz_channels(simulated.sim(), kChannels);
    // The count is read once per process: read it before measuring.
    if (rix_util_ptz_nbr_of_cameras() != kChannels)
        return 2;
    rixbench::register_pair("ptz_service_disabled", bare_ptz_test, ptz_service_enabled);
    int status = rixbench::run_interleaved(
        argc, argv,
        {rixbench::pair_ratio("PTZ service test of 4 channels / the same test with bare GDBus calls", "ptz_service_disabled",
                              1.1)});
    simulated.stop();
    return status;
}
