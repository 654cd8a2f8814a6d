/* Services that the bus daemon started by D-Bus activation run as processes
 * of the bus, not of the simulator: stopping one takes its process id from
 * the bus. */
#pragma once

#include <string>

#include <gio/gio.h>

namespace rixsim {

// Ends the process that owns @bus_name on @connection's bus, unless nobody
// or this process owns it, and waits (up to 5 seconds) until the name is
// free again.
void stop_activated_service(GDBusConnection *connection, const std::string &bus_name);

} // namespace rixsim
