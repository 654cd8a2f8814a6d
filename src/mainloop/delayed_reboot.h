/* SPDX-License-Identifier: MIT */
/* Internal seam of the delayed reboot: how its thread is started, so that a
 * test can make the start fail. */
#pragma once

#include <glib.h>

namespace rix {

using ThreadStarter = GThread *(*)(const gchar *name, GThreadFunc func, gpointer data,
                                   GError **error);

// g_thread_try_new unless a test replaced it.
extern ThreadStarter reboot_thread_starter;

} // namespace rix
