/* SPDX-License-Identifier: MIT */
/* A private dbus-daemon standing in for the camera's system bus, started
 * from sim/bus.conf.in in a fresh temporary directory. The daemon dies with
 * the thread that started it (PR_SET_PDEATHSIG), so a test program that
 * aborts leaves no bus behind. */
#pragma once

#include <string>

#include <glib.h>

namespace rixsim {

class PrivateBus {
public:
    PrivateBus() = default;
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    // Starts the daemon and waits until it listens. FALSE with @error set
    // when it cannot be started.
    bool start(GError **error);
    // Kills the daemon and removes its directory; harmless when not started.
    void stop();

    bool running() const { return pid_ > 0; }
    // The bus address, for DBUS_SYSTEM_BUS_ADDRESS.
    const std::string &address() const { return address_; }
    // The directory of .service files (activatable names).
    std::string service_dir() const { return dir_ + "/services"; }

private:
    std::string dir_;
    std::string address_;
    GPid pid_ = 0;
};

// The bus configuration template, bus.conf.in, as built into the simulator;
// "@RUNDIR@" stands for the bus's directory.
const char *bus_config_template();

} // namespace rixsim
