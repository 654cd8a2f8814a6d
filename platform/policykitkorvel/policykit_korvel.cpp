// SPDX-License-Identifier: MIT
/* The parameter-client stand-in: writes go to the simulated camera's
 * parameter service, which answers a refused write with a D-Bus error. */
#include "policykit_korvel.h"
#include "policykit_korvel_control.h"

#include <gio/gio.h>

#include "call_control.h"

namespace {

// Turns each parameter write or sync into one blocking D-Bus method call on the system bus. Both
// entry points pass through admit, which records the caller and may return a test's result
// instead, and then through call_service, which maps the outcome to 0 or -1.
constexpr const char *bus_name = "com.zorv.PolicyKitKorvel";
constexpr const char *object_path = "/com/zorv/PolicyKitKorvel";
constexpr const char *interface_name = "com.zorv.PolicyKitKorvel";

platform_standin::CallControl<POLICYKIT_KORVEL_CALL_SYNC_PARAMETERS + 1> control;
platform_standin::CallRecorder recorder;

// Counts and records the call; false with *@result set when a test made it
// fail, an error set for a result other than 0.
bool admit(PolicyKitKorvelCall call, int *result, GError **error)
{
    // Recording comes first, so a call that a test makes fail still shows up with its thread.
    recorder.record();
    if (control.admit(call, result))
        return true;
    // A forced result of 0 skips the service yet looks like success, so no error is set.
    if (*result != 0)
        g_set_error(error, G_IO_ERROR, G_IO_ERROR_FAILED, "the parameter client failed (%d)", *result);
    return false;
}

int call_service(const char *method, GVariant *parameters, GError **error)
{
    GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, error);
    if (bus == nullptr) {
        // The parameters are still floating because no call consumed them; sinking and dropping
        // the reference frees them.
        if (parameters)
            g_variant_unref(g_variant_ref_sink(parameters));
        return -1;
    }
    // Consumes the floating parameters. A reply that is not an empty tuple counts as an error, and
    // the timeout of -1 selects GLib's default.
    GVariant *reply = g_dbus_connection_call_sync(bus, bus_name, object_path, interface_name,
                                                  method, parameters, G_VARIANT_TYPE("()"),
                                                  G_DBUS_CALL_FLAGS_NONE, -1, nullptr, error);
    g_object_unref(bus);
    if (reply == nullptr)
        return -1;
    g_variant_unref(reply);
    return 0;
}

} // namespace

extern "C" {

int policykit_korvel_set_param(const char *name, const char *value, GError **error)
{
    int result;
    if (!admit(POLICYKIT_KORVEL_CALL_SET_PARAM, &result, error))
        return result;
    // Checked after admit, so rejected arguments count as calls; the "s" format below cannot take
    // NULL.
    if (name == nullptr || value == nullptr) {
        g_set_error(error, G_IO_ERROR, G_IO_ERROR_INVALID_ARGUMENT, "no parameter name or value");
        return -1;
    }
    return call_service("SimSetParameter", g_variant_new("(ss)", name, value), error);
}

int policykit_korvel_sync_parameters(GError **error)
{
    int result;
    if (!admit(POLICYKIT_KORVEL_CALL_SYNC_PARAMETERS, &result, error))
        return result;
    return call_service("SimSyncParameters", nullptr, error);
}

void policykit_korvel_control_reset(void)
{
    control.reset();
    recorder.reset();
}

void policykit_korvel_control_fail(PolicyKitKorvelCall call, unsigned successes, int result)
{
    control.fail(call, successes, result);
}

unsigned policykit_korvel_control_calls(PolicyKitKorvelCall call)
{
    return control.calls(call);
}

GThread *policykit_korvel_control_last_thread(void)
{
    return recorder.last_thread();
}

} // extern "C"
