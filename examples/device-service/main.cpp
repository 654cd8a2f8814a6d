// SPDX-License-Identifier: MIT
/* rix-device-service: a reference ONVIF device service on librixutil.
 *
 *   rix-device-service --config FILE [--port PORT] [--threads N] [--nonces N]
 *                      [--client-connections N] [--root DIR] [--interface NAME]
 *                      [--https-port PORT]
 *   rix-device-service --version
 *
 * Serves the device service over HTTP on 127.0.0.1:PORT (0, the default:
 * any free port), SOAP 1.2, for the users of the configuration file (see
 * users.h). It holds the system bus for its whole life, runs a GLib main
 * loop on its main thread for the library's privileged operations, and
 * quits when SIGINT, SIGTERM or SIGHUP arrives or when the library's quit
 * timer runs out (no request for 180 seconds), and with status 75 when the system bus
 * closes its connection (see bus_watch.h). --root sets RIXUTIL_ROOT, the directory
 * under which the library keeps its files, among them the service registry:
 * each instance on one machine needs a directory of its own. --interface names
 * the camera's network interface (eth0 by default). --https-port serves HTTPS
 * too, on that loopback port (0: any free one; see http/tls_front.h), and
 * prints "https URL" before the ready line. --client-connections bounds the
 * connections one client address may hold (see http/server.h). Prints
 * "ready URL" once it serves. */
#include <cstdio>
#include <string>

#include <gio/gio.h>
#include <glib-unix.h>

#include "bus_watch.h"
#include "http/server.h"
#include "http/tls_front.h"
#include "onvif/network_interface.h"
#include "onvif/replay_store.h"
#include "onvif/security.h"
#include "onvif/service_registration.h"
#include "onvif/users.h"
#include "rixsoapH.h"
#include "rixutil.h"

extern "C" size_t rix_device_ssl_soap_size(void);

namespace {

// Each request thread holds a gSOAP context and a stack: past this many a
// camera runs out of memory before it runs out of clients.
constexpr gint kMaxThreads = 64;
constexpr gint kMinNonces = static_cast<gint>(rixdevice::ReplayStore::kShards);
constexpr gint kMaxNonces = 262144;
constexpr gint64 kTokenWindow = 300 * G_USEC_PER_SEC;

gboolean quit(gpointer loop)
{
    g_main_loop_quit(static_cast<GMainLoop *>(loop));
    return G_SOURCE_CONTINUE;
}

// The thread that stops the fronts once the main loop has quit, made before
// they start so that stopping needs no new thread.
struct Stopper {
    rixdevice::TlsFront *tls;
    rixdevice::Server *server;
    GMainLoop *loop;
    GAsyncQueue *go;
};

gboolean quit_once(gpointer loop)
{
    g_main_loop_quit(static_cast<GMainLoop *>(loop));
    return G_SOURCE_REMOVE;
}

gpointer stop_server(gpointer data)
{
    auto *stop = static_cast<Stopper *>(data);
    g_async_queue_pop(stop->go);
    stop->tls->stop();
    stop->server->stop();
    g_idle_add(quit_once, stop->loop);
    return nullptr;
}

struct Options {
    gchar *config = nullptr;
    gchar *root = nullptr;
    gchar *interface = nullptr;
    gint port = 0;
    gint https_port = -1;
    gint threads = 8;
    gint nonces = static_cast<gint>(rixdevice::ReplayStore::kDefaultCapacity);
    gint client_connections = rixdevice::ServerOptions().max_client_connections;
    gboolean version = FALSE;

