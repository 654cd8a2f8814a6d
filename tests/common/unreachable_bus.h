/* SPDX-License-Identifier: MIT */
/* For test programs that check what the library does when the system bus
 * cannot be reached: they run without the bus environment and call this
 * before GLib first uses the system bus. */
#pragma once

#include <string>

#include <gio/gio.h>

namespace rixtest {

// Points DBUS_SYSTEM_BUS_ADDRESS at a socket that nobody listens on and
// returns the message of the error that g_bus_get_sync then gives.
inline std::string use_unreachable_system_bus()
{
    g_setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/rixutil-test/system_bus_socket", TRUE);
    GError *error = nullptr;
    GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
    if (bus) {
        g_object_unref(bus);
        return "";
    }
    std::string message = error->message;
    g_error_free(error);
    return message;
}

} // namespace rixtest
