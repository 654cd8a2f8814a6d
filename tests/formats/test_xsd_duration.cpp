// SPDX-License-Identifier: MIT
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "duration_corpus.h"
#include "log_capture.h"
#include "rixutil.h"
#include "xsd_duration_literal.h"

namespace {

// Holds the library's duration parser, in its int and double forms, against a reference that
// applies the regular expression literally. library_parse and literal_parse run both forms on a
// text into a Parsed, and same() compares the two records. A table fixes results by hand, a corpus
// widens the comparison, and further tests cover Unicode digits, huge texts, null outputs,
// negative zero and threads. The codes are 0 for a total, -1 for a malformed text, -2 for non-zero
// years or months and -3 for a total past the int range.
constexpr int untouched = 0x5a5a5a5a;
constexpr double untouched_real = -12345.678;

struct Parsed {
    int code;
    int seconds;
    int code_real;
    double seconds_real;
};

// Both outputs start from the untouched values, so a parser that writes on failure is caught by
// comparing them afterwards.
Parsed library_parse(const char *text)
{
    Parsed p{0, untouched, 0, untouched_real};
    p.code = rix_parse_xsd_duration(text, &p.seconds);
    p.code_real = rix_parse_xsd_durationd(text, &p.seconds_real);
    return p;
}

Parsed literal_parse(const char *text)
{
    Parsed p{0, untouched, 0, untouched_real};
    p.code = rixtest::literal_parse_duration(text, &p.seconds);
    p.code_real = rixtest::literal_parse_durationd(text, &p.seconds_real);
    return p;
}

// Same codes, same outputs bit for bit (-0.0 is not 0.0), and outputs left
// alone on failure by both.
::testing::AssertionResult same(const std::string &text, const Parsed &ref)
{
    Parsed mine = library_parse(text.c_str());
    if (mine.code == ref.code && mine.seconds == ref.seconds && mine.code_real == ref.code_real &&
        std::memcmp(&mine.seconds_real, &ref.seconds_real, sizeof(double)) == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "\"" << rixtest::escaped(text) << "\": scanner " << mine.code << "/" << mine.seconds
           << " real " << mine.code_real << "/" << mine.seconds_real << ", literal " << ref.code
           << "/" << ref.seconds << " real " << ref.code_real << "/" << ref.seconds_real;
}

::testing::AssertionResult same(const std::string &text)
{
    return same(text, literal_parse(text.c_str()));
}

// Rows with a failure code leave out the last two fields, which are then zero and not read.
struct Case {
    const char *text;
    int code;
    int seconds;        // when code is 0
    double real_seconds; // when code is 0
};

class DurationTable : public ::testing::TestWithParam<Case> {};

TEST_P(DurationTable, GivesTheCodeAndTotalInBothFormsLikeTheExpression)
{
    const Case &c = GetParam();
    Parsed p = library_parse(c.text);
    EXPECT_EQ(p.code, c.code);
    EXPECT_EQ(p.code_real, c.code);
    if (c.code == 0) {
        EXPECT_EQ(p.seconds, c.seconds);
        // Allows a few units in the last place against the decimal literal; the exact comparison
        // is the one with the reference below.
        EXPECT_DOUBLE_EQ(p.seconds_real, c.real_seconds);
    } else {
        EXPECT_EQ(p.seconds, untouched);
        EXPECT_EQ(p.seconds_real, untouched_real);
    }
    EXPECT_TRUE(same(c.text));
}

// The bound is met exactly by P24855DT3H14M7S: 24855 * 86400 + 3 * 3600 + 14 * 60 + 7 =
// 2147483647, and one second more gives -3. The int form cuts the fraction, so PT1.9S is 1.
// Overflowing days win over years, as P1Y with twenty nines of days gives -3, not -2.
INSTANTIATE_TEST_SUITE_P(Cases, DurationTable, ::testing::Values(
    Case{"PT30S", 0, 30, 30}, Case{"PT1M30S", 0, 90, 90}, Case{"PT1M", 0, 60, 60},
    Case{"P1M", -2}, Case{"P1DT2H", 0, 93600, 93600}, Case{"-PT10S", 0, -10, -10},
    Case{"PT1.9S", 0, 1, 1.9}, Case{"P0Y0M1D", 0, 86400, 86400}, Case{"P0Y", -1},
    Case{"P1Y2D", -2}, Case{"P1DT", 0, 86400, 86400}, Case{"P1H", -1}, Case{"P", -1},
    Case{"PT", -1}, Case{"-P", -1}, Case{"-PT", -1}, Case{"P1DX", -1}, Case{"PX1D", -1},
    Case{"P1D1D", -1}, Case{"PT1,5S", -1}, Case{"P0D", 0, 0, 0},
    Case{"P24855DT3H14M7S", 0, 2147483647, 2147483647.0}, Case{"P24855DT3H14M8S", -3},
    Case{"P24856D", -3}, Case{"-P24855DT3H14M7S", 0, -2147483647, -2147483647.0},
    Case{"PT2147483647S", 0, 2147483647, 2147483647.0}, Case{"PT2147483648S", -3},
    Case{"PT99999999999999999999S", -3}, Case{"P1Y99999999999999999999D", -3},
    Case{"P99999999999999999999Y1D", -2}, Case{"PT.5S", 0, 0, 0.5},
    Case{"PT1.2.3S", 0, 1, 1.2}, Case{"PT..S", 0, 0, 0}, Case{"P1DT1H1H", -1},
    Case{"PT1S1M", -1}, Case{"P1M1Y1D", -1}, Case{"+P1D", -1}, Case{" P1D", -1},
    Case{"p1D", -1}, Case{"P1d", -1}, Case{"P1DT1H1M1.5S", 0, 90061, 90061.5},
    Case{"P000000000000000000000000001D", 0, 86400, 86400},
    // "\d" is any Unicode decimal digit; the count reads only its ASCII digits.
    Case{"P\xd9\xa3" "D", 0, 0, 0}, Case{"P1\xef\xbc\x93" "D", 0, 86400, 86400},
    Case{"P\xc3\xa9" "1D", -1}, Case{"P1D\xff", -1}));

TEST(DurationParse, MatchesTheExpressionOnALargeCorpus)
{
    const std::vector<std::string> corpus = rixtest::duration_corpus(150000, 20240611);
    // The expression costs a compilation per call: the reference runs in
    // several threads.
    std::vector<Parsed> reference(corpus.size());
    std::vector<std::thread> threads;
    const std::size_t thread_count = 8;
    for (std::size_t t = 0; t < thread_count; ++t) {
        // The index t is captured by value because the loop goes on changing it while the threads
        // run.
        threads.emplace_back([&, t] {
            // Thread 0 fills elements 0, 8, 16 and so on, thread 1 fills 1, 9, 17. No element has
            // two writers and the vector is already at full size, so no lock is needed.
            for (std::size_t i = t; i < corpus.size(); i += thread_count)
                reference[i] = literal_parse(corpus[i].c_str());
        });
    }
    // The reference may be read only after the joins, and destroying a thread that is still
    // joinable would terminate the process.
    for (std::thread &thread : threads)
        thread.join();

    std::size_t well_formed = 0, near_bound = 0, differences = 0;
    for (std::size_t i = 0; i < corpus.size(); ++i) {
        ::testing::AssertionResult result = same(corpus[i], reference[i]);
        // Counts each difference but prints the first 20 only, so that a broad mismatch doesn't
        // flood the output.
        if (!result && ++differences <= 20)
            ADD_FAILURE() << result.message();
        const Parsed &ref = reference[i];
        well_formed += ref.code == 0;
        // Near the bound means a total within 83647 seconds below 2147483647, or one refused as
        // too large.
        near_bound += (ref.code == 0 && ref.seconds > 2147400000) || ref.code == -3;
    }
    EXPECT_EQ(differences, 0u);
    // The corpus must keep exercising both sides of the bound.
    EXPECT_GT(well_formed, corpus.size() / 5);
    EXPECT_GT(near_bound, corpus.size() / 20);
}

// Every character in the place of a day count: the scanner's table of
// Unicode decimal digits against the regular-expression engine's, which
// looks for the digits among a block of characters at a time.
TEST(DurationParse, KnowsTheDecimalDigitsOfTheExpression)
{
    GRegex *regex = g_regex_new("\\d", GRegexCompileFlags(0), GRegexMatchFlags(0), nullptr);
    ASSERT_NE(regex, nullptr);
    std::vector<bool> digit(0x110000, false);
    std::size_t digits = 0;
    for (gunichar block = 0; block < 0x110000; block += 0x400) {
        // Surrogates have no valid UTF-8 form. Their range is exactly two blocks of 0x400, so
        // whole blocks can be skipped.
        if (block >= 0xD800 && block < 0xE000)
            continue;
        std::string text;
        // Starts at 1 because a NUL would end the C string and hide the rest of the block.
        for (gunichar c = std::max<gunichar>(block, 1); c < block + 0x400; ++c) {
            char utf8[8];
            text.append(utf8, g_unichar_to_utf8(c, utf8));
        }
        GMatchInfo *match = nullptr;
        // GLib creates the match info even when nothing matches, so it is freed for each block.
        for (g_regex_match(regex, text.c_str(), GRegexMatchFlags(0), &match);
             g_match_info_matches(match); g_match_info_next(match, nullptr)) {
            char *found = g_match_info_fetch(match, 0);
            digit[g_utf8_get_char(found)] = true;
            g_free(found);
            ++digits;
        }
        g_match_info_free(match);
    }
    g_regex_unref(regex);
    // An engine that knew only the ASCII digits would find 10, and the comparison below would then
    // prove little.
    EXPECT_GT(digits, 600u);

    for (gunichar c = 1; c < 0x110000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        // Room for the longest case: P, four bytes of UTF-8, D and the terminator take 7 of the 8
        // bytes.
        char text[8] = "P";
        int length = g_unichar_to_utf8(c, text + 1);
        text[1 + length] = 'D';
        text[2 + length] = '\0';
        int seconds = untouched;
        // Success means that the character was taken as a digit, not that it counted: a non-ASCII
        // digit gives code 0 with a total of 0. The assertion stops at the first mismatch instead
        // of reporting up to a million.
        ASSERT_EQ(rix_parse_xsd_duration(text, &seconds), digit[c] ? 0 : -1)
            << "U+" << std::hex << c;
    }
}

TEST(DurationParse, RefusesEmptyNullAndHugeTexts)
{
    for (const char *text : {static_cast<const char *>(nullptr), "", "P", "-P"}) {
        Parsed p = library_parse(text);
        EXPECT_EQ(p.code, -1);
        EXPECT_EQ(p.code_real, -1);
        EXPECT_EQ(p.seconds, untouched);
    }
    // Texts of a megabyte. The expression takes quadratic time on some of
    // them, so the expected results stand here instead of its own.
    const std::string digits(1 << 20, '7');
    const struct {
        std::string text;
        int code;
        double real_seconds; // when code is 0; the whole seconds are 0
    } cases[] = {
        {"P" + digits + "D", -3, 0},
        {"PT" + digits + "S", -3, 0},
        {"PT0." + digits + "S", 0, 7.0 / 9.0},
        {"P1D" + digits, -1, 0},
        {"P" + std::string(1 << 20, 'X'), -1, 0},
        {"PT" + std::string(1 << 20, '.') + "S", 0, 0},
    };
    for (const auto &c : cases) {
        Parsed p = library_parse(c.text.c_str());
        EXPECT_EQ(p.code, c.code) << c.text.substr(0, 8);
        EXPECT_EQ(p.code_real, c.code) << c.text.substr(0, 8);
        EXPECT_EQ(p.seconds, c.code == 0 ? 0 : untouched);
        // Exact equality is meant: 0.777... with a megabyte of sevens rounds to the same double as
        // 7.0 / 9.0.
        EXPECT_EQ(p.seconds_real, c.code == 0 ? c.real_seconds : untouched_real);
    }
}

TEST(DurationParse, RefusesANullOutputAsAPrecondition)
{
    EXPECT_EQ(rix_parse_xsd_duration("PT1S", nullptr), -1);
    EXPECT_EQ(rix_parse_xsd_durationd("PT1S", nullptr), -1);
    EXPECT_EQ(rixtest::LogCapture::take(),
              (std::vector<rixtest::LogMessage>{
                  rixtest::precondition("rix_parse_xsd_duration", "seconds != NULL"),
                  rixtest::precondition("rix_parse_xsd_durationd", "seconds != NULL")}));
}

TEST(DurationParse, KeepsTheSignOfANegativeZero)
{
    double seconds = 1;
    // Only the double form can show this, since an int has no negative zero.
    ASSERT_EQ(rix_parse_xsd_durationd("-P0D", &seconds), 0);
    EXPECT_TRUE(std::signbit(seconds));
    EXPECT_TRUE(same("-P0D"));
}

TEST(DurationParse, GivesTheSameResultsInManyThreads)
{
    std::vector<std::string> corpus = rixtest::duration_corpus(2000, 7);
    std::vector<Parsed> expected;
    for (const std::string &text : corpus)
        expected.push_back(library_parse(text.c_str()));
    std::vector<std::thread> threads;
    // One counter per thread, each written by its own thread and read after the joins.
    std::vector<int> mismatches(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 5; ++round) {
                for (std::size_t i = 0; i < corpus.size(); ++i) {
                    Parsed p = library_parse(corpus[i].c_str());
                    // The expected values come from the single-threaded pass above, so state
                    // shared between calls would show up here as a mismatch.
                    mismatches[t] += p.code != expected[i].code || p.seconds != expected[i].seconds;
                }
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (int count : mismatches)
        EXPECT_EQ(count, 0);
}

} // namespace
