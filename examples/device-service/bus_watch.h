/* SPDX-License-Identifier: MIT */
/* What the daemon does when the system bus goes away (the bus daemon
 * restarts, or drops the connection): GLib's shared connection closes for
 * good and every later call of the library would fail. GLib's own answer,
 * exit-on-close, raises SIGTERM, which races with the daemon's orderly
 * stop; instead the daemon stops as it does on SIGTERM (the request threads
 * finish, the registry files go) and ends with kBusClosedStatus, for its
 * supervisor to start it again on the new bus. */
#pragma once

#include <gio/gio.h>

namespace rixdevice {

// EX_TEMPFAIL: the service will work when started again.
constexpr int kBusClosedStatus = 75;

// Quits @loop and sets *@status to kBusClosedStatus when @bus closes.
// @status and @loop must outlive @bus's main context turning.
void quit_when_bus_closes(GDBusConnection *bus, GMainLoop *loop, int *status);

} // namespace rixdevice
