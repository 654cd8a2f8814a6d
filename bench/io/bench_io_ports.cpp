// SPDX-License-Identifier: MIT
/* Two I/O requests through the library against the bare D-Bus calls they
 * make, on the simulated camera in this process: switching a monostable
 * relay (three parameter reads, the proxy of the I/O control service and
 * "StartActionSequence"), and listing the inputs of a camera of eight ports
 * (the two port counts, eight direction reads and four "Trig" reads). Each
 * pair is measured in turn within one benchmark, which is repeated, the
 * repetitions interleaved, and medians are compared. */
#include <benchmark/benchmark.h>

#include <string>

#include "camera_setup.h"
#include "io_ports.h"
#include "ratio.h"
#include "rixsoapH.h"
#include "rixutil.h"

namespace {

constexpr int kPorts = 8;
constexpr const char *kRelay = "1";

rixsim::SimulatedCamera *camera;

// One bare call on the held connection, as the library makes it.
bool bare_call(const char *bus_name, const char *path, const char *interface, const char *method, GVariant *args,
               int timeout_ms = -1)
{
    GVariant *reply = g_dbus_connection_call_sync(camera->system_bus(), bus_name, path, interface, method, args,
                                                  nullptr, G_DBUS_CALL_FLAGS_NONE, timeout_ms, nullptr, nullptr);
    if (reply)
        g_variant_unref(reply);
    return reply != nullptr;
}

bool bare_parameter(const std::string &name)
{
    return bare_call("com.zorv.PolicyKitKorvel", "/com/zorv/PolicyKitKorvel", "com.zorv.PolicyKitKorvel",
                     "GetParameter", g_variant_new("(s)", name.c_str()), 10000);
}

bool bare_io_control(const char *method)
{
    return bare_call(rixsim::kIOControlBusName, rixsim::kIOControlPath, rixsim::kIOControlInterface, method, nullptr);
}

GVariant *monostable_sequence(guint32 port, gint32 milliseconds)
{
    GVariantBuilder steps;
    g_variant_builder_init(&steps, G_VARIANT_TYPE("a(bi)"));
    g_variant_builder_add(&steps, "(bi)", TRUE, milliseconds);
    g_variant_builder_add(&steps, "(bi)", FALSE, 0);
    return g_variant_new("(uba(bi))", port, FALSE, &steps);
}

bool bare_relay_switch()
{
    const std::string base = std::string("root.IOPort.I") + kRelay;
    bool ok = bare_parameter(base + ".Direction") && bare_parameter(base + ".Output.Mode") &&
              bare_parameter(base + ".Output.DelayTime");
    GDBusProxy *proxy = g_dbus_proxy_new_for_bus_sync(G_BUS_TYPE_SYSTEM, G_DBUS_PROXY_FLAGS_NONE, nullptr,
                                                      rixsim::kIOControlBusName, rixsim::kIOControlPath,
                                                      rixsim::kIOControlInterface, nullptr, nullptr);
    GVariant *reply = proxy ? g_dbus_proxy_call_sync(proxy, "StartActionSequence", monostable_sequence(1, 5000),
                                                     G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr)
                            : nullptr;
    if (reply)
        g_variant_unref(reply);
    if (proxy)
        g_object_unref(proxy);
    return ok && reply;
}

bool rix_relay_switch()
{
    return rix_set_relay_output(kRelay, 1);
}

bool bare_input_listing()
{
    bool ok = bare_io_control("GetNbrPorts") && bare_io_control("GetNbrPorts");
    for (int port = 0; ok && port < kPorts; port++) {
        const std::string token = std::to_string(port);
        ok = bare_parameter("root.IOPort.I" + token + ".Direction");
        if (ok && port % 2 == 0)
            ok = bare_call(rixsim::kLegacyIOBusName, (rixsim::kLegacyIOPathPrefix + token).c_str(),
                           "org.freedesktop.DBus.Properties", "Get",
                           g_variant_new("(ss)", rixsim::kLegacyInputInterface, "Trig"));
    }
    return ok;
}

bool rix_input_listing()
{
    static struct soap *soap = soap_new();
    int count = 0;
    bool ok = rix_get_digital_inputs(soap, &count) && count == kPorts / 2;
    soap_end(soap);
    return ok;
}

// Eight ports, inputs and relays in turn: the inputs are 0, 2, 4 and 6.
void set_up_ports(rixsim::Simulator &sim)
{
    for (unsigned index = 0; index < kPorts; index++) {
        rixsim::IoPort port;
        port.index = index;
        port.direction = index % 2 ? "output" : "input";
        port.trig = index % 2 ? "" : "closed";
        port.mode = index % 2 ? "monostable" : "";
        port.delay_time = index % 2 ? "5" : "";
        port.active = index % 2 ? "closed" : "";
        rixsim::set_io_port(sim, port);
    }
}

} // namespace

int main(int argc, char **argv)
{
    rixsim::SimulatedCamera simulated;
    rixbench::start_camera(simulated);
    camera = &simulated;
    set_up_ports(simulated.sim());

    rixbench::register_pair("relay_switch", bare_relay_switch, rix_relay_switch);
    rixbench::register_pair("input_listing", bare_input_listing, rix_input_listing);
    return rixbench::run_interleaved(argc, argv,
                                     {rixbench::pair_ratio("relay switch / its bare calls", "relay_switch", 1.1),
                                      rixbench::pair_ratio("input listing of 8 ports / its bare calls",
                                                           "input_listing", 1.1)});
}
