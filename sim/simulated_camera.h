/* SPDX-License-Identifier: MIT */
/* The simulated camera on a bus of its own, as a test or benchmark program
 * runs it: a private dbus-daemon standing in for the system bus,
 * DBUS_SYSTEM_BUS_ADDRESS naming it, the simulator serving on it from a thread
 * of its own, and the shared system bus connection held, as the daemon holds
 * it. */
#pragma once

#include <string>

#include <gio/gio.h>

#include "private_bus.h"
#include "simulator.h"

namespace rixsim {

class SimulatedCamera {
public:
    // Its lens selection service is the build tree's rix-lens-selection.
    SimulatedCamera();
    ~SimulatedCamera();
    SimulatedCamera(const SimulatedCamera &) = delete;
    SimulatedCamera &operator=(const SimulatedCamera &) = delete;

    // Starts the bus, names it in DBUS_SYSTEM_BUS_ADDRESS (before GLib's first
    // use of the system bus, which GLib then keeps), serves the simulator on
    // it and holds the system bus. FALSE with @error set, its message naming
    // the step that failed.
    bool start(GError **error);
    // Stops the simulator, drops the system bus and stops the bus; harmless
    // when not started.
    void stop();

    Simulator &sim() { return sim_; }
    // The private bus's address.
    const std::string &address() const { return bus_.address(); }

    // The held shared system bus connection (no new reference); NULL while
    // released.
    GDBusConnection *system_bus() const { return system_bus_; }
    // Takes again / drops the reference that keeps GLib's shared connection
    // alive, to measure calls made while nobody holds it.
    bool hold_system_bus(GError **error);
    void release_system_bus();

private:
    PrivateBus bus_;
    Simulator sim_;
    GDBusConnection *system_bus_ = nullptr;
};

} // namespace rixsim
