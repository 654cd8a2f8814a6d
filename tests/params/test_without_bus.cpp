// SPDX-License-Identifier: MIT
/* Parameter and property calls when the system bus cannot be reached. */
#include <gtest/gtest.h>

#include "log_capture.h"
#include "rixutil.h"
#include "unreachable_bus.h"

using rixtest::LogCapture;
using rixtest::LogMessage;

namespace {

// Checks what the parameter and property calls return and log when no connection can be made. The
// suite setup makes the system bus unreachable once, before the first test, and keeps the error
// text it gets. Both tests then expect that text in the log or in the returned error.
class WithoutBus : public ::testing::Test {
protected:
    static void SetUpTestSuite() { reason_ = rixtest::use_unreachable_system_bus(); }
    static std::string reason_;
};

std::string WithoutBus::reason_;

TEST_F(WithoutBus, ReadsGiveNullAndLogAtTheErrorLevel)
{
    ASSERT_NE(reason_, "");
    gboolean not_available = TRUE;
    EXPECT_EQ(rix_util_get_parameter_or_na("root.A", &not_available), nullptr);
    // A failed connection is not the same as a missing parameter, so the flag set to TRUE above
    // must come back FALSE.
    EXPECT_FALSE(not_available);
    EXPECT_EQ(rix_prm_read_validate("root.A", nullptr), nullptr);
    // The connection is asked for before the list is looked at.
    gchar *none[] = {nullptr};
    EXPECT_EQ(rix_util_get_parameters(none), nullptr);
    LogMessage single = rixtest::error_level(reason_);
    EXPECT_EQ(LogCapture::take(),
              (std::vector<LogMessage>{
                  single, single,
                  rixtest::error_level("Failed connecting to the bus message with error: " + reason_)}));
}

TEST_F(WithoutBus, PropertyCallsFail)
{
    GError *error = nullptr;
    EXPECT_EQ(rix_util_get_dbus_parameter0("com.zorv.X", "/x", "com.zorv.X", "P", &error), nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->message, reason_);
    g_error_free(error);
    // With an error location the failure goes to the caller and nothing is logged; the call below
    // has none and logs a warning.
    EXPECT_EQ(LogCapture::take(), std::vector<LogMessage>{});

    EXPECT_EQ(rix_util_get_dbus_parameter("com.zorv.X", "/x", "com.zorv.X", "P"), nullptr);
    // The extra reference keeps the variant alive once the call has taken the floating one, so it
    // can still be examined.
    GVariant *parameters = g_variant_ref(g_variant_new("(ssv)", "com.zorv.X", "P", g_variant_new_int32(1)));
    EXPECT_FALSE(rix_util_set_dbus_parameter("com.zorv.X", "/x", parameters));
    EXPECT_FALSE(g_variant_is_floating(parameters)); // consumed though never sent
    g_variant_unref(parameters);
    EXPECT_EQ(LogCapture::take(),
              (std::vector<LogMessage>{rixtest::warning("rixutil dbus get: /x P error: " + reason_),
                                       rixtest::warning("rixutil dbus set: com.zorv.X /x error: " + reason_)}));
}

} // namespace
