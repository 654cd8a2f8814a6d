// SPDX-License-Identifier: MIT
#include "io_control.h"

#include "dbus_call.h"

namespace rix {

// Makes one blocking call over the shared system bus connection and hands the reply's ownership to
// the caller.
VariantPtr call_io_control(const char *method, GVariant *arguments, const char *reply_type, GError **error)
{
    // Sinking first gives floating arguments an owner, so they are released even when connecting
    // fails.
    VariantPtr sunk(arguments ? g_variant_ref_sink(arguments) : nullptr);
    ConnectionPtr bus(g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, error));
    if (!bus)
        return nullptr;
    return VariantPtr(call_sync_of_type(bus.get(), kIOControlService, kIOControlPath, kIOControlInterface, method,
                                        sunk.get(), -1, reply_type, error));
}

} // namespace rix
