// SPDX-License-Identifier: MIT
/* The road of a typical request, end to end: a client changes the settings
 * of relay 1. The settings are written through the privileged parameter
 * client on the main-loop thread, the next read returns them, and the relay
 * is driven again in the simulated camera under its new timing: a
 * monostable relay made active goes inactive again after its delay. */
#include <gtest/gtest.h>

#include <policykit_korvel_control.h>

#include "glib_holders.h"
#include "io_fixture.h"
#include "log_capture.h"
#include "main_loop_thread.h"
#include "parameters.h"
#include "rixsoapH.h"
#include "rixutil.h"

namespace {

constexpr const char *kCamera = R"([ioport 0]
direction=input
trig=closed

[ioport 1]
direction=output
mode=bistable
delay-time=5
active=open
)";

constexpr gint64 kSecond = G_USEC_PER_SEC;

class TypicalRequest : public rixtest::IoTest {
protected:
    void SetUp() override
    {
        IoTest::SetUp();
        policykit_korvel_control_reset();
        rix::ErrorPtr error;
        ASSERT_TRUE(sim.load_scenario_data(kCamera, rix::out(error))) << error->message;
    }

    // Waits for the relay's change number @n (from 1) and returns it.
    rixsim::RelayChange change(size_t n)
    {
        EXPECT_TRUE(rixtest::wait_until([&] { return rixsim::relay_changes(sim).size() >= n; }));
        std::vector<rixsim::RelayChange> changes = rixsim::relay_changes(sim);
        return changes.size() >= n ? changes[n - 1] : rixsim::RelayChange{};
    }

    rixtest::MainLoopThread main_loop_;
};

TEST_F(TypicalRequest, ARelaysNewSettingsAreWrittenReadBackAndDriven)
{
    // The relay is active, for good, as a bistable relay is.
    ASSERT_TRUE(rix_set_relay_output("1", 1));
    rixsim::RelayChange on = change(1);
    EXPECT_TRUE(on.active);

    // The client makes it monostable with a delay of one second.
    tt__RelayOutputSettings requested;
    requested.Mode = tt__RelayMode__Monostable;
    requested.DelayTime = const_cast<char *>("PT1S");
    requested.IdleState = tt__RelayIdleState__open;
    gint64 asked = g_get_monotonic_time();
    ASSERT_TRUE(rix_set_relay_output_settings(soap, "1", &requested));
    EXPECT_EQ(policykit_korvel_control_last_thread(), main_loop_.thread());
    std::vector<std::string> writes;
    for (const rixsim::Call &call : sim.calls(rixsim::kParameterInterface, "SimSetParameter"))
        writes.push_back(call.text);
    EXPECT_EQ(writes, (std::vector<std::string>{"('root.IOPort.I1.Output.Active', 'closed')",
                                                "('root.IOPort.I1.Output.DelayTime', '1')",
                                                "('root.IOPort.I1.Output.Mode', 'monostable')"}));

    // The next read returns the new settings.
    tt__RelayOutputSettings read;
    ASSERT_TRUE(rix_get_relay_output(soap, "1", &read));
    EXPECT_EQ(read.Mode, tt__RelayMode__Monostable);
    EXPECT_STREQ(read.DelayTime, "PT1S");
    EXPECT_EQ(read.IdleState, tt__RelayIdleState__open);

    // The active relay was driven again with the new timing: it goes
    // inactive one second after the request.
    rixsim::RelayChange off = change(2);
    EXPECT_FALSE(off.active);
    EXPECT_GE(off.time - asked, kSecond);

    // Made active again, it goes inactive again after its delay.
    ASSERT_TRUE(rix_set_relay_output("1", 1));
    rixsim::RelayChange on_again = change(3);
    rixsim::RelayChange off_again = change(4);
    EXPECT_TRUE(on_again.active);
    EXPECT_FALSE(off_again.active);
    EXPECT_GE(off_again.time - on_again.time, kSecond);
    EXPECT_EQ(rixsim::relay_changes(sim).size(), 4u);
    EXPECT_EQ(rixtest::LogCapture::take(), std::vector<rixtest::LogMessage>{});
}

} // namespace
