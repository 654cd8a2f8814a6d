// SPDX-License-Identifier: MIT
/* Switching relays, reading and changing their settings, and their options,
 * on the simulated camera: what reaches the I/O control service, the
 * parameters written, and the fault of each failed step. */
#include <gtest/gtest.h>

#include <functional>

#include "glib_holders.h"
#include "io_fixture.h"
#include "log_capture.h"
#include "main_loop_thread.h"
#include "parameters.h"
#include "rixsoapH.h"
#include "rixutil.h"
#include "take_text.h"

using rixtest::LogCapture;
using rixtest::LogMessage;
using rixtest::warning;
using rixsim::Fault;
using rixsim::kIOControlInterface;
using rixsim::kParameterInterface;

namespace {

using Messages = std::vector<LogMessage>;
using Texts = std::vector<std::string>;

// The call texts of @method in the I/O control service's log.
Texts io_calls(const rixsim::Simulator &sim, const char *method)
{
    Texts texts;
    for (const rixsim::Call &call : sim.calls(kIOControlInterface, method))
        texts.push_back(call.text);
    return texts;
}

class RelayOutputs : public rixtest::IoTest {};

TEST_F(RelayOutputs, ASwitchSendsTheSequenceOfTheMode)
{
    add_relay(1, "bistable");
    add_relay(2, "monostable", "5");
    EXPECT_TRUE(rix_set_relay_output("1", 1));
    EXPECT_TRUE(rix_set_relay_output("2", 1));
    EXPECT_TRUE(rix_set_relay_output("1", 0));
    EXPECT_TRUE(rix_set_relay_output("2", 0));
    // A bistable relay gets one step that lasts. A monostable one is held for its delay, 5 s sent
    // as 5000 ms, and then released by a second step.
    EXPECT_EQ(io_calls(sim, "StartActionSequence"),
              (Texts{"(1, false, [(true, 0)])", "(2, false, [(true, 5000), (false, 0)])"}));
    // Switching off is a plain SetState in both modes, which also ends a monostable relay's
    // running sequence.
    EXPECT_EQ(io_calls(sim, "SetState"), (Texts{"(1, false)", "(2, false)"}));
    EXPECT_FALSE(rixsim::relay_active(sim, 1));
    EXPECT_EQ(LogCapture::take(), Messages{});
}

// The same text gives the same delay on 32 and 64 bits: "4294967298" is 2 s
// taken as a 32-bit int.
TEST_F(RelayOutputs, TheStoredDelayIsReadInBaseZeroAsA32BitInt)
{
    // Base zero takes the base from the prefix: 0x10 is 16 and 010 is octal 8. Text after the
    // number is ignored, and 4294967298 - 4294967296 leaves 2. The last row is the largest delay
    // that fits: 2147483 s are 2147483000 ms, below the limit of 2147483647.
    const struct {
        const char *stored;
        const char *steps;
    } cases[] = {
        {"0x10", "[(true, 16000), (false, 0)]"},
        {"010", "[(true, 8000), (false, 0)]"},
        {"12 seconds", "[(true, 12000), (false, 0)]"},
        {"4294967298", "[(true, 2000), (false, 0)]"},
        {"1", "[(true, 1000), (false, 0)]"},
        {"10000", "[(true, 10000000), (false, 0)]"},
        // Longer than a client may ask, stored by another component: the
        // milliseconds still fit the step.
        {"20000", "[(true, 20000000), (false, 0)]"},
        {"2147483", "[(true, 2147483000), (false, 0)]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        // Empties the call log as well, so each case sees only its own sequence.
        sim.reset();
        add_relay(0, "monostable", c.stored);
        EXPECT_TRUE(rix_set_relay_output("0", 1));
        EXPECT_EQ(io_calls(sim, "StartActionSequence"), Texts{std::string("(0, false, ") + c.steps + ")"});
    }
    EXPECT_EQ(LogCapture::take(), Messages{});
}

// A delay whose milliseconds do not fit the 32-bit step would hold a
// monostable relay active for good (-1) or give it a zero, negative or
// wrapped step: it is not made active, but it can always be made inactive.
TEST_F(RelayOutputs, AMonostableRelayWithAStoredDelayPastTheStepIsNotMadeActive)
{
    // 4294967295 is -1 as a 32-bit int, and 2147483648 is the most negative one. 2147484 is
    // positive, but its 2147484000 ms exceed 2147483647. The last text does not even fit 64 bits.
    for (const char *stored : {"-1", "-5", "4294967295", "0", "2147484", "2147483648", "18446744073709551616"}) {
        SCOPED_TRACE(stored);
        sim.reset();
        add_relay(0, "monostable", stored);
        EXPECT_FALSE(rix_set_relay_output("0", 1));
        EXPECT_TRUE(rix_set_relay_output("0", 0));
        EXPECT_EQ(io_calls(sim, "StartActionSequence"), Texts{});
        EXPECT_EQ(io_calls(sim, "SetState"), Texts{"(0, false)"});
        // One warning for two calls: only switching on judges the delay, and the message quotes
        // the stored text, not the number read from it.
        EXPECT_EQ(LogCapture::take(), Messages{warning(std::string("rix_set_relay_output: delay time \"") + stored +
                                                       "\" of relay 0 is not from 1 to 2147483 s")});
    }
}

// A busy answer counts as success and is not logged; any other error tried here fails the switch
// with a warning.
TEST_F(RelayOutputs, BusyIsTakenAndOtherErrorsRefused)
{
    add_relay(3, "bistable");
    for (const char *method : {"StartActionSequence", "SetState"}) {
        SCOPED_TRACE(method);
        // The requested state decides which method is called: off uses SetState, on uses
        // StartActionSequence.
        const int active = g_str_equal(method, "SetState") ? 0 : 1;
        sim.arm_fault(kIOControlInterface, method, Fault::error(rixsim::kIOControlBusy, "busy"));
        EXPECT_TRUE(rix_set_relay_output("3", active));
        EXPECT_EQ(LogCapture::take(), Messages{});

        sim.arm_fault(kIOControlInterface, method, Fault::error("com.zorv.IOControl.Error.Failed", "stuck"));
        EXPECT_FALSE(rix_set_relay_output("3", active));
        // The warning names StartActionSequence even when SetState was the call that failed, so
        // the text does not tell the two apart.
        EXPECT_EQ(LogCapture::take(),
                  Messages{warning("StartActionSequence error: GDBus.Error:com.zorv.IOControl.Error.Failed: stuck")});
        // The next method must not meet the fault armed for this one.
        sim.clear_faults();
    }
    // A busy text anywhere in the message counts.
    sim.arm_fault(kIOControlInterface, "StartActionSequence",
                  Fault::error("com.zorv.Other.Error", "IOControl.Error.Busy, try later"));
    EXPECT_TRUE(rix_set_relay_output("3", 1));

    // With nobody on the bus name the call fails at the bus itself, and that is a failure, not
    // busy.
    sim.set_service_present(rixsim::kIOControlBusName, false);
    EXPECT_FALSE(rix_set_relay_output("3", 1));
    EXPECT_EQ(LogCapture::take(),
              Messages{warning("StartActionSequence error: GDBus.Error:org.freedesktop.DBus.Error.ServiceUnknown: "
                               "The name com.zorv.IOControl.State was not provided by any .service files")});
}

// Token 0 is an input, 1 lacks its delay time, 2 its mode, 3 its direction, and 4 does not exist.
// None can be switched, not even off, and none is logged. A delay that is stored but out of range
// is different: it still lets the relay be switched off.
TEST_F(RelayOutputs, ASwitchNeedsAnOutputAndItsSettings)
{
    add_input(0);
    add_relay(1, "monostable");
    add_relay(2, "bistable");
    rixsim::remove_parameter(sim, "root.IOPort.I1.Output.DelayTime");
    rixsim::remove_parameter(sim, "root.IOPort.I2.Output.Mode");
    add_relay(3, "monostable");
    rixsim::remove_parameter(sim, "root.IOPort.I3.Direction");
    for (const char *token : {"0", "1", "2", "3", "4"}) {
        SCOPED_TRACE(token);
        EXPECT_FALSE(rix_set_relay_output(token, 1));
        EXPECT_FALSE(rix_set_relay_output(token, 0));
    }
    EXPECT_EQ(sim.calls(kIOControlInterface, "StartActionSequence").size(), 0u);
    EXPECT_EQ(sim.calls(kIOControlInterface, "SetState").size(), 0u);
    EXPECT_EQ(LogCapture::take(), Messages{});
}

TEST_F(RelayOutputs, SettingsAreReadBack)
{
    // The parameter holds the active state and the settings the idle one, so "closed" is read back
    // as open and "open" as closed.
    add_relay(0, "monostable", "5", "closed");
    // The mode is compared with its case: "Monostable" is not "monostable" and is read as
    // bistable. The delay is read in base zero, so 0x1E gives 30 s.
    add_relay(1, "Monostable", "0x1E", "open");
    const struct {
        const char *token;
        tt__RelayMode mode;
        const char *delay_time;
        tt__RelayIdleState idle_state;
    } cases[] = {
        {"0", tt__RelayMode__Monostable, "PT5S", tt__RelayIdleState__open},
        {"1", tt__RelayMode__Bistable, "PT30S", tt__RelayIdleState__closed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.token);
        tt__RelayOutputSettings settings;
        ASSERT_TRUE(rix_get_relay_output(soap, c.token, &settings));
        EXPECT_EQ(settings.Mode, c.mode);
        EXPECT_STREQ(settings.DelayTime, c.delay_time);
        EXPECT_EQ(settings.IdleState, c.idle_state);
    }

    // What is filled before a missing parameter stays filled.
    rixsim::remove_parameter(sim, "root.IOPort.I0.Output.DelayTime");
    // The fields are filled in the order idle state, delay time, mode. The mode is preset to
    // bistable, the opposite of the stored one, so the check below shows that the read ended
    // before reaching it.
    tt__RelayOutputSettings partial;
    partial.Mode = tt__RelayMode__Bistable;
    EXPECT_FALSE(rix_get_relay_output(soap, "0", &partial));
    EXPECT_EQ(partial.IdleState, tt__RelayIdleState__open);
    EXPECT_EQ(partial.DelayTime, nullptr);
    EXPECT_EQ(partial.Mode, tt__RelayMode__Bistable);

    // An input is not touched.
    add_input(2);
    // The preset value must survive, because the direction is checked before any field is written.
    tt__RelayOutputSettings untouched;
    untouched.IdleState = tt__RelayIdleState__open;
    EXPECT_FALSE(rix_get_relay_output(soap, "2", &untouched));
    EXPECT_EQ(untouched.IdleState, tt__RelayIdleState__open);
    EXPECT_EQ(LogCapture::take(), Messages{});
}

TEST_F(RelayOutputs, OptionsDescribeEveryRelayOrOne)
{
    add_relay(0);
    add_input(1);
    add_relay(2);
    // A null token asks for all relays, "1" is an input and "3" does not exist. The last two give
    // an empty result, not a fault to be told apart.
    const struct {
        const char *token;
        Texts tokens;
    } cases[] = {{nullptr, {"0", "2"}}, {"2", {"2"}}, {"1", {}}, {"3", {}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.token ? c.token : "NULL");
        int count = -1;
        tmd__RelayOutputOptions *options = rix_get_relay_output_options(soap, c.token, &count);
        // Must hold before the loop, which indexes the expected tokens by the returned count.
        ASSERT_EQ(count, static_cast<int>(c.tokens.size()));
        // No entries means a null array, not an empty one.
        EXPECT_EQ(options == nullptr, c.tokens.empty());
        for (int i = 0; i < count; i++) {
            EXPECT_STREQ(options[i].token, c.tokens[i].c_str());
            ASSERT_EQ(options[i].__sizeMode, 2);
            EXPECT_EQ(options[i].Mode[0], tt__RelayMode__Monostable);
            EXPECT_EQ(options[i].Mode[1], tt__RelayMode__Bistable);
            // The same limits that a change of settings enforces: PT10000S is the longest delay
            // taken, and PT0S and PT10001S are refused.
            EXPECT_STREQ(options[i].DelayTimes, "1 10000");
            EXPECT_EQ(options[i].Discrete, nullptr);
            EXPECT_EQ(options[i].Extension, nullptr);
            EXPECT_EQ(options[i].__anyAttribute, nullptr);
        }
    }
    // Options come from the service's port list as well, so without it there are none and the
    // count is 0. What gets logged on the way is not the subject here and is thrown away, so that
    // no later check finds it.
    sim.set_service_present(rixsim::kIOControlBusName, false);
    int count = -1;
    EXPECT_EQ(rix_get_relay_output_options(soap, nullptr, &count), nullptr);
    EXPECT_EQ(count, 0);
    LogCapture::discard();
}

// The fault in a context, as "code subcode sub-subcode | reason | detail".
std::string fault_of(struct soap *soap)
{
    // A part the fault lacks is printed as "(NULL)", as in kActionFailed, which has no third code.
    char *code = nullptr;
    char *subcode = nullptr;
    char *sub_subcode = nullptr;
    char *reason = nullptr;
    xsoap_get_soap_fault_message(soap, &code, &subcode, &sub_subcode, &reason);
    std::string text = rixtest::take_text(code) + " " + rixtest::take_text(subcode) + " " +
                       rixtest::take_text(sub_subcode) + " | " + rixtest::take_text(reason);
    // Both the fault and its detail may be missing, so each pointer is tested before use. The
    // detail is raw XML text, which is why the expected strings contain the SOAP-ENV:Text element.
    const SOAP_ENV__Detail *detail = soap->fault ? soap->fault->SOAP_ENV__Detail : nullptr;
    return text + " | " + (detail && detail->__any ? detail->__any : "(no detail)");
}

// A request that names a wrong relay or delay is the sender's fault; a step that fails on the
// camera, as in kActionFailed, is the receiver's.
constexpr const char *kUnknownToken = "SOAP-ENV:Sender ter:InvalidArgVal ter:RelayToken | Unknown relay token | "
                                      "<SOAP-ENV:Text>The token reference is unknown</SOAP-ENV:Text>";
constexpr const char *kBadDelay = "SOAP-ENV:Sender ter:InvalidArgVal ter:ModeError | Invalid data | "
                                  "<SOAP-ENV:Text>Monostable delay time not valid</SOAP-ENV:Text>";
constexpr const char *kActionFailed = "SOAP-ENV:Receiver ter:Action (NULL) | Action failed | "
                                      "<SOAP-ENV:Text>The requested SOAP action failed</SOAP-ENV:Text>";

class RelaySettings : public rixtest::IoTest {
protected:
    // Changes relay 1 from bistable, 5 s, active "open" (idle closed).
    gboolean change(tt__RelayMode mode, const char *delay_time, tt__RelayIdleState idle_state)
    {
        // The delay time may be null, which the case without one relies on. The cast is needed
        // because the generated field is a plain char pointer.
        tt__RelayOutputSettings settings;
        settings.Mode = mode;
        settings.DelayTime = const_cast<char *>(delay_time);
        settings.IdleState = idle_state;
        return rix_set_relay_output_settings(soap, "1", &settings);
    }

    // The relay's three parameters, mode, delay time, active state.
    Texts relay_parameters() const
    {
        // A parameter that does not exist gives "(none)", while one that exists but is empty gives
        // an empty text, so the two cases stay apart.
        Texts values;
        for (const char *setting : {"Mode", "DelayTime", "Active"})
            values.push_back(
                rixsim::parameter(sim, std::string("root.IOPort.I1.Output.") + setting).value_or("(none)"));
        return values;
    }

    // The parameter writes and the I/O control calls, in the order made.
    Texts steps() const
    {
        // Only writes are taken from the parameter interface. The reads a change makes are left
        // out, so the expected lists do not depend on how many there are.
        Texts texts;
        for (const rixsim::Call &call : sim.calls()) {
            if ((call.interface == kParameterInterface && call.method == "SimSetParameter") ||
                call.interface == kIOControlInterface)
                texts.push_back(call.method + " " + call.text);
        }
        return texts;
    }

    rixtest::MainLoopThread main_loop_;
};

// What a change to monostable, PT7S and idle open sends. Idle open is written as its opposite, the
// active state 'closed', and PT7S as the bare number of seconds.
constexpr const char *kWriteActive = "SimSetParameter ('root.IOPort.I1.Output.Active', 'closed')";
constexpr const char *kWriteDelay = "SimSetParameter ('root.IOPort.I1.Output.DelayTime', '7')";
constexpr const char *kWriteMode = "SimSetParameter ('root.IOPort.I1.Output.Mode', 'monostable')";
constexpr const char *kReadState = "GetState (1,)";
constexpr const char *kSwitchOff = "SetState (1, false)";

// The three writes, then the relay's state read just before it is driven.
TEST_F(RelaySettings, TheSettingsAreWrittenAndTheStateAppliedAgain)
{
    add_relay(1);
    EXPECT_TRUE(change(tt__RelayMode__Monostable, "PT7S", tt__RelayIdleState__open));
    EXPECT_EQ(relay_parameters(), (Texts{"monostable", "7", "closed"}));
    // The relay was inactive, so applying its state again is a SetState to false and not a
    // sequence.
    EXPECT_EQ(steps(), (Texts{kWriteActive, kWriteDelay, kWriteMode, kReadState, kSwitchOff}));

    // An active relay restarts under its new settings; a bistable one still
    // needs a valid delay time, and writes it.
    rixsim::set_io_port(sim, [] {
        rixsim::IoPort relay;
        relay.index = 1;
        relay.state = true;
        return relay;
    }());
    // 2 h 46 min 40 s are 7200 + 2760 + 40 = 10000 s, exactly the upper limit. Years and months
    // written as zero, as in the next line, are accepted, while P1Y is refused below.
    EXPECT_TRUE(change(tt__RelayMode__Monostable, "PT2H46M40S", tt__RelayIdleState__closed));
    EXPECT_TRUE(change(tt__RelayMode__Bistable, "P0Y0M0DT1S", tt__RelayIdleState__closed));
    EXPECT_EQ(relay_parameters(), (Texts{"bistable", "1", "open"}));
    // The state read is active, so each change sends the sequence of its new mode: 10000 s as
    // 10000000 ms and then off, and after that one lasting step.
    EXPECT_EQ(io_calls(sim, "StartActionSequence"),
              (Texts{"(1, false, [(true, 10000000), (false, 0)])", "(1, false, [(true, 0)])"}));

    // A fraction of a second is dropped; any mode other than 0 is bistable.
    EXPECT_TRUE(change(static_cast<tt__RelayMode>(0), "PT10000.9S", tt__RelayIdleState__open));
    // 10000.9 s is cut to 10000 before the limit is checked; otherwise it would have been refused
    // as too long.
    EXPECT_EQ(relay_parameters(), (Texts{"monostable", "10000", "closed"}));
    EXPECT_EQ(LogCapture::take(), Messages{});
}

// What the request itself gets wrong is refused before the first write;
// after that, the first step that fails (a refused write is in the log too)
// ends the change and leaves what was written before it.
TEST_F(RelaySettings, AFailedChangeRaisesItsFaultAndLeavesWhatWasWritten)
{
    // The settings add_relay(1) gives, expected wherever nothing was written.
    const Texts before{"bistable", "5", "open"};
    // arrange spoils one thing before the change and is null where the delay time alone is wrong.
    // Rows without messages expect an empty log. PT2H47M is 7200 + 2820 = 10020 s, just over the
    // limit although it looks close to the longest valid delay.
    const struct {
        const char *name;
        std::function<void(rixsim::Simulator &)> arrange;
        const char *delay_time;
        const char *fault;
        Texts parameters; // mode, delay time, active state afterwards
        Texts steps;
        Messages messages;
    } cases[] = {
        {"no active state", [](auto &s) { rixsim::remove_parameter(s, "root.IOPort.I1.Output.Active"); }, "PT7S", kUnknownToken,
         {"bistable", "5", "(none)"}, {}},
        {"an empty active state", [](auto &s) { rixsim::set_parameter(s, "root.IOPort.I1.Output.Active", ""); }, "PT7S",
         kUnknownToken, {"bistable", "5", ""}, {}},
        {"0 s", nullptr, "PT0S", kBadDelay, before, {}},
        {"10001 s", nullptr, "PT10001S", kBadDelay, before, {}},
        {"10020 s", nullptr, "PT2H47M", kBadDelay, before, {}},
        {"below a second", nullptr, "PT0.5S", kBadDelay, before, {}},
        {"a year", nullptr, "P1Y", kBadDelay, before, {}},
        {"a month", nullptr, "P1MT5S", kBadDelay, before, {}},
        {"too large", nullptr, "P99999999D", kBadDelay, before, {}},
        {"negative", nullptr, "-PT5S", kBadDelay, before, {}},
        {"no duration", nullptr, "5", kBadDelay, before, {}},
        {"no delay time", nullptr, nullptr, kBadDelay, before, {}},
        {"active state not written",
         [](auto &s) { rixsim::set_parameter_writable(s, "root.IOPort.I1.Output.Active", false); }, "PT7S", kActionFailed,
         before, {kWriteActive}},
        {"delay time not written",
         [](auto &s) { rixsim::set_parameter_writable(s, "root.IOPort.I1.Output.DelayTime", false); }, "PT7S", kActionFailed,
         {"bistable", "5", "closed"}, {kWriteActive, kWriteDelay}},
        {"mode not written", [](auto &s) { rixsim::set_parameter_writable(s, "root.IOPort.I1.Output.Mode", false); }, "PT7S",
         kActionFailed, {"bistable", "7", "closed"}, {kWriteActive, kWriteDelay, kWriteMode}},
        {"state not read",
         [](auto &s) {
             // All three writes are done by now and stay. Without a known state there is nothing
             // to apply again, so no SetState follows GetState.
             s.arm_fault(kIOControlInterface, "GetState", Fault::error("com.zorv.IOControl.Error.Failed", "no"));
         },
         "PT7S", kActionFailed, {"monostable", "7", "closed"}, {kWriteActive, kWriteDelay, kWriteMode, kReadState},
         {warning("get_from_iocontrol: 1 error: GDBus.Error:com.zorv.IOControl.Error.Failed: no")}},
        {"state of another type",
         [](auto &s) { s.arm_fault(kIOControlInterface, "GetState", Fault::wrong_type(g_variant_new("(i)", 1))); },
         "PT7S", kActionFailed, {"monostable", "7", "closed"}, {kWriteActive, kWriteDelay, kWriteMode, kReadState},
         {warning("get_from_iocontrol: 1 error: Method GetState returned type (i), expected (b)")}},
        {"relay not driven",
         [](auto &s) {
             // The last step that can fail: the relay is inactive, so SetState is the call made,
             // and the new settings stay although the relay was not driven.
             s.arm_fault(kIOControlInterface, "SetState", Fault::error("com.zorv.IOControl.Error.Failed", "stuck"));
         },
         "PT7S", kActionFailed, {"monostable", "7", "closed"},
         {kWriteActive, kWriteDelay, kWriteMode, kReadState, kSwitchOff},
         {warning("StartActionSequence error: GDBus.Error:com.zorv.IOControl.Error.Failed: stuck")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the last case left: written parameters, write locks, armed faults and the
        // call log that steps() reads.
        sim.reset();
        add_relay(1);
        // Runs after the relay is added, since it removes or locks parameters that must exist
        // first.
        if (c.arrange)
            c.arrange(sim);
        // The request is the same in each case but for the delay time, so kWriteActive and the
        // constants after it fit all of them.
        EXPECT_FALSE(change(tt__RelayMode__Monostable, c.delay_time, tt__RelayIdleState__open));
        EXPECT_EQ(fault_of(soap), c.fault);
        EXPECT_EQ(relay_parameters(), c.parameters);
        EXPECT_EQ(steps(), c.steps);
        EXPECT_EQ(LogCapture::take(), c.messages);
    }
}

// The next read of a relay whose change was refused half-way shows what was
// written, and the relay was not driven.
TEST_F(RelaySettings, AReadAfterARefusedWriteShowsWhatWasWritten)
{
    add_relay(1, "bistable", "5", "open");
    // The mode is the last of the three writes, so the active state and the delay time are already
    // stored when it is refused.
    rixsim::set_parameter_writable(sim, "root.IOPort.I1.Output.Mode", false);
    EXPECT_FALSE(change(tt__RelayMode__Monostable, "PT7S", tt__RelayIdleState__open));
    tt__RelayOutputSettings read;
    ASSERT_TRUE(rix_get_relay_output(soap, "1", &read));
    EXPECT_EQ(read.IdleState, tt__RelayIdleState__open);
    EXPECT_STREQ(read.DelayTime, "PT7S");
    // The relay is now a mixture: the new idle state and delay time with the old mode. There is no
    // rollback, so a client must read the settings again after a fault.
    EXPECT_EQ(read.Mode, tt__RelayMode__Bistable);
    EXPECT_EQ(rixsim::relay_changes(sim).size(), 0u);
    EXPECT_EQ(LogCapture::take(), Messages{});
}

TEST_F(RelaySettings, AnUnknownTokenWritesNothing)
{
    add_input(0);
    add_relay(1);
    tt__RelayOutputSettings settings;
    settings.DelayTime = const_cast<char *>("PT7S");
    // "01" and "1 " resemble the existing relay 1 but are not its token. The cast gives the null
    // the same type as the texts, without which the list's type cannot be deduced.
    for (const char *token : {"0", "2", "01", "1 ", static_cast<const char *>(nullptr)}) {
        SCOPED_TRACE(token ? token : "NULL");
        EXPECT_FALSE(rix_set_relay_output_settings(soap, token, &settings));
        // An input, a missing port, a malformed token and a null one all raise the same fault.
        EXPECT_EQ(fault_of(soap), kUnknownToken);
    }
    // The token is checked before the first write and before the state is read, so neither shows
    // in the log.
    EXPECT_EQ(sim.count_calls(kParameterInterface, "SimSetParameter"), 0u);
    EXPECT_EQ(sim.calls(kIOControlInterface, "GetState").size(), 0u);
    EXPECT_EQ(LogCapture::take(), Messages{});
}

} // namespace
