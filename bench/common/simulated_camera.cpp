#include "simulated_camera.h"

#include <cstdio>
#include <cstdlib>

namespace rixbench {

namespace {

[[noreturn]] void give_up(const char *what, GError *error)
{
    std::fprintf(stderr, "cannot %s: %s\n", what, error ? error->message : "unknown error");
    std::exit(2);
}

} // namespace

SimulatedCamera::SimulatedCamera()
{
    GError *error = nullptr;
    if (!bus_.start(&error))
        give_up("start the private bus", error);
    // Before GLib's first use of the system bus.
    g_setenv("DBUS_SYSTEM_BUS_ADDRESS", bus_.address().c_str(), TRUE);
    if (!sim_.start(bus_.address().c_str(), &error))
        give_up("start the simulated camera", error);
    hold_system_bus();
}

SimulatedCamera::~SimulatedCamera()
{
    sim_.stop();
    release_system_bus();
    bus_.stop();
}

void SimulatedCamera::hold_system_bus()
{
    if (system_bus_)
        return;
    GError *error = nullptr;
    system_bus_ = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
    if (!system_bus_)
        give_up("reach the private bus", error);
    // The bus goes away before the program ends; that must not end it first.
    g_dbus_connection_set_exit_on_close(system_bus_, FALSE);
}

void SimulatedCamera::release_system_bus()
{
    g_clear_object(&system_bus_);
}

} // namespace rixbench
