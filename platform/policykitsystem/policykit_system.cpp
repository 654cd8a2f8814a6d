// SPDX-License-Identifier: MIT
/* The system-operations stand-in: each call is one method call to the
 * simulated camera's system-operations service, whose reply starts with the
 * client's result. */
#include "policykit_system.h"
#include "policykit_system_control.h"

#include <gio/gio.h>

#include <atomic>

#include "call_control.h"

namespace {

// Forwards each system operation as one blocking D-Bus call on the system bus and unpacks the
// typed reply. An entry point records the call, then request sends it and returns a reply only
// when the first member, the service's result, is non-zero. So transport errors and refusals both
// reach the caller as 0 with @error set. Operations without further output share simple_request,
// while the log and network queries unpack their extra members themselves.
constexpr const char *bus_name = "com.zorv.Sim.SystemOperations";
constexpr const char *object_path = "/com/zorv/Sim/SystemOperations";
constexpr const char *interface_name = "com.zorv.Sim.SystemOperations";

platform_standin::CallControl<POLICYKIT_SYSTEM_CALL_GET_NETWORK_SPEED_DUPLEX + 1> control;
platform_standin::CallRecorder recorder;
// Holds the caller's pointer, not a copy; atomic because it may be set on one thread and read on
// another.
std::atomic<const char *> failure_contents{nullptr};

void record(PolicyKitSystemCall call)
{
    recorder.record();
    // The answer is ignored: the control serves here to count calls, not to make them fail.
    control.admit(call);
}

/* Calls @method with @parameters (floating, consumed) and returns the reply
 * if its type is @reply_type and its result (first member) is non-zero;
 * NULL, with @error set, otherwise. */
GVariant *request(const char *method, GVariant *parameters, const char *reply_type,
                  GError **error)
{
    GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, error);
    if (bus == nullptr) {
        // No call took over the floating parameters, so they are sunk and released here.
        if (parameters)
            g_variant_unref(g_variant_ref_sink(parameters));
        return nullptr;
    }
    // GLib checks the reply against @reply_type and fails on a mismatch, so the callers can unpack
    // it with the same format.
    GVariant *reply = g_dbus_connection_call_sync(bus, bus_name, object_path, interface_name,
                                                  method, parameters,
                                                  G_VARIANT_TYPE(reply_type),
                                                  G_DBUS_CALL_FLAGS_NONE, -1, nullptr, error);
    g_object_unref(bus);
    if (reply == nullptr)
        return nullptr;
    gint32 result = 0;
    // Each reply type used here starts with an "i", so this works for "(i)", "(is)" and "(iii)"
    // alike.
    g_variant_get_child(reply, 0, "i", &result);
    // A refusal arrives as a normal reply with result 0, so GLib has set no error and one is made
    // here.
    if (result == 0) {
        g_variant_unref(reply);
        g_set_error(error, G_IO_ERROR, G_IO_ERROR_FAILED, "%s refused", method);
        return nullptr;
    }
    return reply;
}

int simple_request(PolicyKitSystemCall call, const char *method, GVariant *parameters, GError **error)
{
    record(call);
    GVariant *reply = request(method, parameters, "(i)", error);
    if (reply == nullptr)
        return 0;
    // request has ruled out 0, so a returned 0 means failure; other values, negative ones
    // included, pass through unchanged.
    gint32 result;
    g_variant_get(reply, "(i)", &result);
    g_variant_unref(reply);
    return result;
}

} // namespace

extern "C" {

int policykit_system_set_time(gint64 microseconds, GError **error)
{
    return simple_request(POLICYKIT_SYSTEM_CALL_SET_TIME, "SetTime", g_variant_new("(x)", microseconds), error);
}

int policykit_system_reboot(GError **error)
{
    return simple_request(POLICYKIT_SYSTEM_CALL_REBOOT, "Reboot", nullptr, error);
}

int policykit_system_reload_service(const char *service, GError **error)
{
    // A D-Bus string cannot be NULL, so a missing name is sent as an empty one and the service
    // decides what to do with it.
    return simple_request(POLICYKIT_SYSTEM_CALL_RELOAD_SERVICE, "ReloadService", g_variant_new("(s)", service ? service : ""),
                          error);
}

int policykit_system_restart_service(const char *service, GError **error)
{
    return simple_request(POLICYKIT_SYSTEM_CALL_RESTART_SERVICE, "RestartService",
                          g_variant_new("(s)", service ? service : ""), error);
}

int policykit_system_update_release_file(const char *release, GError **error)
{
    return simple_request(POLICYKIT_SYSTEM_CALL_UPDATE_RELEASE_FILE, "UpdateReleaseFile",
                          g_variant_new("(s)", release ? release : ""), error);
}

int policykit_system_read_log_file(const char *log_name, char **contents, GError **error)
{
    record(POLICYKIT_SYSTEM_CALL_READ_LOG_FILE);
    GVariant *reply = request("ReadLogFile", g_variant_new("(s)", log_name ? log_name : ""),
                              "(is)", error);
    if (reply == nullptr) {
        // Without a test's text, *@contents stays untouched on failure. With it, the caller
        // receives the very pointer the test set, which it does not own and must not free.
        if (contents && failure_contents.load())
            *contents = const_cast<char *>(failure_contents.load());
        return 0;
    }
    gint32 result;
    gchar *text;
    // The "s" format allocates a copy, so the text remains valid after the reply is released.
    g_variant_get(reply, "(is)", &result, &text);
    g_variant_unref(reply);
    // On success the caller owns the text and frees it with g_free; with no destination it is
    // freed here.
    if (contents)
        *contents = text;
    else
        g_free(text);
    return result;
}

int policykit_system_get_network_speed_duplex(const char *interface_name, int *speed,
                                              int *duplex, GError **error)
{
    record(POLICYKIT_SYSTEM_CALL_GET_NETWORK_SPEED_DUPLEX);
    GVariant *reply = request("GetNetworkSpeedDuplex",
                              g_variant_new("(s)", interface_name ? interface_name : ""),
                              "(iii)", error);
    if (reply == nullptr)
        return 0;
    gint32 result, link_speed, link_duplex;
    g_variant_get(reply, "(iii)", &result, &link_speed, &link_duplex);
    g_variant_unref(reply);
    // Either output may be NULL when the caller wants just the other; on failure neither is
    // written.
    if (speed)
        *speed = link_speed;
    if (duplex)
        *duplex = link_duplex;
    return result;
}

void policykit_system_control_reset(void)
{
    control.reset();
    recorder.reset();
    failure_contents.store(nullptr);
}

unsigned policykit_system_control_calls(PolicyKitSystemCall call)
{
    return control.calls(call);
}

GThread *policykit_system_control_last_thread(void)
{
    return recorder.last_thread();
}

void policykit_system_control_set_failure_contents(const char *contents)
{
    // The string must stay valid until it is replaced or reset and no caller still uses the
    // pointer it was handed.
    failure_contents.store(contents);
}

} // extern "C"
