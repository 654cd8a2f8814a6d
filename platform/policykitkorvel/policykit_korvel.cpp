/* The parameter-client stand-in: writes go to the simulated camera's
 * parameter service, which answers a refused write with a D-Bus error. */
#include "policykit_korvel.h"
#include "policykit_korvel_control.h"

#include <gio/gio.h>

#include <map>
#include <mutex>
#include <string>

namespace {

// Sends parameter writes and sync requests to a D-Bus service as blocking calls on the system bus.
// Both client calls first go through record, which notes the call's name and thread and looks for
// a forced result; only without one can call_service make the round trip. state_mutex guards the
// notes and the forced results and is released before the bus is used, so a slow service does not
// hold up the test functions.
constexpr const char *bus_name = "com.zorv.PolicyKitKorvel";
constexpr const char *object_path = "/com/zorv/PolicyKitKorvel";
constexpr const char *interface_name = "com.zorv.PolicyKitKorvel";

std::mutex state_mutex;
std::string last_call;
GThread *last_thread = nullptr;
std::map<std::string, int> forced_results;

// Records the call; TRUE with *@result set when a test made it fail.
bool record(const char *call, int *result)
{
    std::lock_guard<std::mutex> lock(state_mutex);
    last_call = call;
    last_thread = g_thread_self();
    // An entry of 0 counts as forced too: the call then reports success without reaching the
    // service.
    auto forced = forced_results.find(call);
    if (forced == forced_results.end())
        return false;
    *result = forced->second;
    return true;
}

int call_service(const char *method, GVariant *parameters, GError **error)
{
    GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, error);
    if (bus == nullptr) {
        // The parameters arrive floating and the D-Bus call would have consumed them; without a
        // bus they must be sunk and released here, or they would leak.
        if (parameters)
            g_variant_unref(g_variant_ref_sink(parameters));
        return -1;
    }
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
    if (record(__func__, &result)) {
        if (result != 0)
            g_set_error(error, G_IO_ERROR, G_IO_ERROR_FAILED, "set_param failed");
        return result;
    }
    // Comes after record, so a rejected call still shows as the last one, and before
    // g_variant_new, whose s format takes no NULL.
    if (name == nullptr || value == nullptr) {
        g_set_error(error, G_IO_ERROR, G_IO_ERROR_INVALID_ARGUMENT, "no parameter name or value");
        return -1;
    }
    return call_service("SimSetParameter", g_variant_new("(ss)", name, value), error);
}

int policykit_korvel_sync_parameters(GError **error)
{
    int result;
    if (record(__func__, &result)) {
        if (result != 0)
            g_set_error(error, G_IO_ERROR, G_IO_ERROR_FAILED, "sync_parameters failed");
        return result;
    }
    return call_service("SimSyncParameters", nullptr, error);
}

void policykit_korvel_test_fail(const char *call, int result)
{
    std::lock_guard<std::mutex> lock(state_mutex);
    // The key is compared with the client function's own name, so any other spelling has no
    // effect. A second entry for the same call replaces the first.
    forced_results[call] = result;
}

void policykit_korvel_test_reset(void)
{
    std::lock_guard<std::mutex> lock(state_mutex);
    // The last call and its thread are kept.
    forced_results.clear();
}

gchar *policykit_korvel_test_last_call(void)
{
    std::lock_guard<std::mutex> lock(state_mutex);
    // Copied under the lock, because another thread may replace last_call at any moment.
    return last_call.empty() ? nullptr : g_strdup(last_call.c_str());
}

GThread *policykit_korvel_test_last_thread(void)
{
    std::lock_guard<std::mutex> lock(state_mutex);
    return last_thread;
}

} // extern "C"
