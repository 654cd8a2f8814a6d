// SPDX-License-Identifier: MIT
#include <string>

#include <gtest/gtest.h>

#include "log_capture.h"
#include "rixutil.h"

namespace {

// Checks that rix_parse_xsd_date_time turns an xsd:dateTime text into seconds since 1970 in UTC.
// Outputs are preset to the untouched value, so a refused text must both return -1 and leave that
// value in place. Fractions of a second are dropped, and an offset is taken off: 12:20:30.5+02:00
// is 10:20:30 UTC.
constexpr gint64 untouched = 0x5a5a5a5a5a5aLL;

struct Case {
    const char *text;
    int code;
    gint64 seconds;
};

TEST(DateTime, TakesATextWithoutZoneAsUtc)
{
    const Case cases[] = {
        {"2020-01-01T10:20:30", 0, 1577874030},
        {"2020-01-01T10:20:30Z", 0, 1577874030},
        {"2020-01-01T12:20:30.5+02:00", 0, 1577874030},
        {"2020-01-01T08:20:30.999-02:00", 0, 1577874030},
        {"2020-01-01T10:20:30.75", 0, 1577874030},
        {"1970-01-01T00:00:00", 0, 0},
        {"1969-12-31T23:59:59Z", 0, -1},
        {"9999-12-31T23:59:59", 0, 253402300799},
        // A lower-case zone is not recognised as one, and "Z" is added after it.
        {"2020-01-01T10:20:30z", -1, 0},
        // The offset must follow the seconds: here the rule finds no zone.
        {"2020-01-01T10:20+02:00", -1, 0},
        {"", -1, 0},
        {"Z", -1, 0},
        {"not a date", -1, 0},
        {"2020-13-01T10:20:30", -1, 0},
        {"2020-01-01T10:20:30\xff", -1, 0},
    };
    for (const Case &c : cases) {
        gint64 seconds = untouched;
        EXPECT_EQ(rix_parse_xsd_date_time(c.text, &seconds), c.code) << c.text;
        // The table's seconds count only for code 0; on failure the preset must survive.
        EXPECT_EQ(seconds, c.code == 0 ? c.seconds : untouched) << c.text;
    }
}

TEST(DateTime, RefusesNullAndHugeTexts)
{
    gint64 seconds = untouched;
    EXPECT_EQ(rix_parse_xsd_date_time(nullptr, &seconds), -1);
    std::string huge = "2020-01-01T10:20:30" + std::string(1 << 20, '0');
    EXPECT_EQ(rix_parse_xsd_date_time(huge.c_str(), &seconds), -1);
    EXPECT_EQ(seconds, untouched);
    EXPECT_EQ(rix_parse_xsd_date_time("2020-01-01T10:20:30", nullptr), -1);
    // A null output is logged as a broken precondition, while the null and huge texts before it
    // are refused silently: one message in total.
    EXPECT_EQ(rixtest::LogCapture::take(),
              std::vector<rixtest::LogMessage>{
                  rixtest::precondition("rix_parse_xsd_date_time", "seconds != NULL")});
}

} // namespace
