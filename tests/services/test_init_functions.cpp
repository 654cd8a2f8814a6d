// SPDX-License-Identifier: MIT
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "log_capture.h"
#include "rixutil.h"

using rixtest::LogCapture;
using rixtest::precondition;
using Messages = std::vector<rixtest::LogMessage>;

namespace {

std::vector<std::string> calls;

void start_late() { calls.push_back("late"); }
void start_first()
{
    calls.push_back("first");
    // Queued during the run, so it lands behind start_second, which was already waiting, and still
    // runs in the same pass.
    rix_services_register_init(start_late);
}
void start_second() { calls.push_back("second"); }

TEST(ServiceInit, RunsOnceInOrderWithFunctionsQueuedWhileRunning)
{
    // Running an empty queue does nothing.
    rix_services_call_init();
    EXPECT_TRUE(calls.empty());

    rix_services_register_init(start_first);
    rix_services_register_init(start_second);
    rix_services_call_init();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "late"}));

    rix_services_call_init();
    EXPECT_EQ(calls.size(), 3u);

    // Queued after the run: waits for the next one.
    rix_services_register_init(start_second);
    rix_services_call_init();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "late", "second"}));
}

TEST(ServiceInit, NullFunctionIsACallerError)
{
    rix_services_register_init(nullptr);
    EXPECT_EQ(LogCapture::take(), Messages{precondition("rix_services_register_init", "init != NULL")});
    // The refused null was not queued, or this run would call it.
    rix_services_call_init();
}

} // namespace
