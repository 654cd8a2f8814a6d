// SPDX-License-Identifier: MIT
/* The quit timer end to end, in a process whose clock runs fast (the test
 * table starts it under faketime): the main loop quits 180 seconds after the
 * last restart of the timer, not after the first. */
#include <gtest/gtest.h>

#include "main_loop_thread.h"
#include "rixutil.h"

namespace {

gboolean restart_timer(gpointer restarted_at)
{
    *static_cast<gint64 *>(restarted_at) = g_get_monotonic_time();
    rix_util_reset_rix_quit_timer();
    return G_SOURCE_REMOVE;
}

TEST(QuitTimerClock, LoopQuits180SecondsAfterTheLastRestart)
{
    if (g_getenv("FAKETIME") == nullptr)
        GTEST_SKIP() << "needs a sped-up clock: run under faketime";

    GMainLoop *loop = g_main_loop_new(nullptr, FALSE);
    rix_util_set_rix_main_loop(loop);
    gint64 first = g_get_monotonic_time();
    rix_util_reset_rix_quit_timer();
    gint64 second = 0;
    g_timeout_add_seconds(100, restart_timer, &second);

    EXPECT_TRUE(rixtest::run_loop_with_guard(loop, 600)) << "the loop did not quit";
    gint64 quit = g_get_monotonic_time();
    ASSERT_NE(second, 0);
    EXPECT_GE(quit - first, 279 * G_USEC_PER_SEC);
    EXPECT_GE(quit - second, 179 * G_USEC_PER_SEC);
    EXPECT_LT(quit - second, 200 * G_USEC_PER_SEC);

    rix_util_set_rix_main_loop(nullptr);
    g_main_loop_unref(loop);
}

} // namespace
