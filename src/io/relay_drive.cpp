// SPDX-License-Identifier: MIT
#include "relay_drive.h"

#include <cstdint>
#include <cstring>

#include <gio/gio.h>

#include "dbus_call.h"
#include "glib_holders.h"
#include "io_control.h"
#include "log.h"

namespace rix {

namespace {

// Switches a relay through the I/O control service: activation sends a sequence of steps,
// deactivation a plain state call. The result is true when the service replies or reports itself
// busy.
constexpr const char *kBusy = "IOControl.Error.Busy";

GVariant *action_sequence(guint32 port, int delay)
{
    GVariantBuilder steps;
    g_variant_builder_init(&steps, G_VARIANT_TYPE("a(bi)"));
    // A delay of -1 sends the single step (TRUE, 0) with no FALSE step after it; a delay of 5
    // sends (TRUE, 5000), then (FALSE, 0).
    if (delay == -1) {
        g_variant_builder_add(&steps, "(bi)", TRUE, 0);
    } else {
        g_variant_builder_add(&steps, "(bi)", TRUE, delay_milliseconds(delay));
        g_variant_builder_add(&steps, "(bi)", FALSE, 0);
    }
    // g_variant_new ends the builder and takes its contents, so no clearing is needed.
    return g_variant_new("(uba(bi))", port, FALSE, &steps);
}

} // namespace

int delay_milliseconds(int delay)
{
    // Unsigned multiplication wraps where signed overflow would be undefined: 2147484 gives
    // -2147483296.
    return static_cast<int32_t>(static_cast<uint32_t>(delay) * 1000u);
}

bool relay_drive(const Port &port, int active, int delay)
{
    const auto index = static_cast<guint32>(port.index());
    ErrorPtr error;
    ProxyPtr proxy(g_dbus_proxy_new_for_bus_sync(G_BUS_TYPE_SYSTEM, G_DBUS_PROXY_FLAGS_NONE, nullptr,
                                                 kIOControlService, kIOControlPath, kIOControlInterface, nullptr,
                                                 out(error)));
    if (!proxy)
        return false;
    const char *method = active ? "StartActionSequence" : "SetState";
    GVariant *arguments = active ? action_sequence(index, delay) : g_variant_new("(ub)", index, FALSE);
    VariantPtr reply(proxy_call_sync(proxy.get(), method, arguments, -1, out(error)));
    // The error is read only when there is no reply, since it is unset after a success.
    if (reply || std::strstr(error->message, kBusy))
        return true;
    RIX_LOG_PLAIN(G_LOG_LEVEL_WARNING, "StartActionSequence error: %s", error->message);
    return false;
}

} // namespace rix
