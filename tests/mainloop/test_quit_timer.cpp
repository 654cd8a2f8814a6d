// SPDX-License-Identifier: MIT
/* The quit timer, without waiting three minutes: its source is found on the
 * default main context, and made to fire by moving its ready time. */
#include <gtest/gtest.h>

#include "log_capture.h"
#include "main_loop_thread.h"
#include "rixutil.h"

using rixtest::LogCapture;
using rixtest::LogMessage;

namespace {

// Logged when a restart finds that the timer id it still holds no longer names a live source.
const LogMessage stale_warning = rixtest::warning("Failed to remove rix timer_id");
const LogMessage no_loop_info =
    rixtest::info("Skip reset rix timer since the main loop is not created yet");

// Gives the library a main loop on the default context. The loop does not run unless a test runs
// it, so a timer stays pending while a test looks at it.
class QuitTimer : public ::testing::Test {
protected:
    void SetUp() override
    {
        loop_ = g_main_loop_new(nullptr, FALSE);
        rix_util_set_rix_main_loop(loop_);
    }
    void TearDown() override
    {
        // Leave no timer behind for the next test.
        if (GSource *timer = find_timer())
            g_source_destroy(timer);
        // The library is told to forget the loop before this fixture gives up its reference, so
        // that a later restart cannot use it.
        rix_util_set_rix_main_loop(nullptr);
        g_main_loop_unref(loop_);
    }

    // The live quit timer of loop_ (not a reference), or NULL.
    GSource *find_timer() const
    {
        // The match is on a GLib timeout whose callback data is loop_, so other timeouts on the
        // default context are passed over. Destroyed sources are no longer attached and are not
        // found.
        return g_main_context_find_source_by_funcs_user_data(nullptr, &g_timeout_funcs, loop_);
    }

    // Restarts the timer and takes what it logged (a stale-id warning, if
    // earlier tests left one).
    GSource *restart_fresh()
    {
        rix_util_reset_rix_quit_timer();
        LogCapture::discard();
        return find_timer();
    }

