// SPDX-License-Identifier: MIT
#include "storage_lookup.h"

#include <gio/gio.h>

#include "dbus_call.h"
#include "glib_holders.h"
#include "precondition.h"
#include "rixutil.h"

namespace rix {

namespace {

constexpr const char *kDefaultStorageParameter = "root.Recording.DefaultDiskId";
constexpr const char *kService = "com.zorv.Storage";
constexpr const char *kPath = "/com/zorv/Storage";
constexpr const char *kInterface = "com.zorv.Storage";
// Counted from zero, so 2 is the third member; the error text for an unexpected reply has to agree
// with it.
constexpr gsize kMountDirMember = 2;

// Hands @reason on to @error as it came and fails.
bool fail_with(GError **error, ErrorPtr &reason)
{
    // g_propagate_error takes over the error, or frees it when the caller passed no place for one.
    // The holder must therefore release it first, or it would be freed twice.
    g_propagate_error(error, reason.release());
    return false;
}

} // namespace

GQuark storage_error_quark()
{
    return g_quark_from_static_string("RIX_utils_storage");
}

bool read_default_storage_id(char **storage_id, GError **error)
{
    char *id = rix_util_get_parameter(kDefaultStorageParameter);
    if (!id) {
        g_set_error_literal(error, storage_error_quark(), 0, "Failed to get the default storage id");
        return false;
    }
    *storage_id = id;
    return true;
}

bool look_up_mount_dir(const char *storage_id, char **mount_dir, GError **error)
{
    ErrorPtr reason;
    ConnectionPtr bus(g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, out(reason)));
    if (!bus)
        return fail_with(error, reason);
    // The proxy serves a single method call, so loading properties and subscribing to signals
    // would only add bus traffic.
    auto flags = static_cast<GDBusProxyFlags>(G_DBUS_PROXY_FLAGS_DO_NOT_LOAD_PROPERTIES |
                                              G_DBUS_PROXY_FLAGS_DO_NOT_CONNECT_SIGNALS);
    ProxyPtr proxy(g_dbus_proxy_new_sync(bus.get(), flags, nullptr, kService, kPath, kInterface, nullptr,
                                         out(reason)));
    if (!proxy)
        return fail_with(error, reason);
    // A GVariant string must be valid UTF-8, so the identifier is checked before g_variant_new
    // builds the argument from it.
    if (!is_dbus_string(storage_id)) {
        set_invalid_string_argument(error, "GetStorageInfo");
        return false;
    }
    VariantPtr reply(proxy_call_sync(proxy.get(), "GetStorageInfo", g_variant_new("(s)", storage_id), -1,
                                     out(reason)));
    if (!reply)
        return fail_with(error, reason);
    VariantPtr dir(reply_member(reply.get(), kMountDirMember, G_VARIANT_TYPE_STRING));
    if (!dir) {
        set_unexpected_reply(error, "GetStorageInfo", reply.get(), "a string as its third member");
        return false;
    }
    *mount_dir = g_variant_dup_string(dir.get(), nullptr);
    return true;
}

} // namespace rix

extern "C" {

gboolean rix_util_get_default_storage_id(char **storage_id, GError **error) noexcept
{
    RIX_RETURN_VAL_IF_FAIL(storage_id != NULL, FALSE);
    return rix::read_default_storage_id(storage_id, error) ? TRUE : FALSE;
}

gboolean rix_util_get_storage_mount_dir(const char *storage_id, char **mount_dir, GError **error) noexcept
{
    RIX_RETURN_VAL_IF_FAIL(storage_id != NULL, FALSE);
    RIX_RETURN_VAL_IF_FAIL(mount_dir != NULL, FALSE);
    return rix::look_up_mount_dir(storage_id, mount_dir, error) ? TRUE : FALSE;
}

} // extern "C"