    ~Options()
    {
        g_free(config);
        g_free(root);
        g_free(interface);
    }
};

bool parse_options(int argc, char **argv, Options &options)
{
    GOptionEntry entries[] = {
        {"config", 'c', 0, G_OPTION_ARG_FILENAME, &options.config, "Configuration file (users)", "FILE"},
        {"port", 'p', 0, G_OPTION_ARG_INT, &options.port, "Loopback port to serve on (0: any free port)", "PORT"},
        {"threads", 't', 0, G_OPTION_ARG_INT, &options.threads, "Request threads, 1 to 64 (default 8)", "N"},
        {"nonces", 'n', 0, G_OPTION_ARG_INT, &options.nonces,
         "Nonces the replay store holds, 16 to 262144 (default 32768)", "N"},
        {"client-connections", 'k', 0, G_OPTION_ARG_INT, &options.client_connections,
         "Connections one client address may hold, 1 to 256 (default 32)", "N"},
        {"root", 'r', 0, G_OPTION_ARG_FILENAME, &options.root, "RIXUTIL_ROOT of this instance", "DIR"},
        {"https-port", 's', 0, G_OPTION_ARG_INT, &options.https_port,
         "Loopback port to serve HTTPS on too (0: any free port)", "PORT"},
        {"interface", 'i', 0, G_OPTION_ARG_STRING, &options.interface, "The camera's network interface (eth0)",
         "NAME"},
        {"version", 0, 0, G_OPTION_ARG_NONE, &options.version, "Print the version and exit", nullptr},
        {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr},
    };
    GOptionContext *context = g_option_context_new("- reference ONVIF device service on librixutil");
    g_option_context_add_main_entries(context, entries, nullptr);
    GError *error = nullptr;
    bool ok = g_option_context_parse(context, &argc, &argv, &error);
    g_option_context_free(context);
    if (!ok) {
        std::fprintf(stderr, "rix-device-service: %s\n", error->message);
        g_error_free(error);
        return false;
    }
    if (options.version)
        return true;
    if (!options.config || argc != 1 || options.port < 0 || options.port > 65535 || options.https_port < -1 ||
        options.https_port > 65535) {
        std::fprintf(stderr, "rix-device-service: give --config FILE and ports from 0 to 65535\n");
        return false;
    }
    if (options.threads < 1 || options.threads > kMaxThreads) {
        std::fprintf(stderr, "rix-device-service: --threads takes 1 to %d request threads\n", kMaxThreads);
        return false;
    }
    if (options.client_connections < 1 ||
        options.client_connections > rixdevice::ServerOptions().max_connections) {
        std::fprintf(stderr, "rix-device-service: --client-connections takes 1 to %d connections\n",
                     rixdevice::ServerOptions().max_connections);
        return false;
    }
    if (options.nonces < kMinNonces || options.nonces > kMaxNonces) {
        std::fprintf(stderr, "rix-device-service: --nonces takes %d to %d nonces\n", kMinNonces, kMaxNonces);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (rix_device_ssl_soap_size() != sizeof(struct soap)) {
        std::fprintf(stderr, "rix-device-service: the WS-Security plugin was built for another gSOAP runtime\n");
        return 1;
    }
    Options options;
    if (!parse_options(argc, argv, options))
        return 2;
    if (options.version) {
        std::printf("rix-device-service %s\n", RIX_VERSION);
        return 0;
    }
    if (options.root)
        g_setenv("RIXUTIL_ROOT", options.root, TRUE);
    if (options.interface)
        rixdevice::set_network_interface(options.interface);

    GError *error = nullptr;
    rixdevice::Users users;
    if (!users.load(options.config, &error)) {
        std::fprintf(stderr, "rix-device-service: %s\n", error->message);
        g_error_free(error);
        return 1;
    }
    rixdevice::set_users(&users);
    rixdevice::ReplayStore replays(static_cast<std::size_t>(options.nonces), kTokenWindow);
    rixdevice::set_replay_store(&replays);

    GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
    if (!bus) {
        std::fprintf(stderr, "rix-device-service: no system bus: %s\n", error->message);
        g_error_free(error);
        return 1;
    }

    GMainLoop *loop = g_main_loop_new(nullptr, FALSE);
    rix_util_set_rix_main_loop(loop);
    rix_util_reset_rix_quit_timer();
    guint sigint = g_unix_signal_add(SIGINT, quit, loop);
    guint sigterm = g_unix_signal_add(SIGTERM, quit, loop);
    // A hang-up stops the service as SIGTERM does: the users file is read
    // once, at start.
    guint sighup = g_unix_signal_add(SIGHUP, quit, loop);

    int status = 0;
    bool served = false;
    rixdevice::quit_when_bus_closes(bus, loop, &status);
    rixdevice::ServerOptions server_options;
    server_options.port = options.port;
    server_options.request_threads = options.threads;
    server_options.max_client_connections = options.client_connections;
    rixdevice::Server server;
    rixdevice::TlsFront tls;
    Stopper stop = {&tls, &server, loop, g_async_queue_new()};
    GThread *stopper = g_thread_try_new("stop", stop_server, &stop, &error);
    if (!stopper) {
        std::fprintf(stderr, "rix-device-service: cannot start a thread: %s\n", error->message);
        g_error_free(error);
        status = 1;
    } else if (!server.start(server_options, &error) ||
               (options.https_port >= 0 &&
                !tls.start(&server, options.https_port, server_options.max_connections, &error))) {
        std::fprintf(stderr, "rix-device-service: %s\n", error->message);
        g_error_free(error);
        status = 1;
    } else {
        std::string address = "http://127.0.0.1:" + std::to_string(server.port());
        rixdevice::queue_service_registration(address);
        rix_services_call_init();
        if (options.https_port >= 0)
            std::printf("https https://127.0.0.1:%d%s\n", tls.port(), rix_util_device_xaddr_path());
        std::printf("ready %s%s\n", address.c_str(), rix_util_device_xaddr_path());
        std::fflush(stdout);
        served = true;
        g_main_loop_run(loop);
    }
    if (stopper) {
        // Requests still running may need the main loop for their privileged
        // operations: it keeps turning until the request threads are done.
        g_async_queue_push(stop.go, &stop);
        g_main_loop_run(loop);
        g_thread_join(stopper);
        if (served)
            rixdevice::unregister_services();
    }
    g_async_queue_unref(stop.go);

    g_source_remove(sigint);
    g_source_remove(sigterm);
    g_source_remove(sighup);
    rix_util_set_rix_main_loop(nullptr);
    g_main_loop_unref(loop);
    g_object_unref(bus);
    return status;
}
