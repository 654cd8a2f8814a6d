// SPDX-License-Identifier: MIT
/* Storage calls when the system bus cannot be reached. */
#include <gtest/gtest.h>

#include "log_capture.h"
#include "rixutil.h"
#include "unreachable_bus.h"

using rixtest::LogCapture;
using rixtest::LogMessage;

namespace {

TEST(StorageWithoutBus, LookupsFail)
{
    std::string reason = rixtest::use_unreachable_system_bus();
    ASSERT_NE(reason, "");

    char *dir = nullptr;
    GError *error = nullptr;
    EXPECT_FALSE(rix_util_get_storage_mount_dir("SD_DISK", &dir, &error));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->message, reason); // the bus's own error, handed on
    g_clear_error(&error);
    EXPECT_EQ(LogCapture::take(), std::vector<LogMessage>{});

    // The default storage is a parameter, whose read logs why it failed.
    char *path = nullptr;
    EXPECT_FALSE(rix_util_get_onvif_recordings_config_file_path(&path, &error));
    ASSERT_NE(error, nullptr);
    EXPECT_STREQ(error->message, "Failed to get the default storage id");
    g_clear_error(&error);
    EXPECT_EQ(path, nullptr);
    EXPECT_EQ(LogCapture::take(), std::vector<LogMessage>{rixtest::error_level(reason)});
}

} // namespace
