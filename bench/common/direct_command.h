/* SPDX-License-Identifier: MIT */
/* A program's own command source, kept as a program that used the
 * command-source facility without the library would keep it: each command
 * a function and its data, run on the thread that runs the default main
 * context. The baseline of what the library's main-loop bridge adds. */
#pragma once

#include <glib.h>

namespace rixbench {

using DirectFunction = void (*)(gpointer data);

// Creates the source, once, before the first direct_execute; false when the
// facility refuses.
bool start_direct_commands();

// Runs @function(@data) on the main-loop thread and returns once it has run;
// false when the facility did not run it.
bool direct_execute(DirectFunction function, gpointer data);

} // namespace rixbench
