// SPDX-License-Identifier: MIT
#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include "rixutil.h"

namespace {

// Drives string_to_gint() and string_to_guint() through tables of text, expected value and failure
// flag. The expected value is held in 64 bits and narrowed by the test, so a row may give it in
// whichever form reads best. Two further tests cover errno and very long input.
struct Case {
    const char *text;
    gint64 result;
    bool failed;
};

// Found by GoogleTest through the type of its argument. The NULL check is needed because a
// std::string cannot be built from a null pointer.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << (c.text ? "\"" + std::string(c.text) + "\"" : std::string("NULL"));
}

class SignedConversion : public ::testing::TestWithParam<Case> {};
class UnsignedConversion : public ::testing::TestWithParam<Case> {};

TEST_P(SignedConversion, GivesTheLow32BitsAndTheFlag)
{
    const Case &c = GetParam();
    // Starts as the opposite of the expected flag, so a conversion that leaves it alone fails on
    // success rows as well as on failure rows.
    gboolean error = !c.failed; // written before anything else
    EXPECT_EQ(string_to_gint(c.text, &error), static_cast<gint>(c.result));
    EXPECT_EQ(error, c.failed ? TRUE : FALSE);
}

TEST_P(UnsignedConversion, GivesTheLow32BitsAndTheFlag)
{
    const Case &c = GetParam();
    gboolean error = !c.failed;
    EXPECT_EQ(string_to_guint(c.text, &error), static_cast<guint>(c.result));
    EXPECT_EQ(error, c.failed ? TRUE : FALSE);
}

// 4294967297 is 2^32 + 1, so its low 32 bits give 1 without a failure; only values outside 64 bits
// fail. "0x10" stops at the x and gives 0.
INSTANTIATE_TEST_SUITE_P(Table, SignedConversion, ::testing::Values(
    Case{"42", 42, false}, Case{"  -7", -7, false}, Case{"+5", 5, false}, Case{"0", 0, false},
    Case{"12abc", 12, false}, Case{"0x10", 0, false}, Case{"abc", 0, true}, Case{"", 0, true},
    Case{"   ", 0, true}, Case{"-", 0, true}, Case{nullptr, 0, true},
    Case{"2147483648", -2147483648LL, false}, Case{"4294967297", 1, false},
    Case{"-9223372036854775808", 0, false}, Case{"9223372036854775807", -1, false},
    Case{"9223372036854775808", 0, true}, Case{"-9223372036854775809", 0, true},
    Case{"\xc3\xa9" "1", 0, true}));

// "-1" wraps to 4294967295 and is no failure.
INSTANTIATE_TEST_SUITE_P(Table, UnsignedConversion, ::testing::Values(
    Case{"42", 42, false}, Case{"-1", 4294967295LL, false}, Case{"4294967296", 0, false},
    Case{"18446744073709551615", 4294967295LL, false},
    Case{"18446744073709551616", 0, true}, Case{"", 0, true}, Case{nullptr, 0, true},
    Case{" 7 apples", 7, false}));

TEST(IntegerText, LeavesErrnoAsTheConversionLeftIt)
{
    gboolean error = FALSE;
    // A stale error, so the 0 below proves that the conversion clears errno first.
    errno = EINVAL;
    string_to_gint("12", &error);
    EXPECT_EQ(errno, 0);
    string_to_gint("99999999999999999999", &error);
    EXPECT_EQ(errno, ERANGE);
    EXPECT_TRUE(error);
}

TEST(IntegerText, ReadsAMegabyteOfDigitsAsOverflow)
{
    // 1048576 nines, far beyond 64 bits.
    std::string huge(1 << 20, '9');
    gboolean error = FALSE;
    EXPECT_EQ(string_to_gint(huge.c_str(), &error), 0);
    EXPECT_TRUE(error);
    EXPECT_EQ(string_to_guint(huge.c_str(), &error), 0u);
    EXPECT_TRUE(error);
}

} // namespace
