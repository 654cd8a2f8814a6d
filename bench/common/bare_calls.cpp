// SPDX-License-Identifier: MIT
#include "bare_calls.h"

#include <string>

#include "io_ports.h"

namespace rixbench {

namespace {

// Makes blocking GDBus calls to the parameter, I/O control, legacy I/O and storage services and
// reduces each scenario to a bool or a string. Private helpers send one call and drop its reply;
// the public functions chain them with bare_parameter, whose value a later step needs. GErrors are
// not collected, so a failure shows as a null reply. Each caller owns the replies, strings and
// proxies it gets and releases them before returning.
constexpr const char *kParameterService = "com.zorv.PolicyKitKorvel";
constexpr const char *kParameterPath = "/com/zorv/PolicyKitKorvel";

// One call on @bus whose reply is not looked at.
bool bare_call(GDBusConnection *bus, const char *bus_name, const char *path, const char *interface,
               const char *method, GVariant *arguments, int timeout_ms = -1)
{
    // No reply type is demanded, so a reply of whatever shape counts as success. A floating
    // @arguments is consumed by the call, which is why callers pass g_variant_new results without
    // unreferencing them.
    GVariant *reply = g_dbus_connection_call_sync(bus, bus_name, path, interface, method, arguments, nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, timeout_ms, nullptr, nullptr);
    if (reply)
        g_variant_unref(reply);
    // The reference is gone by now; the pointer is compared with null, not followed.
    return reply != nullptr;
}

bool bare_parameter_read(GDBusConnection *bus, const std::string &name)
{
    return bare_call(bus, kParameterService, kParameterPath, kParameterService, "GetParameter",
                     g_variant_new("(s)", name.c_str()), 10000);
}

bool bare_io_control(GDBusConnection *bus, const char *method)
{
    return bare_call(bus, rixsim::kIOControlBusName, rixsim::kIOControlPath, rixsim::kIOControlInterface, method,
                     nullptr);
}

GVariant *monostable_sequence(guint32 port, gint32 milliseconds)
{
    GVariantBuilder steps;
    g_variant_builder_init(&steps, G_VARIANT_TYPE("a(bi)"));
    // For 5000 ms the steps are (true, 5000) then (false, 0): active for the delay, then back.
    g_variant_builder_add(&steps, "(bi)", TRUE, milliseconds);
    g_variant_builder_add(&steps, "(bi)", FALSE, 0);
    // Building the tuple consumes the builder, so it needs no clearing. The result is floating and
    // belongs to the call it is passed to.
    return g_variant_new("(uba(bi))", port, FALSE, &steps);
}

} // namespace

char *bare_parameter(GDBusConnection *bus, const char *name)
{
    // Demanding "(s)" turns a reply of another shape into a failed call, so the unpacking below
    // cannot meet a wrong type.
    GVariant *reply = g_dbus_connection_call_sync(bus, kParameterService, kParameterPath, kParameterService,
                                                  "GetParameter", g_variant_new("(s)", name), G_VARIANT_TYPE("(s)"),
                                                  G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
    if (!reply)
        return nullptr;
    char *value = nullptr;
    // The "s" format hands out a copy, so the value outlives the reply and is the caller's to
    // free.
    g_variant_get(reply, "(s)", &value);
    g_variant_unref(reply);
    return value;
}

bool bare_relay_switch(GDBusConnection *bus, const char *relay)
{
    const std::string base = std::string("root.IOPort.I") + relay;
    // The first failed read skips the other reads but not the switch below; it makes the result
    // false.
    bool ok = bare_parameter_read(bus, base + ".Direction") && bare_parameter_read(bus, base + ".Output.Mode") &&
              bare_parameter_read(bus, base + ".Output.DelayTime");
    // The proxy takes the system bus by type, not @bus, which serves the reads above. With no
    // flags set it also loads properties and connects signals.
    GDBusProxy *proxy = g_dbus_proxy_new_for_bus_sync(G_BUS_TYPE_SYSTEM, G_DBUS_PROXY_FLAGS_NONE, nullptr,
                                                      rixsim::kIOControlBusName, rixsim::kIOControlPath,
                                                      rixsim::kIOControlInterface, nullptr, nullptr);
    const auto port = static_cast<guint32>(g_ascii_strtoull(relay, nullptr, 10));
    // The sequence is built just when there is a proxy to consume it; otherwise its floating
    // variant would leak.
    GVariant *reply = proxy ? g_dbus_proxy_call_sync(proxy, "StartActionSequence", monostable_sequence(port, 5000),
                                                     G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr)
                            : nullptr;
    if (reply)
        g_variant_unref(reply);
    if (proxy)
        g_object_unref(proxy);
    return ok && reply;
}

bool bare_input_listing(GDBusConnection *bus, int ports)
{
    bool ok = bare_io_control(bus, "GetNbrPorts") && bare_io_control(bus, "GetNbrPorts");
    // With 4 ports this makes 8 calls: two counts, four directions, and "Trig" for ports 0 and 2.
    // The bound is @ports, as the counts answered are not looked at.
    for (int port = 0; ok && port < ports; port++) {
        const std::string token = std::to_string(port);
        ok = bare_parameter_read(bus, "root.IOPort.I" + token + ".Direction");
        if (ok && port % 2 == 0)
            ok = bare_call(bus, rixsim::kLegacyIOBusName, (rixsim::kLegacyIOPathPrefix + token).c_str(),
                           "org.freedesktop.DBus.Properties", "Get",
                           g_variant_new("(ss)", rixsim::kLegacyInputInterface, "Trig"));
    }
    return ok;
}

bool bare_ptz_test(GDBusConnection *bus, const PtzChannels &channels)
{
    bool usable = false;
    // A usable channel does not end the loop, so two reads are made for each channel. A failed
    // read ends it with false, even after a usable channel.
    for (const auto &channel : channels) {
        char *gate = bare_parameter(bus, channel.first.c_str());
        char *driver = gate ? bare_parameter(bus, channel.second.c_str()) : nullptr;
        const bool read = driver != nullptr;
        usable = usable || (read && g_str_equal(gate, "true") && g_str_equal(driver, "3"));
        g_free(gate);
        g_free(driver);
        if (!read)
            return false;
    }
    return usable;
}

bool bare_recordings_path(GDBusConnection *bus, bool through_proxy)
{
    char *storage = bare_parameter(bus, "root.Recording.DefaultDiskId");
    if (!storage)
        return false;
    GVariant *reply = nullptr;
    if (through_proxy) {
        // Or-ing the enumerators gives an integer in C++, hence the cast back to the flags type.
        auto flags = static_cast<GDBusProxyFlags>(G_DBUS_PROXY_FLAGS_DO_NOT_LOAD_PROPERTIES |
                                                  G_DBUS_PROXY_FLAGS_DO_NOT_CONNECT_SIGNALS);
        GDBusProxy *proxy = g_dbus_proxy_new_sync(bus, flags, nullptr, "com.zorv.Storage", "/com/zorv/Storage",
                                                  "com.zorv.Storage", nullptr, nullptr);
        if (proxy) {
            reply = g_dbus_proxy_call_sync(proxy, "GetStorageInfo", g_variant_new("(s)", storage),
                                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
            g_object_unref(proxy);
        }
    } else {
        reply = g_dbus_connection_call_sync(bus, "com.zorv.Storage", "/com/zorv/Storage", "com.zorv.Storage",
                                            "GetStorageInfo", g_variant_new("(s)", storage), nullptr,
                                            G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    }
    // Both branches copied the id into their arguments, so it can go once the call has returned.
    g_free(storage);
    if (!reply)
        return false;
    bool ok = false;
    // The reply came without a type check, so the count and the type of the third value are tested
    // before it is read as a string.
    if (g_variant_n_children(reply) > 2) {
        GVariant *mount = g_variant_get_child_value(reply, 2);
        if (g_variant_is_of_type(mount, G_VARIANT_TYPE_STRING)) {
            // A mount of "/mnt/disk" gives "/mnt/disk/ws/onvif/recording/recordings.conf". The
            // path is formed and freed at once, so that its cost is part of the call.
            char *path = g_strdup_printf("%s/%s/%s", g_variant_get_string(mount, nullptr), "ws/onvif/recording",
                                         "recordings.conf");
            g_free(path);
            ok = true;
        }
        g_variant_unref(mount);
    }
    g_variant_unref(reply);
    return ok;
}

} // namespace rixbench
