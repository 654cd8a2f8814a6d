#include "io_control.h"

#include "dbus_call.h"

namespace rix {

VariantPtr call_io_control(const char *method, GVariant *arguments, const char *reply_type, GError **error)
{
    VariantPtr sunk(arguments ? g_variant_ref_sink(arguments) : nullptr);
    ConnectionPtr bus(g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, error));
    if (!bus)
        return nullptr;
    VariantPtr reply(call_sync(bus.get(), kIOControlService, kIOControlPath, kIOControlInterface, method,
                               sunk.get(), -1, error));
    if (reply && !g_variant_is_of_type(reply.get(), G_VARIANT_TYPE(reply_type))) {
        set_unexpected_reply(error, method, reply.get(), reply_type);
        return nullptr;
    }
    return reply;
}

} // namespace rix
