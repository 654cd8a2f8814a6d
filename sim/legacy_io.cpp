// SPDX-License-Identifier: MIT
/* The legacy I/O configuration service
 * "com.zorv.Configuration.Legacy.IOControl1.IOPort": one object per input,
 * whose property "Trig" of "com.zorv.Configuration.Legacy.IOControl1.Input"
 * is written as a byte string (a string is taken too) and read back as a
 * string. GDBus would refuse a write whose type differs from the property's,
 * so each object serves "org.freedesktop.DBus.Properties" itself. */
#include "io_ports.h"

#include <cstring>

#include "glib_holders.h"

namespace rixsim {

namespace {

// Serves the trigger state of inputs as a D-Bus property, with Get, Set and GetAll handled as
// plain methods. handle takes the input's index from the object path, checks the interface and
// property names, and answers with what input_trig returns; a Set goes through set_trig, which has
// written_text decode the value and stores it with set_input_trig. No state is kept here, so each
// call sees what the port table holds at that moment.
constexpr const char *kTrig = "Trig";

// The value of Set is declared as a variant, so a write of any type gets as far as written_text,
// which decides what to take.
const char *const kMethods =
    "<method name='Get'>"
    "<arg name='interface' type='s' direction='in'/><arg name='name' type='s' direction='in'/>"
    "<arg name='value' type='v' direction='out'/>"
    "</method>"
    "<method name='Set'>"
    "<arg name='interface' type='s' direction='in'/><arg name='name' type='s' direction='in'/>"
    "<arg name='value' type='v' direction='in'/>"
    "</method>"
    "<method name='GetAll'>"
    "<arg name='interface' type='s' direction='in'/><arg name='values' type='a{sv}' direction='out'/>"
    "</method>";

void refuse(GDBusMethodInvocation *invocation, const char *name, const std::string &message)
{
    g_dbus_method_invocation_return_dbus_error(invocation, name, message.c_str());
}

// The text of a written value: a byte string (one trailing NUL dropped, none
// inside) or a string; nothing for another type.
std::optional<std::string> written_text(GVariant *value)
{
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING))
        return std::string(g_variant_get_string(value, nullptr));
    if (!g_variant_is_of_type(value, G_VARIANT_TYPE_BYTESTRING))
        return std::nullopt;
    gsize length = 0;
    const auto *bytes = static_cast<const char *>(g_variant_get_fixed_array(value, &length, 1));
    // Only one NUL is dropped: the five bytes of "open" and its NUL become the four of "open",
    // while a second trailing NUL stays and is refused by the search below.
    if (length > 0 && bytes[length - 1] == '\0')
        length--;
    if (std::memchr(bytes, '\0', length))
        return std::nullopt;
    return std::string(bytes, length);
}

void set_trig(Simulator &sim, GDBusMethodInvocation *invocation, unsigned index, GVariant *value)
{
    std::optional<std::string> trig = written_text(value);
    // Checked before anything is stored, so a refused write leaves the old state. The match is
    // exact: "Closed" is refused.
    if (!trig || (*trig != "closed" && *trig != "open")) {
        refuse(invocation, "org.freedesktop.DBus.Error.InvalidArgs",
               std::string("Trig takes \"closed\" or \"open\" as a byte string, not ") +
                   rix::CharPtr(g_variant_print(value, TRUE)).get());
        return;
    }
    set_input_trig(sim, index, *trig);
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

void handle(Simulator &sim, GDBusMethodInvocation *invocation, const char *method, GVariant *parameters)
{
    const char *path = g_dbus_method_invocation_get_object_path(invocation);
    // What follows the prefix is the index that add_legacy_input appended, so a path ending in
    // IOPort/3 gives 3.
    unsigned index = static_cast<unsigned>(g_ascii_strtoull(path + std::strlen(kLegacyIOPathPrefix), nullptr, 10));
    std::optional<std::string> trig = input_trig(sim, index);
    // Asked on each call, because objects stay on the bus after a reset has emptied the port
    // table.
    if (!trig) {
        refuse(invocation, "org.freedesktop.DBus.Error.UnknownObject", std::string("No input at ") + path);
        return;
    }
    const char *interface = nullptr;
    // The text is borrowed from parameters and must not be freed.
    g_variant_get_child(parameters, 0, "&s", &interface);
    if (!g_str_equal(interface, kLegacyInputInterface)) {
        refuse(invocation, "org.freedesktop.DBus.Error.UnknownInterface",
               std::string("No interface ") + interface + " at " + path);
        return;
    }
    // GetAll has a single argument, so it is answered before the second one is read.
    if (g_str_equal(method, "GetAll")) {
        GVariantBuilder values;
        g_variant_builder_init(&values, G_VARIANT_TYPE("a{sv}"));
        g_variant_builder_add(&values, "{sv}", kTrig, g_variant_new_string(trig->c_str()));
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(a{sv})", &values));
        return;
    }
    const char *name = nullptr;
    g_variant_get_child(parameters, 1, "&s", &name);
    if (!g_str_equal(name, kTrig)) {
        refuse(invocation, "org.freedesktop.DBus.Error.UnknownProperty", std::string("No property ") + name);
        return;
    }
    if (g_str_equal(method, "Get")) {
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", g_variant_new_string(trig->c_str())));
        return;
    }
    rix::VariantPtr value(g_variant_get_child_value(parameters, 2));
    // The inner temporary lives until the end of the whole statement, so the value stays valid
    // throughout set_trig.
    set_trig(sim, invocation, index, rix::VariantPtr(g_variant_get_variant(value.get())).get());
}

} // namespace

void add_legacy_input(Simulator &sim, unsigned index)
{
    // The inputs share one bus name and differ in path. There is no reset or load function, as
    // io_control.cpp clears and loads the trigger states with the ports.
    sim.add_service({kLegacyIOBusName, kLegacyIOPathPrefix + std::to_string(index), kPropertiesInterface, kMethods,
                     handle, nullptr, nullptr});
}

} // namespace rixsim
