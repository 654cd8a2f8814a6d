/* The simulated camera of a benchmark program: a private dbus-daemon, the
 * simulator serving on it from a thread of its own, DBUS_SYSTEM_BUS_ADDRESS
 * naming it, and the shared system bus connection held, as the daemon holds
 * it. Make one in main before rixbench::run; a camera that cannot start ends
 * the program. */
#pragma once

#include <gio/gio.h>

#include "private_bus.h"
#include "simulator.h"

namespace rixbench {

class SimulatedCamera {
public:
    SimulatedCamera();
    ~SimulatedCamera();
    SimulatedCamera(const SimulatedCamera &) = delete;
    SimulatedCamera &operator=(const SimulatedCamera &) = delete;

    rixsim::Simulator &sim() { return sim_; }

    // The held shared system bus connection (no new reference); NULL while
    // released.
    GDBusConnection *system_bus() const { return system_bus_; }
    // Drops / takes again the reference that keeps GLib's shared connection
    // alive, to measure calls made while nobody holds it.
    void release_system_bus();
    void hold_system_bus();

private:
    rixsim::PrivateBus bus_;
    rixsim::Simulator sim_;
    GDBusConnection *system_bus_ = nullptr;
};

} // namespace rixbench
