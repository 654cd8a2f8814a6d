// SPDX-License-Identifier: MIT
#include <cstdint>

#include <gtest/gtest.h>

#include "log_capture.h"
#include "rixsoapH.h"
#include "soap/context_records.h"
#include "soap_context.h"

using rixtest::error_level;
using rixtest::LogCapture;
using rixtest::SoapContext;
using Messages = std::vector<rixtest::LogMessage>;

namespace {

// A count whose size wraps around would allocate a small block for many
// records: it is refused as an invalid size, not allocated.
TEST(ContextRecords, CountWhoseSizeWrapsIsRefused)
{
    SoapContext soap;
    const size_t wrapping = SIZE_MAX / sizeof(tt__DigitalInput) + 2;
    EXPECT_EQ(rix::new_context_records<tt__DigitalInput>(soap, wrapping), nullptr);
    EXPECT_EQ(LogCapture::take(), Messages{error_level("Invalid allocation size")});

    tt__DigitalInput *records = rix::new_context_records<tt__DigitalInput>(soap, 3);
    ASSERT_NE(records, nullptr);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(records[i].token, nullptr);
        EXPECT_EQ(records[i].IdleState, nullptr);
    }
}

} // namespace
