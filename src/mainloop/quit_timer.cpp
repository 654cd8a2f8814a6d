// SPDX-License-Identifier: MIT
/* The daemon's quit timer: every restart replaces the running 180-second
 * timeout on the default main context; when one runs out, the main loop is
 * told to quit. */
#include "gmutex.h"
#include "log.h"
#include "main_loop_execute.h"
#include "rixutil.h"

namespace {

constexpr guint quit_timeout_seconds = 180;

/* The last timer added, guarded by rix_mutex. It is kept as a reference rather
 * than as a bare source id: a stale id would make g_source_remove complain
 * with a critical, and could name an unrelated source once GLib reuses it. The
 * reference outlives the timer, so a fired or removed timer is still seen as
 * the one to replace. */
GSource *quit_timer = nullptr;

} // namespace

extern "C" {

void rix_util_reset_rix_quit_timer(void) noexcept
{
    rix::MutexLock lock(&rix_mutex);

    if (quit_timer != nullptr) {
        if (g_source_is_destroyed(quit_timer))
            RIX_LOG_WARNING("%sFailed to remove rix timer_id");
        else
            g_source_destroy(quit_timer);
    }

    GMainLoop *loop = rix::main_loop();
    if (loop == nullptr) {
        RIX_LOG_INFO("%sSkip reset rix timer since the main loop is not created yet");
        return;
    }

    GSource *timer = g_timeout_source_new_seconds(quit_timeout_seconds);
    g_source_set_callback(timer, exit_rix_callback, loop, nullptr);
    g_source_set_name(timer, "rix quit timer");
    g_source_attach(timer, nullptr);
    if (quit_timer != nullptr)
        g_source_unref(quit_timer);
    quit_timer = timer;
}

gboolean exit_rix_callback(gpointer main_loop) noexcept
{
    g_main_loop_quit(static_cast<GMainLoop *>(main_loop));
    return G_SOURCE_REMOVE;
}

} // extern "C"
