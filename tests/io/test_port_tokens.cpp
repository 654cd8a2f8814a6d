// SPDX-License-Identifier: MIT
/* Tokens that are not the decimal text of a port index name no port: every
 * I/O function gives its failure result for them and nothing reaches a
 * service, even where a parameter of such a name exists. */
#include <gtest/gtest.h>

#include "io_fixture.h"
#include "log_capture.h"
#include "main_loop_thread.h"
#include "parameters.h"
#include "rixsoapH.h"
#include "rixutil.h"

using rixtest::LogCapture;
using rixtest::LogMessage;
using rixtest::precondition;

namespace {

class PortTokens : public rixtest::IoTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, since the ports and parameters below are added to its
        // simulator.
        IoTest::SetUp();
        add_input(0);
        add_relay(1, "monostable");
        // Parameters that a token spliced into a name unchecked would reach.
        for (const char *name : {"root.IOPort.I01.Direction", "root.IOPort.I1 .Direction",
                                 "root.IOPort.I01.Output.Mode", "root.IOPort.I01.Output.DelayTime",
                                 "root.IOPort.I01.Output.Active"})
            rixsim::set_parameter(sim, name, "output");
        // Drops the calls logged so far, so the tests can expect a count of exactly zero.
        sim.clear_calls();
    }

    rixtest::MainLoopThread main_loop_;
};

TEST_F(PortTokens, WhatIsNotAPortTokenNamesNoPort)
{
    // A 1 followed by 120 zeros: digits only, but far beyond an index. The table also has forms
    // that a lenient number parser would take for 1, such as "+1", " 1", "01" and "1x", and
    // 2147483648, one above the largest index.
    const std::string long_token = "1" + std::string(120, '0');
    const char *tokens[] = {"", "abc", "-1", "+1", " 1", "1 ", "01", "00", "1x", "1.0", "0x1",
                            "2147483648", "99999999999999999999", "\xd9\xa1", "1\n", long_token.c_str()};
    for (const char *token : tokens) {
        SCOPED_TRACE(token);
        int idle_state = 1;
        // The other fields are filled with usable values, so that the token is the one reason for
        // a refusal.
        tt__DigitalInput input;
        input.token = const_cast<char *>(token);
        input.IdleState = reinterpret_cast<tt__DigitalIdleState *>(&idle_state);
        tt__RelayOutputSettings settings;
        settings.DelayTime = const_cast<char *>("PT7S");
        // Starts at a value no result has, to show that an unknown token sets the count to 0.
        int count = -1;

        EXPECT_EQ(rix_get_digital_input_options(soap, token), nullptr);
        EXPECT_FALSE(rix_set_digital_input_options(&input));
        EXPECT_FALSE(rix_set_relay_output(token, 1));
        EXPECT_FALSE(rix_get_relay_output(soap, token, &settings));
        EXPECT_EQ(rix_get_relay_output_options(soap, token, &count), nullptr);
        EXPECT_EQ(count, 0);
        EXPECT_FALSE(rix_set_relay_output_settings(soap, token, &settings));
        // Stops before the chain of subcodes is followed through a missing fault.
        ASSERT_NE(soap.get()->fault, nullptr);
        EXPECT_STREQ(soap.get()->fault->SOAP_ENV__Code->SOAP_ENV__Subcode->SOAP_ENV__Subcode->SOAP_ENV__Value,
                     "ter:RelayToken");
        // The log is not cleared between tokens, so a call made for an earlier one would show here
        // as well.
        EXPECT_EQ(sim.calls().size(), 0u);
    }

    // No token at all: the same, but for the options, which then describe
    // every input and every relay.
    tt__RelayOutputSettings settings;
    // A null token counts as an unknown port and not as a caller error: the calls fail but, unlike
    // a null context or null settings, log nothing.
    EXPECT_FALSE(rix_set_relay_output(nullptr, 0));
    EXPECT_FALSE(rix_get_relay_output(soap, nullptr, &settings));
    EXPECT_FALSE(rix_set_relay_output_settings(soap, nullptr, &settings));
    EXPECT_EQ(sim.calls().size(), 0u);
    EXPECT_EQ(LogCapture::take(), std::vector<LogMessage>{});
}

TEST_F(PortTokens, TheLargestIndexIsAToken)
{
    // 2147483647 is the largest signed 32-bit number; the next one is among the refused tokens
    // above.
    add_relay(2147483647u, "bistable");
    EXPECT_TRUE(rix_set_relay_output("2147483647", 1));
    EXPECT_EQ(sim.calls(rixsim::kIOControlInterface, "StartActionSequence")[0].text,
              "(2147483647, false, [(true, 0)])");
    EXPECT_EQ(LogCapture::take(), std::vector<LogMessage>{});
}

TEST_F(PortTokens, MissingRequiredArgumentsAreCallerErrors)
{
    tt__RelayOutputSettings settings;
    // A missing required argument is found before the count is written, so the 7 must survive all
    // the calls. An unknown token, in contrast, sets the count to 0.
    int count = 7;
    EXPECT_EQ(rix_get_digital_inputs(nullptr, &count), nullptr);
    EXPECT_EQ(rix_get_digital_inputs(soap, nullptr), nullptr);
    EXPECT_FALSE(rix_set_relay_output_settings(nullptr, "1", &settings));
    EXPECT_FALSE(rix_set_relay_output_settings(soap, "1", nullptr));
    EXPECT_FALSE(rix_get_relay_output(nullptr, "1", &settings));
    EXPECT_FALSE(rix_get_relay_output(soap, "1", nullptr));
    EXPECT_EQ(rix_get_relay_output_options(nullptr, "1", &count), nullptr);
    EXPECT_EQ(rix_get_relay_output_options(soap, "1", nullptr), nullptr);
    EXPECT_EQ(count, 7);
    EXPECT_EQ(sim.calls().size(), 0u);
    // Each call lacks one argument and logs one message that names the function and the broken
    // condition, in the order of the calls.
    EXPECT_EQ(LogCapture::take(),
              (std::vector<LogMessage>{precondition("rix_get_digital_inputs", "soap != NULL"),
                                       precondition("rix_get_digital_inputs", "count != NULL"),
                                       precondition("rix_set_relay_output_settings", "soap != NULL"),
                                       precondition("rix_set_relay_output_settings", "settings != NULL"),
                                       precondition("rix_get_relay_output", "soap != NULL"),
                                       precondition("rix_get_relay_output", "settings != NULL"),
                                       precondition("rix_get_relay_output_options", "soap != NULL"),
                                       precondition("rix_get_relay_output_options", "count != NULL")}));
}

} // namespace
