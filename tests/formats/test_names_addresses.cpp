// SPDX-License-Identifier: MIT
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "log_capture.h"
#include "rixutil.h"

namespace {

using rixtest::LogCapture;
using rixtest::LogMessage;
using rixtest::warning;

// Checks the rixutil.h validators for IPv4 addresses, host names and DNS names against tables of
// inputs, where 0 means accepted and -1 refused. Null pointers are passed after the tables,
// because a row's text is also streamed or stored as a string. The megabyte string serves all
// three tests as a far too long input. The host name test also compares what was logged, row by
// row, so its messages must be taken before the next row runs.
const std::string megabyte(1 << 20, 'a');

TEST(Ipv4Address, AcceptsHostAddressesOfTheirNetwork)
{
    const struct {
        const char *address;
        // Unsigned because one row holds 4000000000, more than a 32-bit int can take.
        unsigned int prefix;
        int result;
    } cases[] = {
        {"192.168.1.10", 24, 0},     {"192.168.1.0", 24, 0},    {"192.168.1.255", 24, -1},
        {"192.168.1.10", 32, -1},    {"192.168.1.10", 4000000000u, -1},
        {"10.0.0.2", 31, 0},         {"10.0.0.3", 31, -1},      {"10.1.2.3", 0, 0},
        {"127.0.0.1", 8, 0},         {"0.1.2.3", 8, -1},        {"1.0.0.0", 8, 0},
        {"223.255.255.254", 8, 0},   {"223.255.255.255", 8, -1}, {"224.0.0.1", 4, -1},
        {"239.255.255.254", 8, -1},  {"240.0.0.1", 4, -1},      {"255.255.255.254", 0, -1},
        {"192.168.1", 24, -1},       {"1.2.3.4.5", 8, -1},      {"256.1.1.1", 8, -1},
        {"192.168.1.10 ", 24, -1},   {" 192.168.1.10", 24, -1}, {"192.168.1.10/24", 24, -1},
        {"::1", 8, -1},              {"", 8, -1},               {"\xef\xbc\x91.2.3.4", 8, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(rix_validate_ipv4_address(c.address, c.prefix), c.result)
            << c.address << "/" << c.prefix;
    EXPECT_EQ(rix_validate_ipv4_address(nullptr, 24), -1);
    EXPECT_EQ(rix_validate_ipv4_address(megabyte.c_str(), 24), -1);
}

TEST(HostName, WarnsOfTheFirstFailedCheck)
{
    const std::string longest(63, 'h');
    const struct {
        std::string name;
        // A format as the library logs it; the loop puts the name in place of its %s.
        const char *message; // nullptr: accepted
    } cases[] = {
        {"camera-1", nullptr},
        {"1camera", nullptr},
        {"a", nullptr},
        {"C-3-P-O", nullptr},
        {longest, nullptr},
        {longest + "h", "Tried to set hostname with invalid length: %s"},
        {"", "Tried to set hostname with invalid length: %s"},
        {megabyte, "Tried to set hostname with invalid length: %s"},
        {"camera.local", "Hostname \"%s\" contained invalid characters"},
        {"cam_era", "Hostname \"%s\" contained invalid characters"},
        {"cam era", "Hostname \"%s\" contained invalid characters"},
        {"cam\xc3\xa9ra", "Hostname \"%s\" contained invalid characters"},
        {"-camera", "Hostname \"%s\" doesn't start with alphanumeric character"},
        {"-", "Hostname \"%s\" doesn't start with alphanumeric character"},
        {"camera-", "Hostname \"%s\" doesn't end with alphanumeric character"},
        // The character check comes before the start and end checks.
        {"-cam_", "Hostname \"%s\" contained invalid characters"},
    };
    for (const auto &c : cases) {
        int result = rix_validate_hostname(c.name.c_str());
        std::vector<LogMessage> expected;
        if (c.message) {
            std::string text = c.message;
            // Each message in the table needs a %s: without one, find() gives npos and replace()
            // throws.
            text.replace(text.find("%s"), 2, c.name);
            expected.push_back(warning(text));
        }
        // Cut to 70 characters so that a failing megabyte row stays readable.
        EXPECT_EQ(result, c.message ? -1 : 0) << c.name.substr(0, 70);
        // An accepted name expects an empty list, so a stray warning fails the row too.
        EXPECT_EQ(LogCapture::take(), expected) << c.name.substr(0, 70);
    }
    EXPECT_EQ(rix_validate_hostname(nullptr), -1);
    EXPECT_EQ(LogCapture::take(), std::vector<LogMessage>{warning("Hostname not set")});
}

TEST(DnsName, TakesDottedLabelsOfTwoToSixtyThreeCharacters)
{
    const std::string label63 = "l" + std::string(62, '9');
    // Four labels of 63 and three dots make 255 characters. One more character gives a
    // 64-character label and a 256-character name.
    const std::string name255 = label63 + "." + label63 + "." + label63 + "." + label63;
    const struct {
        std::string name;
        int result;
    } cases[] = {
        {"example.com", 0},   {"localhost", 0},      {"abc1.example", 0},
        {"xn--abc.example", 0}, {"ab.cd", 0},        {"Ex-Ample.COM", 0},
        {label63 + ".example", 0}, {name255, 0},     {name255 + "9", -1},
        {"l" + std::string(63, '9') + ".example", -1}, {"a.example", -1},
        {"example.c", -1},    {"1abc.example", -1},  {"example.1com", -1},
        {"example.com.", -1}, {".example.com", -1},  {"example..com", -1},
        {".", -1},            {"", -1},              {"ab-.example", -1},
        {"-ab.example", -1},  {"exa_mple.com", -1},  {"exa mple.com", -1},
        {"ex\xc3\xa4mple.com", -1}, {megabyte, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(rix_validate_dns_name(c.name.c_str()), c.result) << c.name.substr(0, 70);
    EXPECT_EQ(rix_validate_dns_name(nullptr), -1);
}

} // namespace
