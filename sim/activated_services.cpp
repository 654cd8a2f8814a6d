/*
 * Asks the bus daemon which process owns a name, sends that process SIGTERM and polls the daemon
 * until the name has no owner. Both questions go through one blocking helper that drops the error
 * and yields an empty pointer, so a failed query reads as nobody owning the name.
 */
#include "activated_services.h"

#include <csignal>

#include <unistd.h>

#include "glib_holders.h"

namespace rixsim {

namespace {

rix::VariantPtr ask_bus(GDBusConnection *connection, const char *method, const std::string &bus_name,
                        const char *reply_type)
{
    return rix::VariantPtr(g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                       "org.freedesktop.DBus", method,
                                                       g_variant_new("(s)", bus_name.c_str()),
                                                       G_VARIANT_TYPE(reply_type), G_DBUS_CALL_FLAGS_NONE, -1,
                                                       nullptr, nullptr));
}

bool has_owner(GDBusConnection *connection, const std::string &bus_name)
{
    rix::VariantPtr reply = ask_bus(connection, "NameHasOwner", bus_name, "(b)");
    gboolean owned = FALSE;
    if (reply)
        g_variant_get(reply.get(), "(b)", &owned);
    return owned;
}

} // namespace

void stop_activated_service(GDBusConnection *connection, const std::string &bus_name)
{
    rix::VariantPtr reply = ask_bus(connection, "GetConnectionUnixProcessID", bus_name, "(u)");
    if (!reply)
        return;
    guint32 pid = 0;
    g_variant_get(reply.get(), "(u)", &pid);
    // A pid of 0 would make kill signal the whole process group, and our own pid would end the
    // simulator itself.
    if (pid == 0 || static_cast<pid_t>(pid) == getpid())
        return;
    kill(static_cast<pid_t>(pid), SIGTERM);
    // 1000 rounds of 5000 microseconds make 5 seconds of sleep; after that the function returns
    // even if the name is still owned.
    for (int waited = 0; waited < 1000 && has_owner(connection, bus_name); waited++)
        g_usleep(5000);
}

} // namespace rixsim
