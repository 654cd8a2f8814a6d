// SPDX-License-Identifier: MIT
#include "dbus_call.h"

#include <cstring>

#include "glib_holders.h"
#include "log.h"

namespace rix {

namespace {

// D-Bus marshalling takes a few times the bytes of a value's GVariant form at
// most (eight for an array of one-byte structures): a call this much smaller
// than the limit fits without being measured.
constexpr gsize kSurelyFits = kMaxMessageSize / 16;

// TRUE if the method call fits in one message; otherwise FALSE with @error
// set. @arguments is not floating.
bool fits_in_one_message(const char *bus_name, const char *object_path, const char *interface_name,
                         const char *method, GVariant *arguments, GError **error)
{
    // The names count too, since they travel in the message header alongside the body.
    gsize estimate = (arguments ? g_variant_get_size(arguments) : 0) + std::strlen(shown(bus_name)) +
                     std::strlen(shown(object_path)) + std::strlen(shown(interface_name)) +
                     std::strlen(shown(method));
    if (estimate <= kSurelyFits)
        return true;

    // Near the limit the message is measured as it would be sent.
    Owned<GDBusMessage, g_object_unref> message(
        g_dbus_message_new_method_call(bus_name, object_path, interface_name, method));
    // The message takes its own reference here and drops it when destroyed. A floating value would
    // be consumed instead, leaving nothing for the real send.
    if (arguments)
        g_dbus_message_set_body(message.get(), arguments);
    gsize size = 0;
    CharPtr blob(reinterpret_cast<gchar *>(
        g_dbus_message_to_blob(message.get(), &size, G_DBUS_CAPABILITY_FLAGS_NONE, error)));
    // GLib has already filled in @error when serialising fails.
    if (!blob)
        return false;
    if (size <= kMaxMessageSize)
        return true;
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_LIMITS_EXCEEDED,
                "A call of %s exceeds the bus's limit of %" G_GSIZE_FORMAT " bytes per message", shown(method),
                kMaxMessageSize);
    return false;
}

} // namespace

GVariant *call_sync(GDBusConnection *bus, const char *bus_name, const char *object_path,
                    const char *interface_name, const char *method, GVariant *arguments, int timeout_ms,
                    GError **error)
{
    // Sinking claims a floating value and merely adds a reference to any other. The value thus
    // outlives the measuring message, and floating arguments are freed even when the call is
    // refused.
    VariantPtr sunk(arguments ? g_variant_ref_sink(arguments) : nullptr);
    if (!fits_in_one_message(bus_name, object_path, interface_name, method, sunk.get(), error))
        return nullptr;
    return g_dbus_connection_call_sync(bus, bus_name, object_path, interface_name, method, sunk.get(), nullptr,
                                       G_DBUS_CALL_FLAGS_NONE, timeout_ms, nullptr, error);
}

GVariant *call_sync_of_type(GDBusConnection *bus, const char *bus_name, const char *object_path,
                            const char *interface_name, const char *method, GVariant *arguments, int timeout_ms,
                            const char *reply_type, GError **error)
{
    VariantPtr reply(call_sync(bus, bus_name, object_path, interface_name, method, arguments, timeout_ms, error));
    // D-Bus replies are tuples, so a single string is expected as "(s)", not "s". A null reply
    // skips this check and keeps the error from call_sync.
    if (reply && !g_variant_is_of_type(reply.get(), G_VARIANT_TYPE(reply_type))) {
        set_unexpected_reply(error, method, reply.get(), reply_type);
        return nullptr;
    }
    return reply.release();
}

GVariant *proxy_call_sync(GDBusProxy *proxy, const char *method, GVariant *arguments, int timeout_ms,
                          GError **error)
{
    VariantPtr sunk(arguments ? g_variant_ref_sink(arguments) : nullptr);
    if (!fits_in_one_message(g_dbus_proxy_get_name(proxy), g_dbus_proxy_get_object_path(proxy),
                             g_dbus_proxy_get_interface_name(proxy), method, sunk.get(), error))
        return nullptr;
    // A timeout_ms of -1 selects the proxy's own default timeout.
    return g_dbus_proxy_call_sync(proxy, method, sunk.get(), G_DBUS_CALL_FLAGS_NONE, timeout_ms, nullptr, error);
}

bool is_dbus_string(const char *text)
{
    return text && g_utf8_validate(text, -1, nullptr);
}

bool check_call_target(const char *bus_name, const char *object_path, GError **error)
{
    // Unique names such as ":1.42" pass as well as well-known ones such as "org.example.App".
    if (!bus_name || !g_dbus_is_name(bus_name)) {
        // The rejected text is quoted only if it is UTF-8, to keep the error message itself valid.
        g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS, "Not a valid bus name: %s",
                    is_dbus_string(bus_name) ? bus_name : "(null or not UTF-8)");
        return false;
    }
    // "/" and "/org/example" pass; "/org/" fails because of its trailing slash.
    if (!object_path || !g_variant_is_object_path(object_path)) {
        g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS, "Not a valid object path: %s",
                    is_dbus_string(object_path) ? object_path : "(null or not UTF-8)");
        return false;
    }
    return true;
}

void set_invalid_string_argument(GError **error, const char *method)
{
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                "An argument of %s is NULL or not valid UTF-8", shown(method));
}

GVariant *reply_member(GVariant *reply, gsize index, const GVariantType *type)
{
    // A two-member tuple accepts index 0 or 1; index 2 gives null. No error is set, so callers
    // must report the failure themselves.
    if (!reply || !g_variant_is_of_type(reply, G_VARIANT_TYPE_TUPLE) || g_variant_n_children(reply) <= index)
        return nullptr;
    // This is a new reference: it is released on a type mismatch, otherwise the caller owns it and
    // may keep it after the reply is gone.
    GVariant *member = g_variant_get_child_value(reply, index);
    if (!g_variant_is_of_type(member, type)) {
        g_variant_unref(member);
        return nullptr;
    }
    return member;
}

void set_unexpected_reply(GError **error, const char *method, GVariant *reply, const char *expected)
{
    g_set_error(error, G_IO_ERROR, G_IO_ERROR_INVALID_DATA, "Method %s returned type %s, expected %s",
                shown(method), reply ? g_variant_get_type_string(reply) : "(none)", expected);
}

} // namespace rix
