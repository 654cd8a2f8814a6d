// SPDX-License-Identifier: MIT
/* The probes when the system bus cannot be reached: every answer is the
 * "not offered" one, with the failures logged as each probe logs them. */
#include <gtest/gtest.h>

#include "log_capture.h"
#include "rixutil.h"
#include "unreachable_bus.h"

using rixtest::LogCapture;
using rixtest::LogMessage;

namespace {

class WithoutBus : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Before GLib starts threads: a root without a configuration file.
        g_setenv("RIXUTIL_ROOT", "/nonexistent/rixutil-test", TRUE);
        reason_ = rixtest::use_unreachable_system_bus();
    }
    static std::string reason_;
};

std::string WithoutBus::reason_;

TEST_F(WithoutBus, SensorRotationCannotMakeAProxy)
{
    ASSERT_NE(reason_, "");
    EXPECT_EQ(rix_util_sensor_rotation_supported(), 0);
    std::vector<LogMessage> messages = LogCapture::take();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].level, RIX_LOG_LEVEL_ERROR);
    EXPECT_EQ(messages[0].text.rfind("Failed to create a D-Bus proxy: ", 0), 0u) << messages[0].text;
    EXPECT_NE(messages[0].text.find(reason_ + "\n"), std::string::npos) << messages[0].text;
}

TEST_F(WithoutBus, AudioAndPtzAreSwitchedOff)
{
    const LogMessage unread = rixtest::error_level(reason_);
    EXPECT_EQ(rix_util_audio_service_disabled(), 1);
    EXPECT_EQ(LogCapture::take(), std::vector<LogMessage>{unread});

    const LogMessage no_config = rixtest::warning("Failed to get Ptz StaticDigitalDriver");
    EXPECT_EQ(rix_util_ptz_nbr_of_cameras(), 0);
    EXPECT_EQ(LogCapture::take(),
              (std::vector<LogMessage>{unread, rixtest::warning("Failed to get number of cameras")}));
    EXPECT_EQ(rix_util_ptz_service_disabled(), 1);
    EXPECT_EQ(rix_util_ptz_absolutemove_zoom_supported(), 0);
    EXPECT_EQ(LogCapture::take(), (std::vector<LogMessage>{no_config, no_config}));
}

} // namespace
