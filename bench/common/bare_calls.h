/* SPDX-License-Identifier: MIT */
/* The bare GDBus calls that baselines make in place of the library: what a
 * daemon's developer would call on the system bus without it. */
#pragma once

#include <gio/gio.h>

namespace rixbench {

// One device parameter from the parameter service, on @bus: its value (free
// with g_free), or NULL when the call fails.
char *bare_parameter(GDBusConnection *bus, const char *name);

} // namespace rixbench
