// SPDX-License-Identifier: MIT
/* The port counts, the listing of digital inputs with their idle states, the
 * idle states an input may be given and setting one, on the simulated
 * camera; and the failures of the services behind them. */
#include <gtest/gtest.h>

#include <functional>

#include "glib_holders.h"
#include "io_fixture.h"
#include "log_capture.h"
#include "parameters.h"
#include "rixsoapH.h"
#include "rixutil.h"

using rixtest::LogCapture;
using rixtest::LogMessage;
using rixtest::info;
using rixtest::warning;
using rixsim::Fault;
using rixsim::kIOControlInterface;
using rixsim::kPropertiesInterface;

namespace {

using Messages = std::vector<LogMessage>;

// Runs the digital input functions of rixutil against a simulated camera: counting ports, listing
// inputs with their idle states, offering the states an input may take, and writing one. A test
// first sets up ports, counts or faults on the simulator, then calls the library and compares the
// result with the log messages and, in places, the recorded bus calls. An idle state is the
// opposite of the trigger: 1, open, goes with a trigger of "closed", and 0 with "open". The log is
// taken as a whole, so an unexpected message fails a test as much as a missing one.
constexpr const char *kAbsentMessage = "GDBus.Error:org.freedesktop.DBus.Error.ServiceUnknown: "
                                       "The name com.zorv.IOControl.State was not provided by any .service files";

std::string input_path(const char *token)
{
    return std::string("/com/zorv/Configuration/Legacy/IOControl/IOPort/") + token;
}

// Read as a plain int because the listing also stores -1 there, which is no value of the
// enumeration.
int idle_state(const tt__DigitalInput &input)
{
    return *reinterpret_cast<const int *>(input.IdleState);
}

class DigitalInputs : public rixtest::IoTest {
protected:
    // The listing as "token=idle state" texts, checking the count.
    std::vector<std::string> listing()
    {
        // Starts at -1 so that a null listing which leaves the count unset fails the check below.
        int count = -1;
        tt__DigitalInput *inputs = rix_get_digital_inputs(soap, &count);
        std::vector<std::string> found;
        // A null array must go with a count of 0. The flag turns this round for the case where an
        // array is allocated but has no entries.
        EXPECT_EQ(inputs == nullptr, count == 0 && !allocated_empty_);
        for (int i = 0; i < count; i++) {
            EXPECT_EQ(inputs[i].__size, 0);
            EXPECT_EQ(inputs[i].__any, nullptr);
            EXPECT_EQ(inputs[i].__anyAttribute, nullptr);
            found.push_back(std::string(inputs[i].token) + "=" + std::to_string(idle_state(inputs[i])));
        }
        return found;
    }

