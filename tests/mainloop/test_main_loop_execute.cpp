// SPDX-License-Identifier: MIT
/* rix_util_main_loop_execute and rix_util_set_rix_main_loop: where and when
 * the functions run, and that no way of calling it deadlocks. */
#include <atomic>

#include <command_source_control.h>
#include <gtest/gtest.h>

#include "log_capture.h"
#include "main_loop_thread.h"
#include "rixutil.h"

using rixtest::MainLoopThread;
using rixtest::wait_until;

namespace {

// Functions handed to rix_util_main_loop_execute leave their traces in plain records, which the
// tests read once the call has returned. Some tests let a MainLoopThread serve the commands. Two
// others run the loop on the test's own thread, so that they decide when a queued command can run,
// and there a Waiter makes the blocking call from a second thread. The probe is one global that
// keeps counting, so it is cleared before calls are counted from zero.
struct Probe {
    gpointer data = nullptr;
    GThread *thread = nullptr;
    int calls = 0;
};

Probe probe;

// The fields need no atomics: the tests read them after the execute call has returned or after an
// atomic flag was seen set, and both order these writes before the reads.
void record_call(gpointer data)
{
    probe.data = data;
    probe.thread = g_thread_self();
    probe.calls++;
}

class MainLoopExecute : public ::testing::Test {
protected:
    void SetUp() override { probe = Probe(); }
};

TEST_F(MainLoopExecute, RunsOnTheMainLoopThreadWithTheDataUnchanged)
{
    MainLoopThread main_thread;
    int record = 0;
    // A real address, null and an integer cast to a pointer: the data is only passed through and
    // never dereferenced, so null is valid data although a null function is refused.
    for (gpointer data : {static_cast<gpointer>(&record), static_cast<gpointer>(nullptr),
                          GUINT_TO_POINTER(0xdeadbeefu)}) {
        // The probe is not cleared between rounds, so each round checks the step from its own
        // start: 0 to 1, 1 to 2, 2 to 3.
        int calls = probe.calls;
        rix_util_main_loop_execute(record_call, data);
        // Visible at once: the call returns after the function has run.
        EXPECT_EQ(probe.calls, calls + 1);
        EXPECT_EQ(probe.data, data);
        EXPECT_EQ(probe.thread, main_thread.thread());
    }
    EXPECT_EQ(command_source_control_last_run_thread(), main_thread.thread());
    // Three commands, one new source: it is created once and then reused.
    EXPECT_EQ(command_source_control_calls(COMMAND_SOURCE_CALL_NEW), 1u);
}

TEST_F(MainLoopExecute, ResultWrittenThroughTheDataIsSeenRightAfter)
{
    MainLoopThread main_thread;
    struct Record {
        int input;
        int output;
    } record = {20, 0};
    // The record can live on this stack because the call does not return before the function has
    // finished with it. Here 20 * 2 + 2 gives 42.
    rix_util_main_loop_execute(
        [](gpointer data) {
            auto *r = static_cast<Record *>(data);
            r->output = r->input * 2 + 2;
        },
        &record);
    EXPECT_EQ(record.output, 42);
}

// Executed from the main-loop thread itself (inside a command, or from any
// source there), the function runs at once instead of waiting for itself.
TEST_F(MainLoopExecute, OnTheMainLoopThreadRunsAtOnce)
{
    MainLoopThread main_thread;
    struct Nested {
        bool inner_ran_before_return = false;
        GThread *inner_thread = nullptr;
    } nested;
    rix_util_main_loop_execute(
        [](gpointer data) {
            auto *n = static_cast<Nested *>(data);
            // Cleared inside the outer command, so a count of 1 right after the inner call can
            // only come from that call having run already.
            probe = Probe();
            rix_util_main_loop_execute(record_call, n);
            n->inner_ran_before_return = probe.calls == 1;
            n->inner_thread = probe.thread;
        },
        &nested);
    EXPECT_TRUE(nested.inner_ran_before_return);
    EXPECT_EQ(nested.inner_thread, main_thread.thread());

    std::atomic<bool> idle_done{false};
    // Has to precede g_idle_add: the callback may run on the other thread immediately, and a later
    // clear would wipe its record.
    probe = Probe();
    g_idle_add(
        [](gpointer done) -> gboolean {
            rix_util_main_loop_execute(record_call, done);
            // Stored last, so that a test thread which sees true also sees the finished probe.
            static_cast<std::atomic<bool> *>(done)->store(true);
            return G_SOURCE_REMOVE;
        },
        &idle_done);
    ASSERT_TRUE(wait_until([&] { return idle_done.load(); }));
    EXPECT_EQ(probe.calls, 1);
    EXPECT_EQ(probe.thread, main_thread.thread());
}

// Makes the blocking call on its own thread, leaving the test free to look at the state while the
// caller waits. The thread works on this object through a raw pointer, so the Waiter and its data
// must outlive join().
struct Waiter {
    RixMainLoopFunc function;
    gpointer data;
    GThread *thread = nullptr;
    std::atomic<bool> returned{false};

