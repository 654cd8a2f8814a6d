// SPDX-License-Identifier: MIT
/* Whether the image sensor can be rotated: the lens selection service must
 * be activatable on the system bus and, once started, offer the property
 * "SensorRotation" (its value does not matter). */
#include "rixutil.h"

#include "dbus_call.h"
#include "glib_holders.h"
#include "log.h"

namespace {

constexpr const char *kLensService = "com.zorv.M12LensSelectionFov";
constexpr const char *kLensPath = "/com/zorv/M12LensSelectionFov/1";
constexpr int kListTimeoutMs = 5000;

rix::ProxyPtr new_proxy(GDBusProxyFlags flags, const char *name, const char *path, const char *interface)
{
    rix::ErrorPtr error;
    rix::ProxyPtr proxy(g_dbus_proxy_new_for_bus_sync(G_BUS_TYPE_SYSTEM, flags, nullptr, name, path, interface,
                                                      nullptr, rix::out(error)));
    if (!proxy)
        RIX_LOG_ERROR("%sFailed to create a D-Bus proxy: %d %s\n", error->code, error->message);
    return proxy;
}

// Asks the bus daemon which names it can start and scans the answer for the lens service; a failed
// call or an unexpected reply type counts as not activatable.
bool lens_service_activatable()
{
    // This proxy makes a single method call, so it skips loading properties and subscribing to
    // signals.
    rix::ProxyPtr bus = new_proxy(
        static_cast<GDBusProxyFlags>(G_DBUS_PROXY_FLAGS_DO_NOT_LOAD_PROPERTIES | G_DBUS_PROXY_FLAGS_DO_NOT_CONNECT_SIGNALS),
        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus");
    if (!bus)
        return false;
    rix::ErrorPtr error;
    rix::VariantPtr reply(rix::proxy_call_sync(bus.get(), "org.freedesktop.DBus.ListActivatableNames", nullptr,
                                               kListTimeoutMs, rix::out(error)));
    if (!reply) {
        RIX_LOG_ERROR("%sD-Bus method call failed: %d %s\n", error->code, error->message);
        return false;
    }
    // Taking child 0 is valid only once the reply is known to be a tuple holding a string array.
    if (!g_variant_is_of_type(reply.get(), G_VARIANT_TYPE("(as)")))
        return false;
    rix::VariantPtr names(g_variant_get_child_value(reply.get(), 0));
    GVariantIter iter;
    g_variant_iter_init(&iter, names.get());
    const char *name = nullptr;
    // With "&s" the name points into the array's own data: it must not be freed and is valid only
    // while names lives.
    while (g_variant_iter_next(&iter, "&s", &name)) {
        if (g_str_equal(name, kLensService))
            return true;
    }
    return false;
}

} // namespace

extern "C" {

int rix_util_sensor_rotation_supported(void) noexcept
{
    if (!lens_service_activatable())
        return 0;
    // Loading the properties starts the service when it is not running.
    rix::ProxyPtr lens = new_proxy(G_DBUS_PROXY_FLAGS_DO_NOT_CONNECT_SIGNALS, kLensService, kLensPath, kLensService);
    // GDBus can create a proxy even when the name has no owner, so success here does not prove
    // that the service answered.
    if (!lens)
        return 0;
    // Looks in the proxy's local cache without another bus call; a property whose value is false
    // still gives a non-null variant, hence 1.
    rix::VariantPtr rotation(g_dbus_proxy_get_cached_property(lens.get(), "SensorRotation"));
    return rotation ? 1 : 0;
}

} // extern "C"
