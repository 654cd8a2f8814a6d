// SPDX-License-Identifier: MIT
#include "bare_calls.h"

namespace rixbench {

char *bare_parameter(GDBusConnection *bus, const char *name)
{
    GVariant *reply = g_dbus_connection_call_sync(bus, "com.zorv.PolicyKitKorvel", "/com/zorv/PolicyKitKorvel",
                                                  "com.zorv.PolicyKitKorvel", "GetParameter",
                                                  g_variant_new("(s)", name), G_VARIANT_TYPE("(s)"),
                                                  G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
    if (!reply)
        return nullptr;
    char *value = nullptr;
    g_variant_get(reply, "(s)", &value);
    g_variant_unref(reply);
    return value;
}

} // namespace rixbench
