/* SPDX-License-Identifier: MIT */
/* The bare GDBus calls that baselines make in place of the library: what a
 * daemon's developer would call on the system bus without it. Each returns
 * false when a call fails or answers what the camera's setup does not hold. */
#pragma once

#include <gio/gio.h>

#include "camera_setup.h"

namespace rixbench {

// One device parameter from the parameter service, on @bus: its value (free
// with g_free), or NULL when the call fails.
char *bare_parameter(GDBusConnection *bus, const char *name);

// Makes monostable relay @relay active: its direction, mode and delay time
// read, a proxy of the I/O control service made and "StartActionSequence"
// asked of it, as rix_set_relay_output does.
bool bare_relay_switch(GDBusConnection *bus, const char *relay);

// The inputs of the ports of set_up_ports(@ports): the two port counts,
// every port's direction and each input's "Trig", as rix_get_digital_inputs
// reads them.
bool bare_input_listing(GDBusConnection *bus, int ports);

// Whether some channel of @channels is usable for PTZ: its gate "true" and
// its driver status "3", the two read per channel as the probe reads them.
bool bare_ptz_test(GDBusConnection *bus, const PtzChannels &channels);

// The path of the recordings configuration file with no cache: the default
// storage read, its mount directory asked of the storage service, the path
// formed. The storage service is called directly on @bus, or with
// @through_proxy through a proxy made for the call, as the library makes it
// (neither loading properties nor connecting signals).
bool bare_recordings_path(GDBusConnection *bus, bool through_proxy = false);

} // namespace rixbench
