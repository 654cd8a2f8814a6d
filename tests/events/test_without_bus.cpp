// SPDX-License-Identifier: MIT
/* The media events in a process that cannot reach the system bus: loading
 * declared both events all the same, and sending fails with GLib's reason. */
#include <gtest/gtest.h>

#include "event_calls.h"
#include "log_capture.h"
#include "rixutil.h"
#include "unreachable_bus.h"

namespace {

TEST(EventsWithoutBus, LoadingDeclaresAndSendingGivesGLibsError)
{
    const std::string reason = rixtest::use_unreachable_system_bus();
    ASSERT_NE(reason, "");
    EXPECT_NE(events.producer, nullptr);
    EXPECT_NE(events.profile_changed_id, 0u);
    EXPECT_NE(events.configuration_changed_id, 0u);

    EXPECT_FALSE(rix_send_profile_changed_event("Profile_1"));
    EXPECT_EQ(rixtest::LogCapture::take(),
              std::vector<rixtest::LogMessage>{
                  rixtest::warning("Failed to send event tns1.Media.ProfileChanged. " + reason)});
    EXPECT_EQ(event_producer_control_live_events(), 0u);
}

} // namespace
