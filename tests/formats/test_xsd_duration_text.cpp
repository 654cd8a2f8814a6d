// SPDX-License-Identifier: MIT
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "rixutil.h"
#include "take_text.h"

namespace {

// Checks the text that rix_convert_seconds_to_xsd_duration writes for a count of seconds, first
// against a table and then by parsing it back. The round trip keeps the raw pointer, which it
// needs for the parser and the failure messages, and frees it with g_free.
std::string written(int seconds)
{
    return rixtest::take_text(rix_convert_seconds_to_xsd_duration(seconds));
}

TEST(DurationText, WritesDaysAndTheNonZeroTimeParts)
{
    const struct {
        int seconds;
        const char *text;
    } cases[] = {
        {0, "PT0S"}, {1, "PT1S"}, {60, "PT1M"}, {61, "PT1M1S"}, {3600, "PT1H"},
        {3661, "PT1H1M1S"}, {86399, "PT23H59M59S"}, {86400, "P1D"}, {86401, "P1DT1S"},
        {90000, "P1DT1H"}, {90061, "P1DT1H1M1S"}, {172800, "P2D"}, {-1, "-PT1S"},
        {-90, "-PT1M30S"}, {-86400, "-P1D"}, {2147483647, "P24855DT3H14M7S"},
        {-2147483647 - 1, "-P24855DT3H14M8S"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(written(c.seconds), c.text) << c.seconds;
}

// What is written reads back as the same count; only -2147483648 passes the
// bound of the reader.
TEST(DurationText, ReadsBackAsTheSameCount)
{
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> any(-2147483647, 2147483647);
    for (int i = 0; i < 20000; ++i) {
        // The first 200 rounds cover -100 to 99, across zero and the one-minute step; the rest are
        // random.
        int seconds = i < 200 ? i - 100 : any(rng);
        char *text = rix_convert_seconds_to_xsd_duration(seconds);
        int back = 0;
        EXPECT_EQ(rix_parse_xsd_duration(text, &back), 0) << text;
        EXPECT_EQ(back, seconds) << text;
        g_free(text);
    }
    // Its magnitude is 2147483648, one past what the reader accepts with either sign.
    char *lowest = rix_convert_seconds_to_xsd_duration(-2147483647 - 1);
    int back = 0;
    EXPECT_EQ(rix_parse_xsd_duration(lowest, &back), -3);
    g_free(lowest);
}

} // namespace
