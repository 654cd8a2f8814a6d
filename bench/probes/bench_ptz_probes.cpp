/* The PTZ service test of a camera with four channels, of which only the
 * last is usable, against the bare parameter reads it makes (a gate and a
 * driver status per channel): what the probe adds is reading the library's
 * configuration file and comparing texts. The two are measured in turn, as
 * D-Bus round trips drift with the load of the machine. */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "camera_setup.h"
#include "file_root.h"
#include "parameters.h"
#include "ratio.h"
#include "rixutil.h"

namespace {

constexpr int kChannels = 4;

std::vector<std::string> channel_parameters;

bool bare_parameter_reads()
{
    for (const std::string &name : channel_parameters) {
        char *value = rix_util_get_parameter(name.c_str());
        if (!value)
            return false;
        g_free(value);
    }
    return true;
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

    rixsim::SimulatedCamera camera;
    rixbench::start_camera(camera);
    rixsim::set_parameter(camera.sim(), "root.PTZ.NbrOfCameras", std::to_string(kChannels));
    for (int channel = 0; channel < kChannels; channel++) {
        std::string gate = "root.PTZ.ImageSource.I" + std::to_string(channel) + ".PTZEnabled";
        std::string driver = "root.PTZ.PTZDriverStatuses.Driver" + std::to_string(channel + 1) + "Status";
        rixsim::set_parameter(camera.sim(), gate, "true");
        rixsim::set_parameter(camera.sim(), driver, channel == kChannels - 1 ? "3" : "2");
        channel_parameters.push_back(gate);
        channel_parameters.push_back(driver);
    }
    // The count is read once per process: read it before measuring.
    if (rix_util_ptz_nbr_of_cameras() != kChannels)
        return 2;
    rixbench::register_pair("ptz_service_disabled", bare_parameter_reads, ptz_service_enabled);
    int status = rixbench::run_interleaved(
        argc, argv,
        {rixbench::pair_ratio("PTZ service test of 4 channels / its bare parameter reads", "ptz_service_disabled",
                              1.1)});
    camera.stop();
    return status;
}