    void start()
    {
        thread = g_thread_new("request", [](gpointer self) -> gpointer {
            auto *w = static_cast<Waiter *>(self);
            rix_util_main_loop_execute(w->function, w->data);
            w->returned.store(true);
            return nullptr;
        }, this);
    }
    void join() { g_thread_join(thread); }
};

struct QuitCommand {
    GMainLoop *loop;
    std::atomic<bool> ran{false};
    GThread *thread = nullptr;
};

// Runs as a dispatch of the loop it quits. The loop stops only after this function has returned,
// so the record is complete when g_main_loop_run comes back.
void quit_loop(gpointer data)
{
    auto *c = static_cast<QuitCommand *>(data);
    c->thread = g_thread_self();
    c->ran.store(true);
    g_main_loop_quit(c->loop);
}

// Here the test's own thread is the main-loop thread.
TEST_F(MainLoopExecute, CommandQueuedBeforeTheLoopRunsOnceItRuns)
{
    GMainLoop *loop = g_main_loop_new(nullptr, FALSE);
    QuitCommand command{loop};
    Waiter waiter{quit_loop, &command};
    waiter.start();
    // Ensures the command is queued before the loop starts; otherwise the two checks below would
    // hold merely because the thread had not got that far.
    ASSERT_TRUE(wait_until([] { return command_source_control_pending() == 1; }));
    EXPECT_FALSE(command.ran.load());
    EXPECT_FALSE(waiter.returned.load());

    EXPECT_TRUE(rixtest::run_loop_with_guard(loop));
    // Joining has to follow the run: the waiter returns only after its command has run, and this
    // thread is the one that runs it.
    waiter.join();
    EXPECT_TRUE(command.ran.load());
    EXPECT_EQ(command.thread, g_thread_self());
    g_main_loop_unref(loop);
}

// A quit of the loop drops nothing: a caller still waiting keeps waiting and
// its command runs when the context is iterated again.
TEST_F(MainLoopExecute, CallerWaitingAcrossAQuitIsServedWhenTheLoopRunsAgain)
{
    GMainLoop *loop = g_main_loop_new(nullptr, FALSE);
    QuitCommand second{loop};
    Waiter second_waiter{quit_loop, &second};
    struct First {
        GMainLoop *loop;
        Waiter *second_waiter;
    } first = {loop, &second_waiter};
    Waiter first_waiter{[](gpointer data) {
        auto *f = static_cast<First *>(data);
        // Quitting does not interrupt this function, so the second caller still queues within the
        // first command's dispatch, and the loop ends before another iteration could serve it.
        g_main_loop_quit(f->loop);
        // The second caller queues while the loop is quitting.
        f->second_waiter->start();
        // Keeps the first command open until the queue reports a pending one, so the second
        // request is in place before g_main_loop_run returns.
        wait_until([] { return command_source_control_pending() == 1; });
    }, &first};
    first_waiter.start();

    EXPECT_TRUE(rixtest::run_loop_with_guard(loop));
    // Only the first waiter can be joined here. The second is still blocked in its call, and
    // joining it before the next run would hang.
    first_waiter.join();
    EXPECT_FALSE(second.ran.load());
    EXPECT_FALSE(second_waiter.returned.load());
    EXPECT_EQ(command_source_control_pending(), 1u);

    // The same GMainLoop can be run again after a quit. This run is ended by the second command's
    // own quit_loop.
    EXPECT_TRUE(rixtest::run_loop_with_guard(loop));
    second_waiter.join();
    EXPECT_TRUE(second.ran.load());
    EXPECT_EQ(second.thread, g_thread_self());
    g_main_loop_unref(loop);
}

TEST_F(MainLoopExecute, NullFunctionIsAPrecondition)
{
    // No main loop is running in this test, so the call has to end at its precondition check, with
    // a single log message.
    rix_util_main_loop_execute(nullptr, nullptr);
    EXPECT_EQ(rixtest::LogCapture::take(),
              std::vector<rixtest::LogMessage>{
                  rixtest::precondition("rix_util_main_loop_execute", "function != NULL")});
}

TEST(SetMainLoop, StoresAndReplacesTheHandle)
{
    GMainLoop *first = g_main_loop_new(nullptr, FALSE);
    GMainLoop *second = g_main_loop_new(nullptr, FALSE);
    rix_util_set_rix_main_loop(first);
    EXPECT_EQ(rix_main_loop, first);
    rix_util_set_rix_main_loop(second);
    EXPECT_EQ(rix_main_loop, second);
    // Clearing the handle before the unrefs below keeps the global from pointing to a freed loop.
    rix_util_set_rix_main_loop(nullptr);
    EXPECT_EQ(rix_main_loop, nullptr);
    g_main_loop_unref(first);
    g_main_loop_unref(second);
}

// When the facility cannot run a command, the refusal is logged at the
// library's error level, and the privileged operations report their failure
// results rather than whatever their records held.
TEST(CommandNotRun, IsLoggedAndOperationsReportFailure)
{
    MainLoopThread main_thread;
    // Stays in force until the reset at the end: the probe call and the nine operations after it
    // are all refused, and without the reset later commands in this process would be too.
    command_source_control_fail(COMMAND_SOURCE_CALL_EXECUTE, 0);
    probe = Probe();
    rix_util_main_loop_execute(record_call, nullptr);
    EXPECT_EQ(probe.calls, 0);
    const rixtest::LogMessage refused =
        rixtest::error_level("Main-loop command not run: the command source refused it");
    // Taking the messages also empties the capture, so the last comparison expects nine, one for
    // each operation, and not ten.
    EXPECT_EQ(rixtest::LogCapture::take(), std::vector<rixtest::LogMessage>{refused});

    RixTimeValue time = {1, 0};
    EXPECT_EQ(rix_set_time_of_day(&time), -1);
    EXPECT_EQ(rix_util_system_reboot(), -1);
    EXPECT_EQ(rix_util_reload_httpd(), -1);
    EXPECT_EQ(rix_util_restart_httpd(), -1);
    EXPECT_EQ(rix_update_release_file("release"), -1);
    // This operation returns text, so its failure result is null where the others give -1.
    EXPECT_EQ(rix_read_log_file("messages"), nullptr);
    EXPECT_EQ(rix_util_set_parameter("root.A", "1"), -1);
    EXPECT_EQ(rix_util_sync_parameters(), -1);
    EXPECT_EQ(rix_digest(&time), -1);
    EXPECT_EQ(rixtest::LogCapture::take(), std::vector<rixtest::LogMessage>(9, refused));
    command_source_control_reset();
}

} // namespace
