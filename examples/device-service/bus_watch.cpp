// SPDX-License-Identifier: MIT
#include "bus_watch.h"

#include <cstdio>

namespace rixdevice {

namespace {

// Stops the main loop with a distinct status once the bus connection closes.
// quit_when_bus_closes() gives the signal a heap-allocated Watch, on_closed() uses it, and
// free_watch() deletes it when the handler goes.
struct Watch {
    GMainLoop *loop;
    int *status;
};

void on_closed(GDBusConnection *, gboolean remote_peer_vanished, GError *error, gpointer data)
{
    auto *watch = static_cast<Watch *>(data);
    std::fprintf(stderr, "rix-device-service: the system bus closed the connection (%s); stopping\n",
                 error ? error->message : remote_peer_vanished ? "the bus went away" : "closed");
    *watch->status = kBusClosedStatus;
    // Comes after the status is stored, so the code following the loop finds it set.
    g_main_loop_quit(watch->loop);
}

void free_watch(gpointer data, GClosure *)
{
    delete static_cast<Watch *>(data);
}

} // namespace

void quit_when_bus_closes(GDBusConnection *bus, GMainLoop *loop, int *status)
{
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    g_signal_connect_data(bus, "closed", G_CALLBACK(on_closed), new Watch{loop, status}, free_watch,
                          static_cast<GConnectFlags>(0));
}

} // namespace rixdevice