    GMainLoop *loop_ = nullptr;
};

// The caller reads the clock just before and just after the restart. With readings of 1000 s and
// 1001 s, a ready time from 1179 s to 1182 s passes.
void expect_ready_in_180_seconds(GSource *timer, gint64 before, gint64 after)
{
    // Whole seconds, which GLib may shift within one second.
    gint64 ready = g_source_get_ready_time(timer);
    EXPECT_GE(ready, before + 179 * G_USEC_PER_SEC);
    EXPECT_LE(ready, after + 181 * G_USEC_PER_SEC);
}

TEST_F(QuitTimer, RestartReplacesTheTimerWithAFresh180Seconds)
{
    gint64 before = g_get_monotonic_time();
    GSource *first = restart_fresh();
    ASSERT_NE(first, nullptr);
    expect_ready_in_180_seconds(first, before, g_get_monotonic_time());
    // This reference keeps the source's memory alive after the restart destroys it. Without it the
    // destroyed check would read freed memory, and the second timer could get the same address.
    g_source_ref(first);

    g_usleep(20000);
    before = g_get_monotonic_time();
    rix_util_reset_rix_quit_timer();
    // No warning here: the stored id still named a live timer, so its removal succeeded.
    EXPECT_EQ(LogCapture::take(), std::vector<LogMessage>{});
    EXPECT_TRUE(g_source_is_destroyed(first));
    GSource *second = find_timer();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    expect_ready_in_180_seconds(second, before, g_get_monotonic_time());
    g_source_unref(first);
}

TEST_F(QuitTimer, FiredTimerQuitsTheLoopAndTheNextRestartWarnsOnce)
{
    GSource *timer = restart_fresh();
    ASSERT_NE(timer, nullptr);
    g_source_ref(timer);
    // A ready time of 0 is already in the past, so the timer fires as soon as the loop runs.
    g_source_set_ready_time(timer, 0);
    ASSERT_TRUE(rixtest::run_loop_with_guard(loop_)) << "the quit timer did not quit the loop";
    EXPECT_TRUE(g_source_is_destroyed(timer));
    EXPECT_EQ(find_timer(), nullptr);
    g_source_unref(timer);

    // The fired timer is gone but its id is still stored, so this restart fails to remove it and
    // warns. It stores a new id, which is why the restart after next is silent.
    rix_util_reset_rix_quit_timer();
    EXPECT_EQ(LogCapture::take(), std::vector<LogMessage>{stale_warning});
    GSource *next = find_timer();
    ASSERT_NE(next, nullptr);
    rix_util_reset_rix_quit_timer();
    EXPECT_EQ(LogCapture::take(), std::vector<LogMessage>{});
}

TEST_F(QuitTimer, WithoutAMainLoopNoTimerIsAdded)
{
    GSource *running = restart_fresh();
    ASSERT_NE(running, nullptr);
    g_source_ref(running);

    rix_util_set_rix_main_loop(nullptr);
    rix_util_reset_rix_quit_timer();
    // The old timer is removed before the loop is checked for, so a missing loop stops only the
    // adding.
    EXPECT_EQ(LogCapture::take(), std::vector<LogMessage>{no_loop_info});
    // The running timer went, and none came in its place.
    EXPECT_TRUE(g_source_is_destroyed(running));
    EXPECT_EQ(find_timer(), nullptr);
    g_source_unref(running);

    // The id of the timer removed above is still stored, because no new one replaced it. Each
    // further restart therefore warns until a timer is added again.
    rix_util_reset_rix_quit_timer();
    EXPECT_EQ(LogCapture::take(), (std::vector<LogMessage>{stale_warning, no_loop_info}));

    rix_util_set_rix_main_loop(loop_);
    rix_util_reset_rix_quit_timer();
    EXPECT_EQ(LogCapture::take(), std::vector<LogMessage>{stale_warning});
    EXPECT_NE(find_timer(), nullptr);
}

// Restarts from many threads at once leave exactly one timer.
TEST_F(QuitTimer, ConcurrentRestartsLeaveOneTimer)
{
    // Leaves a live timer and an empty log, so that any warning below must come from the threads.
    restart_fresh();
    GThread *threads[4];
    for (auto &thread : threads)
        thread = g_thread_new("restart", [](gpointer) -> gpointer {
            for (int i = 0; i < 200; i++)
                rix_util_reset_rix_quit_timer();
            return nullptr;
        }, nullptr);
    for (auto *thread : threads)
        g_thread_join(thread);
    // 800 restarts without one warning mean that each found the stored id live: removing the old
    // timer and storing the new one happen as one step.
    EXPECT_EQ(LogCapture::take(), std::vector<LogMessage>{});

    GSource *timer = find_timer();
    ASSERT_NE(timer, nullptr);
    // The search returns a single source even if several match. Destroying it and searching again
    // shows there was no second one.
    g_source_destroy(timer);
    EXPECT_EQ(find_timer(), nullptr);
}

TEST(ExitRixCallback, QuitsTheLoopItIsGivenAndEndsTheTimer)
{
    GMainLoop *loop = g_main_loop_new(nullptr, FALSE);
    struct Run {
        GMainLoop *loop;
        gboolean result = TRUE;
    } run = {loop};
    // The callback has to run inside the loop, since a quit before g_main_loop_run() would be lost
    // when the run starts. The data is on the stack, which is still there while the loop runs.
    g_idle_add(
        [](gpointer data) -> gboolean {
            auto *r = static_cast<Run *>(data);
            r->result = exit_rix_callback(r->loop);
            return G_SOURCE_REMOVE;
        },
        &run);
    EXPECT_TRUE(rixtest::run_loop_with_guard(loop));
    // FALSE tells GLib to remove the source that called back. The field starts as TRUE, so this
    // value came from the callback.
    EXPECT_FALSE(run.result);
    g_main_loop_unref(loop);
}

} // namespace
