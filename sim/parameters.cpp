// SPDX-License-Identifier: MIT
/* The parameter service "com.zorv.PolicyKitKorvel" and its store. */
#include "parameters.h"

#include <map>
#include <set>

namespace rixsim {

namespace {

struct Parameters {
    std::map<std::string, std::string> values;
    std::set<std::string> read_only;
};

const char *const kMethods =
    "<method name='GetParameter'>"
    "<arg name='name' type='s' direction='in'/><arg name='value' type='s' direction='out'/>"
    "</method>"
    "<method name='GetParameters'>"
    "<arg name='names' type='as' direction='in'/><arg name='values' type='a{ss}' direction='out'/>"
    "</method>"
    "<method name='SimSetParameter'>"
    "<arg name='name' type='s' direction='in'/><arg name='value' type='s' direction='in'/>"
    "</method>"
    "<method name='SimSyncParameters'/>";

std::string value_or_na(Simulator &sim, const char *name)
{
    return parameter(sim, name).value_or(kParamNotAvailable);
}

void handle(Simulator &sim, GDBusMethodInvocation *invocation, const char *method, GVariant *parameters)
{
    if (g_str_equal(method, "GetParameter")) {
        const char *name = nullptr;
        g_variant_get(parameters, "(&s)", &name);
        g_dbus_method_invocation_return_value(invocation,
                                              g_variant_new("(s)", value_or_na(sim, name).c_str()));
    } else if (g_str_equal(method, "GetParameters")) {
        GVariantIter *names = nullptr;
        g_variant_get(parameters, "(as)", &names);
        GVariantBuilder builder;
        g_variant_builder_init(&builder, G_VARIANT_TYPE("a{ss}"));
        const char *name;
        while (g_variant_iter_next(names, "&s", &name))
            g_variant_builder_add(&builder, "{ss}", name, value_or_na(sim, name).c_str());
        g_variant_iter_free(names);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(a{ss})", &builder));
    } else if (g_str_equal(method, "SimSetParameter")) {
        const char *name = nullptr;
        const char *value = nullptr;
        g_variant_get(parameters, "(&s&s)", &name, &value);
        if (!parameter_writable(sim, name)) {
            g_dbus_method_invocation_return_dbus_error(invocation, kParameterWriteRefused,
                                                       (std::string("Parameter ") + name + " is read-only").c_str());
            return;
        }
        set_parameter(sim, name, value);
        g_dbus_method_invocation_return_value(invocation, nullptr);
    } else { // SimSyncParameters: the writes are already where reads see them
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }
}

void reset(Simulator &sim)
{
    auto lock = sim.lock();
    sim.state<Parameters>() = {};
}

} // namespace

void add_parameter_service(Simulator &sim)
{
    sim.add_service({kParameterBusName, kParameterPath, kParameterInterface, kMethods, handle, reset, nullptr});
}

void set_parameter(Simulator &sim, const std::string &name, const std::string &value)
{
    auto lock = sim.lock();
    sim.state<Parameters>().values[name] = value;
}

void remove_parameter(Simulator &sim, const std::string &name)
{
    auto lock = sim.lock();
    sim.state<Parameters>().values.erase(name);
}

std::optional<std::string> parameter(const Simulator &sim, const std::string &name)
{
    auto lock = sim.lock();
    const auto &values = sim.state<Parameters>().values;
    auto it = values.find(name);
    if (it == values.end())
        return std::nullopt;
    return it->second;
}

void set_parameter_writable(Simulator &sim, const std::string &name, bool writable)
{
    auto lock = sim.lock();
    if (writable)
        sim.state<Parameters>().read_only.erase(name);
    else
        sim.state<Parameters>().read_only.insert(name);
}

bool parameter_writable(const Simulator &sim, const std::string &name)
{
    auto lock = sim.lock();
    return !sim.state<Parameters>().read_only.count(name);
}

} // namespace rixsim
