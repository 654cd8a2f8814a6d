// SPDX-License-Identifier: MIT
/* rix-lens-selection: the simulated camera's lens selection service, a
 * program of its own that the bus daemon starts by D-Bus activation (see
 * lens_selection.h). It serves "/com/zorv/M12LensSelectionFov/1", interface
 * "com.zorv.M12LensSelectionFov", on the bus that started it, until SIGTERM
 * or SIGINT or until that bus goes away.
 *
 *   rix-lens-selection [--address ADDRESS] [--sensor-rotation VALUE]
 *
 * VALUE, in GVariant text ("false", "int32%2090": escaped as in a URI), is
 * the read-only property "SensorRotation"; without it the interface has no
 * property. The bus is the
 * one in DBUS_STARTER_ADDRESS unless --address names another. A wrong option
 * or value ends it with status 2. */
#include <cstdio>

#include <glib-unix.h>

#include "glib_holders.h"
#include "lens_selection.h"

namespace {

struct Service {
    GMainLoop *loop = nullptr;
    GVariant *rotation = nullptr;
};

GVariant *get_property(GDBusConnection *, const gchar *, const gchar *, const gchar *, const gchar *name,
                       GError **error, gpointer data)
{
    auto *service = static_cast<Service *>(data);
    if (service->rotation && g_str_equal(name, "SensorRotation"))
        return g_variant_ref(service->rotation);
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No such property %s", name);
    return nullptr;
}

const GDBusInterfaceVTable vtable = {nullptr, get_property, nullptr, {nullptr}};

gboolean quit(gpointer data)
{
    g_main_loop_quit(static_cast<Service *>(data)->loop);
    return G_SOURCE_CONTINUE;
}

void on_closed(GDBusConnection *, gboolean, GError *, gpointer data)
{
    quit(data);
}

int fail(const char *what, GError *error, int status = 1)
{
    std::fprintf(stderr, "rix-lens-selection: %s: %s\n", what, error ? error->message : "");
    if (error)
        g_error_free(error);
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    gchar *address = nullptr;
    gchar *rotation = nullptr;
    gboolean version = FALSE;
    GOptionEntry entries[] = {
        {"address", 'a', 0, G_OPTION_ARG_STRING, &address, "Bus to serve on (default: the starter bus)", "ADDRESS"},
        {"sensor-rotation", 'r', 0, G_OPTION_ARG_STRING, &rotation, "The SensorRotation property", "VALUE"},
        {"version", 0, 0, G_OPTION_ARG_NONE, &version, "Print the version and exit", nullptr},
        {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr},
    };
    rix::Owned<GOptionContext, g_option_context_free> options(g_option_context_new("- the lens selection service"));
    g_option_context_add_main_entries(options.get(), entries, nullptr);
    GError *error = nullptr;
    bool parsed = g_option_context_parse(options.get(), &argc, &argv, &error);
    rix::CharPtr owned_rotation(rotation);
    if (parsed && version) {
        g_free(address);
        std::printf("rix-lens-selection %s\n", RIX_VERSION);
        return 0;
    }
    if (!parsed || argc != 1) {
        g_free(address);
        std::fprintf(stderr, "rix-lens-selection: %s\n", parsed ? "no arguments besides the options" : error->message);
        g_clear_error(&error);
        rix::CharPtr help(g_option_context_get_help(options.get(), TRUE, nullptr));
        std::fputs(help.get(), stderr);
        return 2;
    }
    rix::CharPtr owned_address(address ? address : g_strdup(g_getenv("DBUS_STARTER_ADDRESS")));
    if (!owned_address)
        return fail("no bus address (DBUS_STARTER_ADDRESS)", nullptr);

    Service service;
    rix::VariantPtr rotation_value;
    if (rotation) {
        rix::CharPtr text(g_uri_unescape_string(rotation, nullptr));
        if (!text)
            return fail("--sensor-rotation: not escaped as in a URI", nullptr, 2);
        rotation_value.reset(g_variant_parse(nullptr, text.get(), nullptr, nullptr, &error));
        if (!rotation_value)
            return fail("--sensor-rotation", error, 2);
        service.rotation = rotation_value.get();
    }
    std::string xml = std::string("<node><interface name='") + rixsim::kLensSelectionInterface + "'>";
    if (rotation_value)
        xml += std::string("<property name='SensorRotation' type='") +
               g_variant_get_type_string(rotation_value.get()) + "' access='read'/>";
    xml += "</interface></node>";
    rix::Owned<GDBusNodeInfo, g_dbus_node_info_unref> node(g_dbus_node_info_new_for_xml(xml.c_str(), &error));
    if (!node)
        return fail("interface", error);

    rix::ConnectionPtr bus(g_dbus_connection_new_for_address_sync(
        owned_address.get(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error));
    if (!bus)
        return fail(owned_address.get(), error);
    service.loop = g_main_loop_new(nullptr, FALSE);
    g_signal_connect(bus.get(), "closed", G_CALLBACK(on_closed), &service);
    // The object is there before the name is owned: a caller that the bus
    // made wait for the start finds it at once.
    guint object = g_dbus_connection_register_object(bus.get(), rixsim::kLensSelectionPath, node->interfaces[0],
                                                     &vtable, &service, nullptr, &error);
    if (!object)
        return fail("register", error);
    rix::VariantPtr reply(g_dbus_connection_call_sync(
        bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", rixsim::kLensSelectionBusName, 4u /* DO_NOT_QUEUE */), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error));
    if (!reply)
        return fail("RequestName", error);

    guint term = g_unix_signal_add(SIGTERM, quit, &service);
    guint interrupt = g_unix_signal_add(SIGINT, quit, &service);
    g_main_loop_run(service.loop);
    g_source_remove(term);
    g_source_remove(interrupt);
    g_dbus_connection_unregister_object(bus.get(), object);
    g_signal_handlers_disconnect_by_data(bus.get(), &service);
    g_dbus_connection_close_sync(bus.get(), nullptr, nullptr);
    g_main_loop_unref(service.loop);
    return 0;
}
