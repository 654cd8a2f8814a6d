// SPDX-License-Identifier: MIT
/* The delayed reboot on the simulated camera: the call returns at once, and
 * the reboot request reaches the camera from the reboot thread, through the
 * main-loop thread, after the delay. */
#include <command_source_control.h>
#include <gtest/gtest.h>
#include <policykit_system_control.h>

#include "bus_environment.h"
#include "mainloop/delayed_reboot.h"
#include "glib_holders.h"
#include "log_capture.h"
#include "main_loop_thread.h"
#include "rixutil.h"
#include "system_operations.h"

using rixtest::wait_until;

namespace {

// Whether a delayed reboot has happened is read from the list of system requests that the
// simulated camera keeps. The request comes from another thread and needs a running main loop, so
// the tests poll for the expected count instead of reading it once. The failure case replaces the
// global thread starter, so no request is involved there.
class DelayedReboot : public rixtest::SimTest {
protected:
    size_t reboots() const { return rixsim::system_requests(sim).size(); }

    rixtest::MainLoopThread main_thread_;
};

TEST_F(DelayedReboot, ReturnsAtOnceAndRebootsAfterTheDelay)
{
    EXPECT_EQ(rix_util_delay_reboot(1000000), 0);
    // The thread is still asleep.
    EXPECT_EQ(reboots(), 0u);
    ASSERT_TRUE(wait_until([&] { return reboots() == 1; }));
    EXPECT_EQ(rixsim::system_requests(sim), std::vector<std::string>{"Reboot"});
    rix::CharPtr caller(command_source_control_last_caller_name());
    EXPECT_STREQ(caller.get(), "reboot_thread");
    EXPECT_EQ(policykit_system_control_last_thread(), main_thread_.thread());
}

TEST_F(DelayedReboot, EachCallRequestsItsOwnRebootAndFailuresGoUnreported)
{
    // Set before the calls, because with no delay a reboot thread may reach the camera as soon as
    // it is started.
    rixsim::set_system_result(sim, "Reboot", 0);
    EXPECT_EQ(rix_util_delay_reboot(0), 0);
    EXPECT_EQ(rix_util_delay_reboot(0), 0);
    // Two calls close together are not merged into one: the count has to reach 2.
    EXPECT_TRUE(wait_until([&] { return reboots() == 2; }));
}

// Keeps the contract of a failing GLib thread start: a null thread together with a set error.
GThread *no_thread(const gchar *, GThreadFunc, gpointer, GError **error)
{
    g_set_error_literal(error, G_THREAD_ERROR, G_THREAD_ERROR_AGAIN, "no thread");
    return nullptr;
}

TEST_F(DelayedReboot, AThreadThatCannotStartGivesMinusOneAndAWarning)
{
    rix::ThreadStarter starter = rix::reboot_thread_starter;
    rix::reboot_thread_starter = no_thread;
    int result = rix_util_delay_reboot(0);
    // Restored before the first check, since a failing ASSERT leaves the test at once and later
    // tests would inherit no_thread.
    rix::reboot_thread_starter = starter;

    EXPECT_EQ(result, -1);
    std::vector<rixtest::LogMessage> messages = rixtest::LogCapture::take();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].level, G_LOG_LEVEL_WARNING);
    // The number after the colon may be any positive one without a leading zero: 57 matches, 0 and
    // 057 do not.
    EXPECT_TRUE(g_regex_match_simple("^rix_util_delay_reboot:[1-9][0-9]* Failed to create the reboot thread$",
                                     messages[0].text.c_str(), G_REGEX_DEFAULT, G_REGEX_MATCH_DEFAULT))
        << messages[0].text;
}

} // namespace
