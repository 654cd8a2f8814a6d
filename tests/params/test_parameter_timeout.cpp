// SPDX-License-Identifier: MIT
/* Parameter reads from a service that answers too late, in a process whose
 * clock runs fast (the test table starts it under faketime): the reads give
 * up after their ten-second timeout without ten seconds of waiting. */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "bus_environment.h"
#include "log_capture.h"
#include "parameters.h"
#include "rixutil.h"

using rixtest::LogCapture;
using rixtest::LogMessage;
using rixsim::Fault;
using rixsim::kParameterInterface;

namespace {

class ParameterTimeout : public rixtest::SimTest {};

// Both reads at once, so that the test waits once.
TEST_F(ParameterTimeout, SlowServiceTimesOut)
{
    if (g_getenv("FAKETIME") == nullptr)
        GTEST_SKIP() << "needs a sped-up clock: run under faketime";

    sim.arm_fault(kParameterInterface, "GetParameter", Fault::slow(12000));
    sim.arm_fault(kParameterInterface, "GetParameters", Fault::slow(12000));
    GVariant *batch = reinterpret_cast<GVariant *>(1);
    std::thread batch_read([&batch] {
        gchar *names[] = {const_cast<gchar *>("root.A"), nullptr};
        batch = rix_util_get_parameters(names);
    });
    gboolean not_available = TRUE;
    EXPECT_EQ(rix_util_get_parameter_or_na("root.A", &not_available), nullptr);
    EXPECT_FALSE(not_available);
    batch_read.join();
    EXPECT_EQ(batch, nullptr);
    auto messages = LogCapture::take();
    std::sort(messages.begin(), messages.end(), [](auto &a, auto &b) { return a.text < b.text; });
    EXPECT_EQ(messages, (std::vector<LogMessage>{
                            rixtest::error_level("Call to PolicyKitKorvel failed with error: Timeout was reached"),
                            rixtest::error_level("Timeout was reached")}));
}

} // namespace
