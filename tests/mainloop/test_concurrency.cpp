// SPDX-License-Identifier: MIT
/* Many request threads executing on the main-loop thread at once, from the
 * very first command: one command source, no command lost, all finish. */
#include <command_source_control.h>
#include <gtest/gtest.h>

#include "main_loop_thread.h"
#include "rixutil.h"

namespace {

constexpr int kThreads = 8;
constexpr int kCommandsPerThread = 3000;

// Touched only on the main-loop thread, so deliberately not atomic: a missing
// happens-before between commands would show under ThreadSanitizer.
long total = 0;

struct Command {
    int thread_index;
    int sequence;
    int seen_total_order; // written on the main-loop thread
};

void count_command(gpointer data)
{
    auto *command = static_cast<Command *>(data);
    command->seen_total_order = static_cast<int>(++total);
}

gpointer request_thread(gpointer index)
{
    int last_order = 0;
    int errors = 0;
    for (int i = 0; i < kCommandsPerThread; i++) {
        Command command = {GPOINTER_TO_INT(index), i, 0};
        rix_util_main_loop_execute(count_command, &command);
        // Each of this thread's commands runs after the one before it.
        if (command.seen_total_order <= last_order)
            errors++;
        last_order = command.seen_total_order;
    }
    return GINT_TO_POINTER(errors);
}

TEST(MainLoopConcurrency, EightThreadsShareOneSourceAndLoseNothing)
{
    ASSERT_EQ(command_source_control_calls(COMMAND_SOURCE_CALL_NEW), 0u);
    rixtest::MainLoopThread main_thread;
    GThread *threads[kThreads];
    for (int t = 0; t < kThreads; t++)
        threads[t] = g_thread_new("request", request_thread, GINT_TO_POINTER(t));
    for (int t = 0; t < kThreads; t++)
        EXPECT_EQ(GPOINTER_TO_INT(g_thread_join(threads[t])), 0) << "thread " << t;

    EXPECT_EQ(total, long{kThreads} * kCommandsPerThread);
    EXPECT_EQ(command_source_control_commands_run(), guint64{kThreads} * kCommandsPerThread);
    EXPECT_EQ(command_source_control_calls(COMMAND_SOURCE_CALL_NEW), 1u);
    EXPECT_EQ(command_source_control_pending(), 0u);
}

} // namespace
