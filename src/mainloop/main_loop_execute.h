/* SPDX-License-Identifier: MIT */
/* Internal access to the main loop handle of the main-loop bridge. */
#pragma once

#include <glib.h>

namespace rix {

// rix_main_loop, read atomically (the daemon sets it from any thread).
GMainLoop *main_loop();

} // namespace rix
