// SPDX-License-Identifier: MIT
/* The scenario key file of the simulator (format: README.md): parsed in
 * full first, so that a bad file changes nothing, then applied. */
#include "simulator.h"

#include <cstring>
#include <vector>

#include "glib_holders.h"
#include "parameters.h"
#include "properties.h"
#include "storage.h"

namespace rixsim {

namespace {

struct ScenarioProperty {
    std::string bus_name, path, interface, name;
    Value value;
    bool writable;
};

struct ScenarioData {
    std::vector<std::string> absent;
    std::vector<std::string> activatable;
    std::vector<std::pair<std::string, std::string>> parameters;
    std::vector<std::string> read_only_parameters;
    std::vector<Storage> storages;
    std::vector<ScenarioProperty> properties;
    struct SlowMethod {
        std::string interface;
        std::string method;
        unsigned delay_ms;
    };
    std::vector<SlowMethod> slow_methods;
};


// A missing group or key gives an empty list, since the loop ends at once on GLib's NULL. Empty
// items are dropped and the others stripped: "a; b;;" gives "a" and "b".
std::vector<std::string> list(GKeyFile *file, const char *group, const char *key)
{
    std::vector<std::string> items;
    rix::StrvPtr values(g_key_file_get_string_list(file, group, key, nullptr, nullptr));
    for (gchar **v = values.get(); v && *v; v++)
        if (**v)
            items.push_back(g_strstrip(*v));
    return items;
}

// A missing key and an empty value both give "", so callers need to test for emptiness alone.
std::string text(GKeyFile *file, const char *group, const char *key)
{
    rix::CharPtr value(g_key_file_get_string(file, group, key, nullptr));
    return value ? value.get() : "";
}

bool invalid(GError **error, const std::string &group, const std::string &why)
{
    g_set_error(error, G_KEY_FILE_ERROR, G_KEY_FILE_ERROR_INVALID_VALUE, "[%s]: %s", group.c_str(), why.c_str());
    return false;
}

bool parse_storage(GKeyFile *file, const char *group, ScenarioData &data, GError **error)
{
    Storage storage;
    // The caller has matched the 8-character prefix, so "storage sd1" gives the id "sd1".
    storage.id = group + 8; // after "storage "
    storage.mount_dir = text(file, group, "mount-dir");
    if (storage.id.empty() || storage.mount_dir.empty())
        return invalid(error, group, "a storage needs an id and a mount-dir");
    // These two are read only when present, so that the defaults of Storage stand; a missing size
    // or free is simply 0.
    if (g_key_file_has_key(file, group, "status", nullptr))
        storage.status = text(file, group, "status");
    if (g_key_file_has_key(file, group, "writable", nullptr))
        storage.writable = g_key_file_get_boolean(file, group, "writable", nullptr);
    storage.size = g_key_file_get_uint64(file, group, "size", nullptr);
    storage.free = g_key_file_get_uint64(file, group, "free", nullptr);
    data.storages.push_back(storage);
    return true;
}

bool parse_object(GKeyFile *file, const char *group, ScenarioData &data, GError **error)
{
    std::string bus = text(file, group, "bus");
    std::string path = text(file, group, "path");
    std::string interface = text(file, group, "interface");
    // The "" of a missing key fails these tests too.
    if (!g_dbus_is_name(bus.c_str()) || !g_variant_is_object_path(path.c_str()) ||
        !g_dbus_is_interface_name(interface.c_str()))
        return invalid(error, group, "an object needs a valid bus, path and interface");
    std::vector<std::string> read_only = list(file, group, "read-only");
    rix::StrvPtr keys(g_key_file_get_keys(file, group, nullptr, nullptr));
    for (gchar **key = keys.get(); key && *key; key++) {
        if (!g_str_has_prefix(*key, "property."))
            continue;
        std::string name = *key + 9;
        rix::CharPtr source(g_key_file_get_value(file, group, *key, nullptr));
        rix::ErrorPtr parse_error;
        // The text is in GVariant's own notation and decides the type: 5 is an int32, uint32 5 a
        // uint32 and 'on' a string.
        GVariant *value = g_variant_parse(nullptr, source.get(), nullptr, nullptr, rix::out(parse_error));
        if (!value)
            return invalid(error, group, name + ": " + parse_error->message);
        bool writable = true;
        for (const auto &r : read_only)
            if (r == name)
                writable = false;
        data.properties.push_back({bus, path, interface, name, make_value(value), writable});
    }
    return true;
}

bool parse_scenario(GKeyFile *file, ScenarioData &data, GError **error)
{
    data.absent = list(file, "services", "absent");
    data.activatable = list(file, "services", "activatable");
    data.read_only_parameters = list(file, "read-only-parameters", "names");
    rix::StrvPtr keys(g_key_file_get_keys(file, "parameters", nullptr, nullptr));
    for (gchar **key = keys.get(); key && *key; key++) {
        rix::CharPtr value(g_key_file_get_value(file, "parameters", *key, nullptr));
        // Values are taken raw: a parameter may hold any text, ';' included.
        data.parameters.emplace_back(*key, value ? value.get() : "");
    }
    rix::StrvPtr slow(g_key_file_get_keys(file, "slow-methods", nullptr, nullptr));
    for (gchar **key = slow.get(); key && *key; key++) {
        // INTERFACE.METHOD=milliseconds
        const char *dot = std::strrchr(*key, '.');
        GError *number_error = nullptr;
        gint delay = g_key_file_get_integer(file, "slow-methods", *key, &number_error);
        if (number_error)
            g_error_free(number_error);
        if (!dot || dot == *key || !dot[1] || number_error || delay <= 0)
            return invalid(error, "slow-methods", std::string(*key) + ": not INTERFACE.METHOD=milliseconds");
        data.slow_methods.push_back({std::string(*key, static_cast<size_t>(dot - *key)), dot + 1, static_cast<unsigned>(delay)});
    }
    rix::StrvPtr groups(g_key_file_get_groups(file, nullptr));
    for (gchar **group = groups.get(); group && *group; group++) {
        if (g_str_has_prefix(*group, "storage ") && !parse_storage(file, *group, data, error))
            return false;
        if (g_str_has_prefix(*group, "object ") && !parse_object(file, *group, data, error))
            return false;
    }
    return true;
}

void apply_scenario(Simulator &sim, const ScenarioData &data)
{
    for (const auto &name : data.absent)
        sim.set_service_present(name, false);
    for (const auto &name : data.activatable)
        sim.set_activatable(name, true);
    for (const auto &[name, value] : data.parameters)
        set_parameter(sim, name, value);
    for (const auto &name : data.read_only_parameters)
        set_parameter_writable(sim, name, false);
    for (const auto &storage : data.storages)
        set_storage(sim, storage);
    for (const auto &p : data.properties)
        set_property(sim, p.bus_name, p.path, p.interface, p.name, g_variant_ref(p.value.get()), p.writable);
    for (const auto &slow : data.slow_methods)
        sim.arm_fault(slow.interface, slow.method, Fault::slow(slow.delay_ms));
}

} // namespace

bool Simulator::load_scenario_data(const std::string &data, GError **error)
{
    rix::KeyFilePtr file(g_key_file_new());
    if (!g_key_file_load_from_data(file.get(), data.c_str(), data.size(), G_KEY_FILE_NONE, error))
        return false;
    ScenarioData scenario;
    if (!parse_scenario(file.get(), scenario, error))
        return false;
    reset();
    apply_scenario(*this, scenario);
    for (LoadHandler load : scenario_loaders()) {
        if (!load(*this, file.get(), error)) {
            reset();
            return false;
        }
    }
    return true;
}

bool Simulator::load_scenario_file(const std::string &path, GError **error)
{
    rix::CharPtr contents;
    gsize length = 0;
    if (!g_file_get_contents(path.c_str(), rix::out(contents), &length, error))
        return false;
    return load_scenario_data(std::string(contents.get(), length), error);
}

} // namespace rixsim
