/* SPDX-License-Identifier: MIT */
/* The library's synchronous D-Bus calls and the checks around them. The
 * calls pass no expected reply type, so a reply is read only after its shape
 * has been checked here; a reply of another shape, like an argument that
 * D-Bus cannot carry, becomes a GError of the call instead of a GLib critical
 * or a read of garbage. A call too large for the bus is never sent: the bus
 * daemon would drop the shared connection, and with it every later call of
 * the process. */
#pragma once

#include <gio/gio.h>

namespace rix {

// The bus daemon's default limit on the size of one message.
constexpr gsize kMaxMessageSize = 32 * 1024 * 1024;

// g_dbus_connection_call_sync (no reply type, no flags, no cancellable) of a
// call whose message fits in kMaxMessageSize; a larger one is not sent: NULL
// with @error set (G_DBUS_ERROR_LIMITS_EXCEEDED). @arguments may be NULL; a
// floating one is consumed.
GVariant *call_sync(GDBusConnection *bus, const char *bus_name, const char *object_path,
                    const char *interface_name, const char *method, GVariant *arguments, int timeout_ms,
                    GError **error);

// call_sync() of a method whose reply must be of exactly @reply_type: a reply
// of another type is dropped, NULL with @error set (set_unexpected_reply).
GVariant *call_sync_of_type(GDBusConnection *bus, const char *bus_name, const char *object_path,
                            const char *interface_name, const char *method, GVariant *arguments, int timeout_ms,
                            const char *reply_type, GError **error);

// The same through @proxy (g_dbus_proxy_call_sync).
GVariant *proxy_call_sync(GDBusProxy *proxy, const char *method, GVariant *arguments, int timeout_ms,
                          GError **error);

// TRUE if @text can travel as a D-Bus string (not NULL, valid UTF-8).
bool is_dbus_string(const char *text);

// TRUE if @bus_name and @object_path can address a call; otherwise FALSE
// with @error set (G_DBUS_ERROR_INVALID_ARGS) naming the bad one.
bool check_call_target(const char *bus_name, const char *object_path, GError **error);

// Sets @error (G_DBUS_ERROR_INVALID_ARGS): an argument of @method is not a
// D-Bus string.
void set_invalid_string_argument(GError **error, const char *method);

// Member @index of the reply tuple @reply when it has one of type @type:
// a new reference. NULL otherwise.
GVariant *reply_member(GVariant *reply, gsize index, const GVariantType *type);

// Sets @error (G_IO_ERROR_INVALID_DATA): the reply @reply of @method lacks
// @expected, a description such as "a string as its first member".
void set_unexpected_reply(GError **error, const char *method, GVariant *reply, const char *expected);

} // namespace rix
