// SPDX-License-Identifier: MIT
#include "simulated_camera.h"

#include "lens_selection.h"

namespace rixsim {

SimulatedCamera::SimulatedCamera()
{
    set_lens_selection_program(RIXSIM_LENS_SELECTION_PROGRAM, RIXSIM_PROGRAM_WRAPPER);
}

SimulatedCamera::~SimulatedCamera()
{
    stop();
}

bool SimulatedCamera::start(GError **error)
{
    if (!bus_.start(error)) {
        g_prefix_error(error, "cannot start the private bus: ");
        return false;
    }
    g_setenv("DBUS_SYSTEM_BUS_ADDRESS", bus_.address().c_str(), TRUE);
    sim_.set_service_dir(bus_.service_dir());
    if (!sim_.start(bus_.address().c_str(), error)) {
        g_prefix_error(error, "cannot start the simulator: ");
        return false;
    }
    return hold_system_bus(error);
}

void SimulatedCamera::stop()
{
    sim_.stop();
    release_system_bus();
    bus_.stop();
}

bool SimulatedCamera::hold_system_bus(GError **error)
{
    if (system_bus_)
        return true;
    system_bus_ = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, error);
    if (!system_bus_) {
        g_prefix_error(error, "cannot reach the private bus: ");
        return false;
    }
    // The bus goes away at the end of the program, before GLib's last
    // reference may: that must not end the program with SIGTERM.
    g_dbus_connection_set_exit_on_close(system_bus_, FALSE);
    return true;
}

void SimulatedCamera::release_system_bus()
{
    g_clear_object(&system_bus_);
}

} // namespace rixsim
