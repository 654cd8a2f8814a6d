// SPDX-License-Identifier: MIT
/* Reading and writing properties of other system services through the
 * standard interface "org.freedesktop.DBus.Properties". Each call takes and
 * drops a reference to the shared system bus connection. */
#include "rixutil.h"

#include "dbus_call.h"
#include "glib_holders.h"
#include "log.h"

namespace {

constexpr const char *kPropertiesInterface = "org.freedesktop.DBus.Properties";

// The property's value unwrapped, or NULL with @error set.
GVariant *get_property(const char *bus_name, const char *object_path, const char *interface_name,
                       const char *property_name, GError **error)
{
    rix::ConnectionPtr bus(g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, error));
    if (!bus)
        return nullptr;
    if (!rix::check_call_target(bus_name, object_path, error))
        return nullptr;
    if (!rix::is_dbus_string(interface_name) || !rix::is_dbus_string(property_name)) {
        rix::set_invalid_string_argument(error, "Get");
        return nullptr;
    }
    rix::VariantPtr reply(rix::call_sync_of_type(bus.get(), bus_name, object_path, kPropertiesInterface, "Get",
                                                 g_variant_new("(ss)", interface_name, property_name), -1, "(v)",
                                                 error));
    if (!reply)
        return nullptr;
    GVariant *value = nullptr;
    g_variant_get(reply.get(), "(v)", &value);
    return value;
}

// Sends "Set" with @parameters (already sunk by the caller); FALSE with
// @error set when the bus or the service refuses it.
bool set_property(const char *bus_name, const char *object_path, GVariant *parameters, GError **error)
{
    rix::ConnectionPtr bus(g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, error));
    if (!bus)
        return false;
    if (!rix::check_call_target(bus_name, object_path, error))
        return false;
    if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) {
        g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS, "The arguments of Set must be of type (ssv), not %s",
                    parameters ? g_variant_get_type_string(parameters) : "(null)");
        return false;
    }
    rix::VariantPtr reply(
        rix::call_sync(bus.get(), bus_name, object_path, kPropertiesInterface, "Set", parameters, -1, error));
    return reply != nullptr;
}

} // namespace

extern "C" {

GVariant *rix_util_get_dbus_parameter0(const char *bus_name, const char *object_path, const char *interface_name,
                                       const char *property_name, GError **error) noexcept
{
    // A NULL location still gets a call whose failure is dropped, as GLib
    // does for optional errors.
    rix::ErrorPtr reason;
    GVariant *value = get_property(bus_name, object_path, interface_name, property_name, rix::out(reason));
    if (reason)
        g_propagate_error(error, reason.release());
    return value;
}

GVariant *rix_util_get_dbus_parameter(const char *bus_name, const char *object_path, const char *interface_name,
                                      const char *property_name) noexcept
{
    rix::ErrorPtr reason;
    GVariant *value = get_property(bus_name, object_path, interface_name, property_name, rix::out(reason));
    if (!value) {
        RIX_LOG_PLAIN(G_LOG_LEVEL_WARNING, "rixutil dbus get: %s %s error: %s", rix::shown(object_path),
                      rix::shown(property_name), reason->message);
    }
    return value;
}

gboolean rix_util_set_dbus_parameter(const char *bus_name, const char *object_path, GVariant *parameters) noexcept
{
    // Consumed on every path, so that a floating value never leaks.
    rix::VariantPtr sunk(parameters ? g_variant_ref_sink(parameters) : nullptr);
    rix::ErrorPtr reason;
    if (!set_property(bus_name, object_path, sunk.get(), rix::out(reason))) {
        RIX_LOG_PLAIN(G_LOG_LEVEL_WARNING, "rixutil dbus set: %s %s error: %s", rix::shown(bus_name),
                      rix::shown(object_path), reason->message);
        return FALSE;
    }
    return TRUE;
}

} // extern "C"