    // Set by a test before it calls listing(), when the inputs are reported but the ports add up
    // to 0.
    bool allocated_empty_ = false;
};

TEST_F(DigitalInputs, CountsComeFromTheService)
{
    add_input(0);
    add_relay(1);
    add_input(2);
    EXPECT_EQ(rix_get_number_of_ioports(), 3);
    EXPECT_EQ(rix_get_number_of_digital_inputs(), 2);
    EXPECT_EQ(rix_get_number_of_relay_outputs(), 1);
    // Three getters, three calls: the counts are asked for anew each time and not cached.
    EXPECT_EQ(sim.count_calls(kIOControlInterface, "GetNbrPorts"), 3u);

    // 32-bit unsigned addition.
    rixsim::set_port_counts(sim, G_MAXUINT32, 2);
    // 4294967295 inputs and 2 outputs wrap to 1.
    EXPECT_EQ(rix_get_number_of_ioports(), 1);
    // The same input count of 4294967295 comes back as -1 in a signed int.
    EXPECT_EQ(rix_get_number_of_digital_inputs(), -1);
    EXPECT_EQ(LogCapture::take(), Messages{});
}

TEST_F(DigitalInputs, AServiceThatCannotBeAskedCountsNothing)
{
    const struct {
        const char *name;
        // A function rather than a ready fault, because it must act on the simulator after the
        // loop has reset it.
        std::function<void(rixsim::Simulator &)> arrange;
        std::string message;
    } cases[] = {
        {"absent", [](auto &s) { s.set_service_present(rixsim::kIOControlBusName, false); }, kAbsentMessage},
        {"error",
         [](auto &s) {
             s.arm_fault(kIOControlInterface, "GetNbrPorts", Fault::error("com.zorv.IOControl.Error.Failed", "no"));
         },
         "GDBus.Error:com.zorv.IOControl.Error.Failed: no"},
        {"wrong type",
         [](auto &s) { s.arm_fault(kIOControlInterface, "GetNbrPorts", Fault::wrong_type(g_variant_new("(i)", 2))); },
         "Method GetNbrPorts returned type (i), expected (uu)"},
        {"one count", [](auto &s) {
             s.arm_fault(kIOControlInterface, "GetNbrPorts", Fault::wrong_type(g_variant_new("(u)", 2u)));
         },
         "Method GetNbrPorts returned type (u), expected (uu)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Comes before the port and the fault are set up; the row after "absent" needs the service
        // back on the bus.
        sim.reset();
        add_input(0);
        c.arrange(sim);
        EXPECT_EQ(rix_get_number_of_ioports(), 0);
        EXPECT_EQ(rix_get_number_of_digital_inputs(), 0);
        EXPECT_EQ(rix_get_number_of_relay_outputs(), 0);
        EXPECT_EQ(listing(), std::vector<std::string>{});
        const LogMessage message = warning("GetNbrPorts error: " + c.message);
        // Four warnings for four calls: the three getters and the listing, which gives up after
        // its one failed question.
        EXPECT_EQ(LogCapture::take(), Messages(4, message));
    }
}

TEST_F(DigitalInputs, InputsAreListedInPortOrderWithTheirIdleStates)
{
    add_relay(0);
    add_input(1, "closed");
    add_relay(2);
    add_input(3, "open");
    // The token is the port's own index, not its place among the inputs: relays at 0 and 2 leave 1
    // and 3.
    EXPECT_EQ(listing(), (std::vector<std::string>{"1=1", "3=0"}));
    EXPECT_EQ(LogCapture::take(), Messages{});

    // The trigger state's text: open when it ends in "losed", closed when
    // it is shorter than five characters or ends otherwise.
    const struct {
        const char *trig;
        int idle;
    } texts[] = {{"enclosed", 1}, {"losed", 1}, {"Closed", 1}, {"CLOSED", 0}, {"osed", 0}, {"shut", 0}};
    for (const auto &t : texts) {
        SCOPED_TRACE(t.trig);
        sim.reset();
        add_input(0, t.trig);
        EXPECT_EQ(listing(), std::vector<std::string>{"0=" + std::to_string(t.idle)});
    }
}

TEST_F(DigitalInputs, AnUnreadableTriggerStateIsMinusOne)
{
    // Without a legacy object the trigger cannot be read from the bus at all.
    add_input(0, "");
    add_input(1, "closed");
    add_input(2, "open");
    // Built in a lambda called on the spot, since the path has to be set on the fault. The path
    // confines it to input 2, and input 1 still reads normally.
    sim.arm_fault(kPropertiesInterface, "Get", [] {
        Fault fault = Fault::wrong_type(g_variant_new("(v)", g_variant_new_int32(1)));
        fault.path = input_path("2");
        return fault;
    }());
    EXPECT_EQ(listing(), (std::vector<std::string>{"0=-1", "1=1", "2=-1"}));
    // One warning for two unreadable inputs: the D-Bus error of input 0 is logged, the value of
    // the wrong type on input 2 is not.
    EXPECT_EQ(LogCapture::take(),
              (Messages{warning("rixutil dbus get: " + input_path("0") +
                                " Trig error: GDBus.Error:org.freedesktop.DBus.Error.UnknownObject: No input at " +
                                input_path("0"))}));
}

TEST_F(DigitalInputs, TheListingStopsAtTheReportedCounts)
{
    add_input(0);
    add_input(1);
    add_input(2);
    rixsim::set_port_counts(sim, 2, 1);
    EXPECT_EQ(listing(), (std::vector<std::string>{"0=1", "1=1"}));
    // The service reports two inputs among three ports, so the search ends at the second input and
    // the direction of port 2 is never asked for.
    EXPECT_EQ(sim.calls(rixsim::kParameterInterface, "GetParameter").size(), 2u);

    // Fewer ports than inputs: the ports are all that is looked at.
    rixsim::set_port_counts(sim, 5, 0);
    // The count given back is the number found, three, although the service claims five inputs.
    EXPECT_EQ(listing(), (std::vector<std::string>{"0=1", "1=1", "2=1"}));

    // Inputs but no port (the sum wraps to 0): an empty array.
    rixsim::set_port_counts(sim, 2, G_MAXUINT32 - 1);
    // 2 + 4294967294 wraps to 0 ports, while the input count of 2 still leads to an allocation.
    allocated_empty_ = true;
    EXPECT_EQ(listing(), std::vector<std::string>{});
    EXPECT_EQ(LogCapture::take(), Messages{});
}

class InputOptions : public rixtest::IoTest {
protected:
    // The options of @token as their idle states, "NULL" for none.
    std::string options(const char *token)
    {
        // No gSOAP context is passed: the records are static, so nothing is allocated from one.
        tmd__DigitalInputConfigurationOptions *options = rix_get_digital_input_options(nullptr, token);
        if (!options)
            return "NULL";
        EXPECT_EQ(options->__size, 0);
        EXPECT_EQ(options->__any, nullptr);
        std::string states;
        for (int i = 0; i < options->__sizeIdleState; i++)
            states += (i ? "," : "") + std::string(options->IdleState[i] == tt__DigitalIdleState__open ? "open"
                                                                                                        : "closed");
        return states;
    }

    // The fourth boolean picks the single state on offer, true for closed and false for open. The
    // other three stay false so that nothing else varies between the two ports.
    void add_read_only_input(unsigned index, bool fourth)
    {
        rixsim::IoPort port;
        port.index = index;
        port.direction = "input";
        port.booleans = {false, false, false, fourth};
        port.flags = {{"ioport", true}, {"readonly", true}};
        rixsim::set_io_port(sim, port);
    }
};

TEST_F(InputOptions, ReadOnlyInputsOfferOneStateOthersBoth)
{
    add_input(0);
    add_read_only_input(1, true);
    add_read_only_input(2, false);
    add_relay(3);
    EXPECT_EQ(options(nullptr), "open,closed");
    EXPECT_EQ(options("0"), "open,closed");
    EXPECT_EQ(options("1"), "closed");
    EXPECT_EQ(options("2"), "open");
    EXPECT_EQ(options("3"), "NULL");
    EXPECT_EQ(options("4"), "NULL");
    // The null token, the relay and the absent port left no message.
    EXPECT_EQ(LogCapture::take(), (Messages{info("Found port 0 ro: 0"), info("Found port 1 ro: 1"),
                                            info("Found port 2 ro: 1")}));

    // The three records are static: the same pointers every time.
    EXPECT_EQ(rix_get_digital_input_options(nullptr, nullptr), rix_get_digital_input_options(nullptr, "0"));
    EXPECT_EQ(rix_get_digital_input_options(nullptr, "1"), rix_get_digital_input_options(nullptr, "1"));
    EXPECT_EQ(rix_get_digital_input_options(nullptr, "2"), rix_get_digital_input_options(nullptr, "2"));
    // These calls log "Found port" lines of their own, which are not under test here.
    LogCapture::discard();
}

TEST_F(InputOptions, TheDirectionTestIsOnTheEndOfTheValue)
{
    add_input(0);
    add_input(1);
    add_input(2);
    rixsim::set_parameter(sim, "root.IOPort.I0.Direction", "Input");
    rixsim::set_parameter(sim, "root.IOPort.I1.Direction", "in");
    rixsim::remove_parameter(sim, "root.IOPort.I2.Direction");
    EXPECT_EQ(options("0"), "open,closed");
    EXPECT_EQ(options("1"), "NULL");
    EXPECT_EQ(options("2"), "NULL");
    // Only port 0 got as far as having its properties looked at; the other two were turned away on
    // their direction.
    EXPECT_EQ(LogCapture::take(), Messages{info("Found port 0 ro: 0")});
}

// Feeds made-up GetPortProps replies for port 1. An entry counts when its number is 1 and its
// ioport flag is true, and it narrows the choice only when readonly is true as well. With two such
// entries the last decides: true then false in the fourth boolean gives "open", with both entries
// logged.
TEST_F(InputOptions, ThePortEntriesDecide)
{
    add_input(1);
    const struct {
        const char *name;
        // GVariant text. The empty array carries its type, since it has no element to infer it
        // from.
        const char *reply;
        const char *options;
        Messages messages;
    } cases[] = {
        {"the last of two entries", "(0, [('a', 1, false, false, false, true, [('ioport', true), ('readonly', true)]),"
                                    " ('b', 1, false, false, false, false, [('readonly', true), ('ioport', true)])])",
         "open", {info("Found port 1 ro: 1"), info("Found port 1 ro: 1")}},
        {"an entry that is no I/O port", "(0, [('a', 1, true, true, true, true, [('readonly', true)])])",
         "open,closed", {}},
        {"a false flag", "(0, [('a', 1, true, true, true, true, [('ioport', true), ('readonly', false)])])",
         "open,closed", {info("Found port 1 ro: 0")}},
        {"other flags", "(0, [('a', 1, true, true, true, true, [('x', true), ('ioport', true), ('readonly', true)])])",
         "closed", {info("Found port 1 ro: 1")}},
        {"another port", "(7, [('a', 2, true, true, true, true, [('ioport', true), ('readonly', true)])])",
         "open,closed", {}},
        {"no entries", "(0, @a(sibbbba(sb)) [])", "open,closed", {}},
        {"another type", "(0, [('a', 1, true, true, true, true)])", "open,closed",
         {warning("GetPortProps error: Method GetPortProps returned type (ia(sibbbb)), "
                  "expected (ia(sibbbba(sb)))")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Also used to deliver well-typed replies: the fault simply answers with the given value.
        sim.arm_fault(kIOControlInterface, "GetPortProps", Fault::wrong_type(g_variant_new_parsed(c.reply)));
        EXPECT_EQ(options("1"), c.options);
        EXPECT_EQ(LogCapture::take(), c.messages);
    }

    sim.arm_fault(kIOControlInterface, "GetPortProps", Fault::error("com.zorv.IOControl.Error.Failed", "no"));
    // A failed call leaves the input with both states on offer and a warning, the same outcome as
    // a reply without a usable entry.
    EXPECT_EQ(options("1"), "open,closed");
    sim.set_service_present(rixsim::kIOControlBusName, false);
    EXPECT_EQ(options("1"), "open,closed");
    EXPECT_EQ(LogCapture::take(), (Messages{warning("GetPortProps error: GDBus.Error:com.zorv.IOControl.Error.Failed: no"),
                                            warning(std::string("GetPortProps error: ") + kAbsentMessage)}));
}

class SetInputOptions : public rixtest::IoTest {
protected:
    // The state is an int whose address is cast, so a test can pass values outside the
    // enumeration. The pointer is valid only during the call, as it refers to the parameter.
    gboolean set(const char *token, int idle_state)
    {
        tt__DigitalInput input;
        input.token = const_cast<char *>(token);
        input.IdleState = reinterpret_cast<tt__DigitalIdleState *>(&idle_state);
        return rix_set_digital_input_options(&input);
    }
};

TEST_F(SetInputOptions, TheIdleStateIsWrittenAsTheOppositeTrigger)
{
    add_input(0, "open");
    add_input(12, "closed");
    EXPECT_TRUE(set("0", 1));
    EXPECT_EQ(rixsim::input_trig(sim, 0), "closed");
    EXPECT_TRUE(set("12", 0));
    EXPECT_EQ(rixsim::input_trig(sim, 12), "open");
    // Any non-zero state tried here writes "closed", 7 as well as 1.
    EXPECT_TRUE(set("12", 7));
    EXPECT_EQ(rixsim::input_trig(sim, 12), "closed");

    std::vector<rixsim::Call> sets = sim.calls(kPropertiesInterface, "Set");
    // An assertion, because the lines below index into the list.
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_EQ(sets[0].destination, rixsim::kLegacyIOBusName);
    EXPECT_EQ(sets[0].path, input_path("0"));
    // The b'' form shows that the trigger travels as a byte string, not as a D-Bus string.
    EXPECT_EQ(sets[0].text, "('com.zorv.Configuration.Legacy.IOControl1.Input', 'Trig', <b'closed'>)");
    EXPECT_EQ(sets[1].text, "('com.zorv.Configuration.Legacy.IOControl1.Input', 'Trig', <b'open'>)");
    EXPECT_EQ(LogCapture::take(), Messages{});
}

TEST_F(SetInputOptions, WhatIsNoInputIsRefused)
{
    add_input(0);
    add_relay(1);
    EXPECT_FALSE(rix_set_digital_input_options(nullptr));
    tt__DigitalInput no_state;
    no_state.token = const_cast<char *>("0");
    EXPECT_FALSE(rix_set_digital_input_options(&no_state));
    // Both refusals happen before anything is sent on the bus.
    EXPECT_EQ(sim.calls().size(), 0u);

    // The token's direction is the service's to test.
    EXPECT_FALSE(set("1", 1));
    EXPECT_EQ(LogCapture::take(),
              Messages{warning("rixutil dbus set: com.zorv.Configuration.Legacy.IOControl1.IOPort " + input_path("1") +
                               " error: GDBus.Error:org.freedesktop.DBus.Error.UnknownObject: No input at " +
                               input_path("1"))});
    // Still the trigger that add_input gave it: none of the refused calls touched input 0.
    EXPECT_EQ(rixsim::input_trig(sim, 0), "closed");
}

} // namespace
