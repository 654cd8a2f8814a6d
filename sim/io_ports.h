/* SPDX-License-Identifier: MIT */
/* The I/O ports of the simulated camera, served by two services:
 * - the I/O control service "com.zorv.IOControl.State" (io_control.cpp): the
 *   port counts, the port entries, and the relays, each a state machine on
 *   the simulator's thread that really runs its action sequences and logs
 *   every change of its state with the time;
 * - the legacy I/O configuration service
 *   "com.zorv.Configuration.Legacy.IOControl1.IOPort" (legacy_io.cpp): one
 *   object per input holding its trigger state "Trig", written as a byte
 *   string (or a string) and read back as a string.
 * A port's direction and a relay's settings are device parameters of the
 * parameter service, so that what the library writes there is what the
 * services see next.
 *
 *     rixsim::IoPort relay;
 *     relay.index = 1;
 *     relay.direction = "output";
 *     relay.mode = "monostable";
 *     relay.delay_time = "1";
 *     relay.active = "closed";
 *     rixsim::set_io_port(sim, relay);
 *     rix_set_relay_output("1", 1);       // active now, inactive 1 s later
 *     rixsim::relay_changes(sim);         // {1, true, t}, later {1, false, t + 1 s}
 *
 * Any thread, like the rest of the simulator. */
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "simulator.h"

namespace rixsim {

constexpr const char *kIOControlBusName = "com.zorv.IOControl.State";
constexpr const char *kIOControlPath = "/com/zorv/IOControl/State";
constexpr const char *kIOControlInterface = "com.zorv.IOControl.State";
// The busy answer; arm it like any other fault.
constexpr const char *kIOControlBusy = "com.zorv.IOControl.Error.Busy";
// The answer for a port that is not a relay (SetState, StartActionSequence,
// GetState).
constexpr const char *kIOControlNoRelay = "com.zorv.IOControl.Error.NoRelay";
// The answer for an empty sequence or a step of negative duration.
constexpr const char *kIOControlBadSequence = "com.zorv.IOControl.Error.BadSequence";

constexpr const char *kLegacyIOBusName = "com.zorv.Configuration.Legacy.IOControl1.IOPort";
// An input's object is this path followed by its port index.
constexpr const char *kLegacyIOPathPrefix = "/com/zorv/Configuration/Legacy/IOControl/IOPort/";
constexpr const char *kLegacyInputInterface = "com.zorv.Configuration.Legacy.IOControl1.Input";

struct PortFlag {
    std::string name;
    bool value;
};

// One port of the camera.
struct IoPort {
    unsigned index = 0;
    // The parameter root.IOPort.I<index>.Direction ("input", "output");
    // empty: left as it is.
    std::string direction;
    // The port's entry in GetPortProps: its text (empty: "I<index>"), its
    // four booleans (the library reads the fourth: for a read-only input,
    // true offers only the idle state closed), and its named flags.
    std::string name;
    std::array<bool, 4> booleans{};
    std::vector<PortFlag> flags = {{"ioport", true}};
    // An input's trigger state, "closed" or "open"; empty: no legacy object.
    std::string trig;
    // A relay's settings, the parameters root.IOPort.I<index>.Output.Mode,
    // .DelayTime and .Active; empty: left as they are.
    std::string mode;
    std::string delay_time;
    std::string active;
    // A relay's state at the start (not logged).
    bool state = false;
};

// Adds @port, or replaces the port of the same index, and sets its
// parameters.
void set_io_port(Simulator &sim, const IoPort &port);

// Makes GetNbrPorts answer these counts instead of the numbers of ports whose
// direction is "input" and "output".
void set_port_counts(Simulator &sim, unsigned inputs, unsigned outputs);

// One change of a relay's state. @time is g_get_monotonic_time() when it
// happened (the same clock in every process of the machine).
struct RelayChange {
    unsigned port;
    bool active;
    gint64 time;
};

// The changes since the last reset, oldest first. Also served over the bus
// by the method SimRelayChanges () -> (a(ubx)).
std::vector<RelayChange> relay_changes(const Simulator &sim);
// The present state of relay @port (false for a port that is no relay).
bool relay_active(const Simulator &sim, unsigned port);

// The trigger state of input @index, if it has a legacy object; setting it
// (with an existing object) as a Set would. Used by the legacy service.
std::optional<std::string> input_trig(const Simulator &sim, unsigned index);
bool set_input_trig(Simulator &sim, unsigned index, const std::string &trig);

// Puts the legacy object of port @index on the bus (set_io_port does); it
// answers org.freedesktop.DBus.Error.UnknownObject while the port has no
// trigger state. Objects stay until the simulator ends.
void add_legacy_input(Simulator &sim, unsigned index);

} // namespace rixsim
