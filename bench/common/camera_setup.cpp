// SPDX-License-Identifier: MIT
#include "camera_setup.h"

#include <cstdio>
#include <cstdlib>

#include "io_ports.h"
#include "parameters.h"

namespace rixbench {

namespace {

// Brings a simulated camera up and fills it with the ports and PTZ channels that benchmarks
// measure. Both start-up calls pass through one helper that ends the process with status 2 on
// failure, so callers have no error to handle.
void exit_unless(bool ok, GError *error)
{
    if (ok)
        return;
    std::fprintf(stderr, "%s\n", error ? error->message : "the simulated camera failed");
    std::exit(2);
}

} // namespace

void start_camera(rixsim::SimulatedCamera &camera)
{
    GError *error = nullptr;
    exit_unless(camera.start(&error), error);
}

void hold_system_bus(rixsim::SimulatedCamera &camera)
{
    GError *error = nullptr;
    exit_unless(camera.hold_system_bus(&error), error);
}

void set_up_ports(rixsim::Simulator &sim, int ports)
{
    for (int index = 0; index < ports; index++) {
        const bool relay = index % 2 != 0;
        rixsim::IoPort port;
        port.index = static_cast<unsigned>(index);
        port.direction = relay ? "output" : "input";
        port.trig = relay ? "" : "closed";
        port.mode = relay ? "monostable" : "";
        port.delay_time = relay ? "5" : "";
        port.active = relay ? "closed" : "";
        rixsim::set_io_port(sim, port);
    }
}

PtzChannels set_up_ptz_channels(rixsim::Simulator &sim, int count)
{
    PtzChannels channels;
    rixsim::set_parameter(sim, "root.PTZ.NbrOfCameras", std::to_string(count));
    for (int channel = 0; channel < count; channel++) {
        std::string gate = "root.PTZ.ImageSource.I" + std::to_string(channel) + ".PTZEnabled";
        // Drivers are numbered from 1 but image sources from 0: channel 0 pairs I0 with
        // Driver1Status.
        std::string driver = "root.PTZ.PTZDriverStatuses.Driver" + std::to_string(channel + 1) + "Status";
        rixsim::set_parameter(sim, gate, "true");
        // Three channels get "2", "2", "3", so a search for a usable one has to go through them
        // all.
        rixsim::set_parameter(sim, driver, channel == count - 1 ? "3" : "2");
        // The names are moved from, so this has to follow their last use above.
        channels.emplace_back(std::move(gate), std::move(driver));
    }
    return channels;
}

} // namespace rixbench
