// SPDX-License-Identifier: MIT
/* The delayed reboot: a short-lived thread that sleeps, then asks for a
 * reboot through the main-loop thread. */
#include "delayed_reboot.h"

#include "glib_holders.h"
#include "log.h"
#include "rixutil.h"

namespace rix {

// g_thread_new would abort the daemon when no thread can be made.
ThreadStarter reboot_thread_starter = g_thread_try_new;

} // namespace rix

namespace {

gpointer reboot_thread(gpointer delay)
{
    g_usleep(GPOINTER_TO_UINT(delay));
    rix_util_system_reboot();
    return nullptr;
}

} // namespace

extern "C" int rix_util_delay_reboot(guint delay) noexcept
{
    rix::ErrorPtr error;
    GThread *thread = rix::reboot_thread_starter("reboot_thread", reboot_thread,
                                                 GUINT_TO_POINTER(delay), rix::out(error));
    if (thread == nullptr) {
        RIX_LOG_WARNING("%s%s:%d Failed to create the reboot thread", __func__, __LINE__);
        return -1;
    }
    // Nobody waits for it: the thread ends on its own.
    g_thread_unref(thread);
    return 0;
}
