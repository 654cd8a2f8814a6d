// SPDX-License-Identifier: MIT
/* The system-operations service "com.zorv.Sim.SystemOperations": what the
 * privileged system-operations client asks of the camera (clock, reboot,
 * service control, release file, log files, link speed), recorded and
 * answered with a result a test chooses. */
#include "system_operations.h"

#include <cstdio>
#include <map>
#include <mutex>

#include "glib_holders.h"

namespace rixsim {

namespace {

const char *const kMethods =
    "<method name='SetTime'>"
    "<arg name='microseconds' type='x' direction='in'/><arg name='result' type='i' direction='out'/>"
    "</method>"
    "<method name='Reboot'><arg name='result' type='i' direction='out'/></method>"
    "<method name='ReloadService'>"
    "<arg name='service' type='s' direction='in'/><arg name='result' type='i' direction='out'/>"
    "</method>"
    "<method name='RestartService'>"
    "<arg name='service' type='s' direction='in'/><arg name='result' type='i' direction='out'/>"
    "</method>"
    "<method name='UpdateReleaseFile'>"
    "<arg name='release' type='s' direction='in'/><arg name='result' type='i' direction='out'/>"
    "</method>"
    "<method name='ReadLogFile'>"
    "<arg name='name' type='s' direction='in'/><arg name='result' type='i' direction='out'/>"
    "<arg name='contents' type='s' direction='out'/>"
    "</method>"
    "<method name='GetNetworkSpeedDuplex'>"
    "<arg name='interface' type='s' direction='in'/><arg name='result' type='i' direction='out'/>"
    "<arg name='speed' type='i' direction='out'/><arg name='duplex' type='i' direction='out'/>"
    "</method>"
    "<method name='SimRequests'><arg name='requests' type='as' direction='out'/></method>";

struct Link {
    int speed;
    int duplex;
};

struct State {
    std::map<std::string, int> results;
    std::map<std::string, std::string> log_files;
    std::map<std::string, Link> links;
};

// Per simulator, all behind one lock of their own.
std::mutex states_mutex;
std::map<const Simulator *, State> states;

State &state_of(const Simulator &sim) { return states[&sim]; }

// The client's result for @method: the test's, or @normal.
int result_of(Simulator &sim, const char *method, int normal)
{
    std::lock_guard<std::mutex> lock(states_mutex);
    const State &state = state_of(sim);
    auto forced = state.results.find(method);
    return forced != state.results.end() ? forced->second : normal;
}

// Copies the entry @name of @table into *@entry: 1 if there is one, else 0.
template <typename Entry>
int look_up(const Simulator &sim, std::map<std::string, Entry> State::*table, const char *name, Entry *entry)
{
    std::lock_guard<std::mutex> lock(states_mutex);
    const auto &entries = state_of(sim).*table;
    auto found = entries.find(name);
    if (found == entries.end())
        return 0;
    *entry = found->second;
    return 1;
}

std::string request_text(const Call &call)
{
    std::string text = call.method;
    GVariant *arguments = call.arguments.get();
    for (gsize i = 0; arguments && i < g_variant_n_children(arguments); i++) {
        rix::VariantPtr child(g_variant_get_child_value(arguments, i));
        text += ' ';
        if (g_variant_is_of_type(child.get(), G_VARIANT_TYPE_STRING))
            text += g_variant_get_string(child.get(), nullptr);
        else
            text += rix::CharPtr(g_variant_print(child.get(), FALSE)).get();
    }
    return text;
}

void handle(Simulator &sim, GDBusMethodInvocation *invocation, const char *method, GVariant *parameters)
{
    GVariant *reply;
    if (g_str_equal(method, "ReadLogFile")) {
        const char *name = nullptr;
        g_variant_get(parameters, "(&s)", &name);
        std::string contents;
        int found = look_up(sim, &State::log_files, name, &contents);
        reply = g_variant_new("(is)", result_of(sim, method, found), contents.c_str());
    } else if (g_str_equal(method, "GetNetworkSpeedDuplex")) {
        const char *name = nullptr;
        g_variant_get(parameters, "(&s)", &name);
        Link link = {0, 0};
        int found = look_up(sim, &State::links, name, &link);
        reply = g_variant_new("(iii)", result_of(sim, method, found), link.speed, link.duplex);
    } else if (g_str_equal(method, "SimRequests")) {
        GVariantBuilder builder;
        g_variant_builder_init(&builder, G_VARIANT_TYPE("as"));
        for (const std::string &request : system_requests(sim))
            g_variant_builder_add(&builder, "s", request.c_str());
        reply = g_variant_new("(as)", &builder);
    } else { // SetTime, Reboot, ReloadService, RestartService, UpdateReleaseFile
        reply = g_variant_new("(i)", result_of(sim, method, 1));
    }
    g_dbus_method_invocation_return_value(invocation, reply);
}

void reset(Simulator &sim)
{
    std::lock_guard<std::mutex> lock(states_mutex);
    state_of(sim) = State();
}

// [system-operations]: result.METHOD=N, log.NAME=contents, link.INTERFACE=SPEED DUPLEX
bool load(Simulator &sim, GKeyFile *scenario, GError **error)
{
    const char *group = "system-operations";
    if (!g_key_file_has_group(scenario, group))
        return true;
    State loaded;
    rix::StrvPtr keys(g_key_file_get_keys(scenario, group, nullptr, nullptr));
    for (gchar **key = keys.get(); key && *key; key++) {
        rix::CharPtr value(g_key_file_get_value(scenario, group, *key, nullptr));
        const std::string name(*key);
        Link link;
        char end;
        if (g_str_has_prefix(*key, "result.")) {
            loaded.results[name.substr(7)] = static_cast<int>(g_ascii_strtoll(value.get(), nullptr, 10));
        } else if (g_str_has_prefix(*key, "log.")) {
            rix::CharPtr text(g_key_file_get_string(scenario, group, *key, nullptr));
            loaded.log_files[name.substr(4)] = text ? text.get() : "";
        } else if (g_str_has_prefix(*key, "link.") &&
                   std::sscanf(value.get(), "%d %d%c", &link.speed, &link.duplex, &end) == 2) {
            loaded.links[name.substr(5)] = link;
        } else {
            g_set_error(error, G_KEY_FILE_ERROR, G_KEY_FILE_ERROR_INVALID_VALUE,
                        "[%s] %s=%s is not a result, log file or link", group, *key, value.get());
            return false;
        }
    }
    std::lock_guard<std::mutex> lock(states_mutex);
    state_of(sim) = std::move(loaded);
    return true;
}

} // namespace

std::vector<std::string> system_requests(const Simulator &sim)
{
    std::vector<std::string> requests;
    for (const Call &call : sim.calls())
        if (call.interface == kSystemOperationsInterface && !g_str_has_prefix(call.method.c_str(), "Sim"))
            requests.push_back(request_text(call));
    return requests;
}

void set_system_result(Simulator &sim, const std::string &method, int result)
{
    std::lock_guard<std::mutex> lock(states_mutex);
    state_of(sim).results[method] = result;
}

void set_log_file(Simulator &sim, const std::string &name, const std::string &contents)
{
    std::lock_guard<std::mutex> lock(states_mutex);
    state_of(sim).log_files[name] = contents;
}

void set_network_link(Simulator &sim, const std::string &interface_name, int speed, int duplex)
{
    std::lock_guard<std::mutex> lock(states_mutex);
    state_of(sim).links[interface_name] = {speed, duplex};
}

void add_system_operations_service(Simulator &sim)
{
    sim.add_service({kSystemOperationsBusName, kSystemOperationsPath, kSystemOperationsInterface, kMethods,
                     handle, reset, load});
}

} // namespace rixsim
