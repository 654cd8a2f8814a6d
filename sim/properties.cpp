// SPDX-License-Identifier: MIT
/* Properties behind "org.freedesktop.DBus.Properties": a store of values by
 * object and interface, each object's <property> elements given to the host
 * so that GDBus checks the type of every written value. */
#include "properties.h"

#include <map>
#include <mutex>

namespace rixsim {

namespace {

struct Property {
    Value value;
    bool writable = true;
};

struct Object {
    std::string bus_name;
    std::string path;
    std::string interface;
    std::map<std::string, Property> properties;
};

struct Objects {
    std::map<std::pair<std::string, std::string>, Object> by_path; // and interface
};

// Held by each change from its store to the host, so that the host gets an
// object's descriptions in the order of the changes. Taken before the
// simulator's lock, and never by a call's handler.
std::mutex changes_mutex;

std::string properties_xml(const Object &object)
{
    std::string xml;
    for (const auto &[name, property] : object.properties)
        xml += "<property name='" + name + "' type='" + g_variant_get_type_string(property.value.get()) +
               "' access='readwrite'/>";
    return xml;
}

void refuse(GDBusMethodInvocation *invocation, const char *name, const char *message)
{
    g_dbus_method_invocation_return_dbus_error(invocation, name, message);
}

void handle(Simulator &sim, GDBusMethodInvocation *invocation, const char *method, GVariant *parameters)
{
    const char *interface = nullptr;
    g_variant_get_child(parameters, 0, "&s", &interface);
    std::unique_lock<std::recursive_mutex> lock = sim.lock();
    auto &objects = sim.state<Objects>().by_path;
    auto it = objects.find({g_dbus_method_invocation_get_object_path(invocation), interface});
    if (it == objects.end()) {
        lock.unlock();
        refuse(invocation, "org.freedesktop.DBus.Error.UnknownObject", "No such object");
        return;
    }
    auto &properties = it->second.properties;
    if (g_str_equal(method, "GetAll")) {
        GVariantBuilder builder;
        g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
        for (const auto &[name, property] : properties)
            g_variant_builder_add(&builder, "{sv}", name.c_str(), property.value.get());
        lock.unlock();
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(a{sv})", &builder));
        return;
    }
    const char *name = nullptr;
    g_variant_get_child(parameters, 1, "&s", &name);
    auto p = properties.find(name);
    if (p == properties.end()) {
        lock.unlock();
        refuse(invocation, "org.freedesktop.DBus.Error.UnknownProperty", "No such property");
        return;
    }
    if (g_str_equal(method, "Get")) {
        GVariant *reply = g_variant_new("(v)", p->second.value.get());
        lock.unlock();
        g_dbus_method_invocation_return_value(invocation, reply);
        return;
    }
    // Set: GDBus has checked the value's type against the property's.
    if (!p->second.writable) {
        lock.unlock();
        refuse(invocation, kPropertyReadOnly, "Property is read-only");
        return;
    }
    GVariant *value = nullptr;
    g_variant_get_child(parameters, 2, "v", &value);
    p->second.value = make_value(value);
    lock.unlock();
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

void reset(Simulator &sim)
{
    std::lock_guard<std::mutex> changes(changes_mutex);
    std::map<std::pair<std::string, std::string>, Object> objects;
    {
        auto lock = sim.lock();
        objects.swap(sim.state<Objects>().by_path);
    }
    for (const auto &[key, object] : objects)
        sim.set_interface_properties(object.bus_name, object.path, object.interface, "", nullptr);
}

} // namespace

void add_property_service(Simulator &sim)
{
    sim.add_hooks({reset, nullptr, nullptr, nullptr});
}

void set_property(Simulator &sim, const std::string &bus_name, const std::string &path,
                  const std::string &interface, const std::string &name, GVariant *value, bool writable)
{
    Value v = make_value(value);
    std::lock_guard<std::mutex> changes(changes_mutex);
    std::string xml;
    std::string owner;
    {
        auto lock = sim.lock();
        Object &object = sim.state<Objects>().by_path[{path, interface}];
        if (object.path.empty())
            object = {bus_name, path, interface, {}};
        object.properties[name] = {v, writable};
        xml = properties_xml(object);
        owner = object.bus_name;
    }
    sim.set_interface_properties(owner, path, interface, xml, handle);
}

Value property(const Simulator &sim, const std::string &path, const std::string &interface,
               const std::string &name)
{
    auto lock = sim.lock();
    const auto &objects = sim.state<Objects>().by_path;
    auto it = objects.find({path, interface});
    if (it == objects.end())
        return nullptr;
    auto p = it->second.properties.find(name);
    return p == it->second.properties.end() ? nullptr : p->second.value;
}

} // namespace rixsim
