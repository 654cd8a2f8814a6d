// SPDX-License-Identifier: MIT
/* The simulated camera's I/O ports, seen from a client on the private bus:
 * the scenario's port groups, the two services' answers, and the relays'
 * state machines with their log of changes. */
#include <gtest/gtest.h>

#include "bus_environment.h"
#include "glib_holders.h"
#include "io_ports.h"
#include "main_loop_thread.h"
#include "parameters.h"

namespace {

using rixsim::kIOControlBusName;
using rixsim::kIOControlInterface;
using rixsim::kIOControlPath;
using rixsim::kLegacyInputInterface;
using rixsim::kLegacyIOBusName;
using rixsim::kPropertiesInterface;

// The object of input 0; the last path element is the port index. trig_call() uses it unless a
// test gives another path.
constexpr const char *kInput0 = "/com/zorv/Configuration/Legacy/IOControl/IOPort/0";

// One input and one relay. The input's four booleans alternate, so a swapped pair would show in
// the GetPortProps answer. The relay has no booleans and no flags, which shows the values a port
// gets without them.
constexpr const char *kScenario = R"([ioport 0]
direction=input
trig=closed
booleans=false;true;false;true
flag.ioport=true
flag.readonly=true
flag.other=false

[ioport 1]
direction=output
name=Relay 1
mode=monostable
delay-time=5
active=closed
state=true
)";

class IoSimulator : public rixtest::SimTest {
protected:
    // Blocks for at most 5000 ms. A floating args is consumed by the call, so a variant built in
    // the argument list needs no release. On failure the result is empty and the error stays in
    // error_, where remote_error() reads it.
    rix::VariantPtr call(const char *bus, const char *path, const char *interface, const char *method, GVariant *args)
    {
        rix::ConnectionPtr connection(g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr));
        return rix::VariantPtr(g_dbus_connection_call_sync(connection.get(), bus, path, interface, method, args,
                                                           nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
                                                           rix::out(error_)));
    }

    rix::VariantPtr io_control(const char *method, GVariant *args = nullptr)
    {
        return call(kIOControlBusName, kIOControlPath, kIOControlInterface, method, args);
    }

    rix::VariantPtr trig_call(const char *method, GVariant *args, const char *path = kInput0)
    {
        return call(kLegacyIOBusName, path, kPropertiesInterface, method, args);
    }

    // Prints without type annotations, so a uint32 1 reads as 1. A failed call prints as "(none)",
    // which makes a comparison fail with a readable text instead of a crash.
    static std::string printed(const rix::VariantPtr &v)
    {
        // The returned string is built before the temporary holder frees the printed text.
        return v ? rix::CharPtr(g_variant_print(v.get(), FALSE)).get() : "(none)";
    }

    // The D-Bus error name sent by the service for the failed call, or an empty string if there is
    // no error. The tests compare names because GLib turns the names it does not know into one
    // general error code.
    std::string remote_error() const
    {
        return error_ ? rix::CharPtr(g_dbus_error_get_remote_error(error_.get())).get() : "";
    }

    // The assertion ends only this helper; the calling test goes on after a scenario that does not
    // load.
    void load(const char *scenario)
    {
        rix::ErrorPtr error;
        ASSERT_TRUE(sim.load_scenario_data(scenario, rix::out(error))) << error->message;
    }

    void add_relay(unsigned index)
    {
        rixsim::IoPort relay;
        relay.index = index;
        relay.direction = "output";
        rixsim::set_io_port(sim, relay);
    }

    rix::ErrorPtr error_;
};

TEST_F(IoSimulator, ScenarioPortsAreParametersEntriesAndObjects)
{
    load(kScenario);
    EXPECT_EQ(rixsim::parameter(sim, "root.IOPort.I0.Direction"), "input");
    EXPECT_EQ(rixsim::parameter(sim, "root.IOPort.I1.Direction"), "output");
    EXPECT_EQ(rixsim::parameter(sim, "root.IOPort.I1.Output.Mode"), "monostable");
    EXPECT_EQ(rixsim::parameter(sim, "root.IOPort.I1.Output.DelayTime"), "5");
    EXPECT_EQ(rixsim::parameter(sim, "root.IOPort.I1.Output.Active"), "closed");
    EXPECT_EQ(printed(io_control("GetNbrPorts")), "(1, 1)");
    // Each port is its name, index, four booleans and flags. Port 0 has no name in the scenario
    // and is called I0; port 1 has no flags there and gets ioport alone.
    EXPECT_EQ(printed(io_control("GetPortProps")),
              "(0, [('I0', 0, false, true, false, true, [('ioport', true), ('readonly', true), ('other', false)]), "
              "('Relay 1', 1, false, false, false, false, [('ioport', true)])])");
    EXPECT_EQ(printed(trig_call("Get", g_variant_new("(ss)", kLegacyInputInterface, "Trig"))), "(<'closed'>,)");
    EXPECT_EQ(printed(io_control("GetState", g_variant_new("(u)", 1u))), "(true,)");
    // The relay starts active from the scenario's state=true, but a loaded state is not a change
    // and is not logged.
    EXPECT_EQ(rixsim::relay_changes(sim).size(), 0u);

    // The counts follow the direction parameters, unless a test sets them.
    rixsim::set_parameter(sim, "root.IOPort.I0.Direction", "output");
    // Port 0 has become an output, so (1, 1) turns into (0, 2) without a reload.
    EXPECT_EQ(printed(io_control("GetNbrPorts")), "(0, 2)");
    rixsim::set_port_counts(sim, 7, 9);
    EXPECT_EQ(printed(io_control("GetNbrPorts")), "(7, 9)");
}

TEST_F(IoSimulator, BadPortGroupsAreRefused)
{
    // In order: an index that is no number, two booleans where kScenario has four, a state and a
    // flag that are neither true nor false, an unknown key, one port count without the other, and
    // a negative count.
    const char *scenarios[] = {
        "[ioport x]\ndirection=input\n",
        "[ioport 1]\nbooleans=true;false\n",
        "[ioport 1]\nstate=maybe\n",
        "[ioport 1]\nflag.ioport=1\n",
        "[ioport 1]\ncolour=red\n",
        "[io-control]\ninputs=2\n",
        "[io-control]\ninputs=-1\noutputs=2\n",
    };
    for (const char *scenario : scenarios) {
        SCOPED_TRACE(scenario);
        rix::ErrorPtr error;
        EXPECT_FALSE(sim.load_scenario_data(scenario, rix::out(error)));
        // Stops here if no error was set, since the next line reads its domain.
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain, G_KEY_FILE_ERROR);
    }
}

TEST_F(IoSimulator, TrigIsWrittenAsByteStringAndReadAsString)
{
    load(kScenario);
    // The property takes a byte string as well as a plain string, yet both are read back as a
    // string.
    EXPECT_TRUE(trig_call("Set", g_variant_new("(ssv)", kLegacyInputInterface, "Trig",
                                               g_variant_new_bytestring("open"))));
    EXPECT_EQ(rixsim::input_trig(sim, 0), "open");
    EXPECT_EQ(printed(trig_call("GetAll", g_variant_new("(s)", kLegacyInputInterface))), "({'Trig': <'open'>},)");
    EXPECT_TRUE(trig_call("Set", g_variant_new("(ssv)", kLegacyInputInterface, "Trig", g_variant_new_string("closed"))));
    EXPECT_EQ(rixsim::input_trig(sim, 0), "closed");

    // The variants are made with the table and each is consumed by its one call, so an entry
    // cannot be sent twice.
    const struct {
        const char *name;
        GVariant *args;
        const char *path;
        const char *error;
    } refused[] = {
        {"another type", g_variant_new("(ssv)", kLegacyInputInterface, "Trig", g_variant_new_int32(1)), kInput0,
         "org.freedesktop.DBus.Error.InvalidArgs"},
        {"another text", g_variant_new("(ssv)", kLegacyInputInterface, "Trig", g_variant_new_bytestring("ajar")),
         kInput0, "org.freedesktop.DBus.Error.InvalidArgs"},
        {"another property", g_variant_new("(ss)", kLegacyInputInterface, "Pull"), kInput0,
         "org.freedesktop.DBus.Error.UnknownProperty"},
        {"another interface", g_variant_new("(ss)", "com.zorv.Other", "Trig"), kInput0,
         "org.freedesktop.DBus.Error.UnknownInterface"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        // Three children (interface, property, value) make a Set and two a Get. They are counted
        // before the call, which takes the variant over.
        const char *method = g_variant_n_children(c.args) == 3 ? "Set" : "Get";
        EXPECT_FALSE(trig_call(method, c.args, c.path));
        EXPECT_EQ(remote_error(), c.error);
    }
    // None of the refused writes changed the value set before the table.
    EXPECT_EQ(rixsim::input_trig(sim, 0), "closed");

    // An input of an earlier scenario has no object any more.
    sim.reset();
    // The new scenario has a port again, but only relay 1, so the object at the path of input 0
    // must be gone.
    add_relay(1);
    EXPECT_FALSE(trig_call("Get", g_variant_new("(ss)", kLegacyInputInterface, "Trig")));
}

TEST_F(IoSimulator, ASequenceRunsItsStepsAndLogsEveryChange)
{
    add_relay(2);
    gint64 start = g_get_monotonic_time();
    // Each step is a state and the milliseconds it is held before the next one. The relay goes on
    // at once, off after 50 ms and on again 30 ms later, where it stays because the last step has
    // no successor.
    const char *steps = "(uint32 2, false, [(true, 50), (false, 30), (true, 0)])";
    EXPECT_TRUE(io_control("StartActionSequence", g_variant_new_parsed(steps)));
    EXPECT_EQ(printed(io_control("GetState", g_variant_new("(u)", 2u))), "(true,)");
    // The steps run after the call has returned, so the test waits for the third change; the
    // entries are indexed below only once they exist.
    ASSERT_TRUE(rixtest::wait_until([&] { return rixsim::relay_changes(sim).size() == 3; }));

    std::vector<rixsim::RelayChange> changes = rixsim::relay_changes(sim);
    EXPECT_EQ(changes[0].port, 2u);
    EXPECT_TRUE(changes[0].active);
    EXPECT_FALSE(changes[1].active);
    EXPECT_TRUE(changes[2].active);
    EXPECT_GE(changes[0].time, start);
    // Log times are monotonic microseconds, hence the factor 1000. Only lower bounds are checked,
    // because a timer may fire late but not early.
    EXPECT_GE(changes[1].time - changes[0].time, 50 * 1000);
    EXPECT_GE(changes[2].time - changes[1].time, 30 * 1000);
    EXPECT_TRUE(rixsim::relay_active(sim, 2));
    // Searching from position 0 for a match at 0 tests the beginning only; the time that follows
    // differs from run to run.
    EXPECT_EQ(printed(io_control("SimRelayChanges")).rfind("([(2, true, ", 0), 0u);
}

TEST_F(IoSimulator, ANewCommandReplacesTheRunningSequence)
{
    add_relay(0);
    add_relay(1);
    // Both relays would go off after 400 ms. Relay 0 is then switched off by SetState and relay 1
    // gets a new sequence that keeps it on, so neither old second step may still run.
    EXPECT_TRUE(io_control("StartActionSequence",
                           g_variant_new_parsed("(uint32 0, false, [(true, 400), (false, 0)])")));
    EXPECT_TRUE(io_control("StartActionSequence",
                           g_variant_new_parsed("(uint32 1, false, [(true, 400), (false, 0)])")));
    EXPECT_TRUE(io_control("SetState", g_variant_new("(ub)", 0u, FALSE)));
    EXPECT_TRUE(io_control("StartActionSequence",
                           g_variant_new_parsed("(uint32 1, false, [(true, 0)])")));
    // Well past the 400 ms of the replaced steps: had the one of relay 1 survived, it would have
    // switched the relay off and logged a fourth change.
    g_usleep(600 * 1000);
    std::vector<rixsim::RelayChange> changes = rixsim::relay_changes(sim);
    ASSERT_EQ(changes.size(), 3u); // 0 on, 1 on, 0 off; 1 stays on
    EXPECT_EQ(changes[2].port, 0u);
    EXPECT_FALSE(changes[2].active);
    EXPECT_TRUE(rixsim::relay_active(sim, 1));

    // A reset stops what runs.
    EXPECT_TRUE(io_control("StartActionSequence",
                           g_variant_new_parsed("(uint32 1, false, [(false, 50), (true, 0)])")));
    // The reset comes while the first step is being held. The pending switch to on would fall due
    // at 50 ms, so the 100 ms wait would show it in the emptied log.
    sim.reset();
    g_usleep(100 * 1000);
    EXPECT_EQ(rixsim::relay_changes(sim).size(), 0u);
}

// A simulator of the test's own serves the I/O control service meanwhile
// (the program's one releases the name), and is stopped without a reset:
// a sequence still pending then must not outlive it (the leak check at exit
// sees the timer otherwise), while the ports and states stay for a restart.
TEST_F(IoSimulator, StopEndsPendingSequencesAndKeepsThePorts)
{
    // Two owners cannot hold one bus name, so it is given up before the second simulator starts.
    sim.set_service_present(kIOControlBusName, false);
    rixsim::Simulator own;
    rix::ErrorPtr error;
    ASSERT_TRUE(own.start(rixtest::bus_address().c_str(), rix::out(error))) << error->message;
    rixsim::IoPort relay;
    relay.index = 2;
    relay.direction = "output";
    rixsim::set_io_port(own, relay);
    // The relay goes on, and the simulator stops before the 50 ms are over. After 100 ms the log
    // must still hold that one change.
    EXPECT_TRUE(io_control("StartActionSequence",
                           g_variant_new_parsed("(uint32 2, false, [(true, 50), (false, 0)])")));
    own.stop();
    g_usleep(100 * 1000);
    EXPECT_EQ(rixsim::relay_changes(own).size(), 1u);

    ASSERT_TRUE(own.start(rixtest::bus_address().c_str(), rix::out(error))) << error->message;
    // The relay is still on after the restart: its state was kept and the cancelled step to off
    // did not run.
    EXPECT_EQ(printed(io_control("GetState", g_variant_new("(u)", 2u))), "(true,)");
    EXPECT_TRUE(io_control("StartActionSequence",
                           g_variant_new_parsed("(uint32 2, false, [(false, 30), (true, 0)])")));
    // The log is kept too: the first on from before the stop, then the off and the on of this
    // sequence make three.
    EXPECT_TRUE(rixtest::wait_until([&] { return rixsim::relay_changes(own).size() == 3; }));
    // The first step switches the relay off and holds it for a minute, far longer than the test
    // runs, so the second stop certainly finds a sequence pending.
    EXPECT_TRUE(io_control("StartActionSequence",
                           g_variant_new_parsed("(uint32 2, false, [(false, 60000), (true, 0)])")));
    own.stop();
    EXPECT_FALSE(rixsim::relay_active(own, 2));
}

TEST_F(IoSimulator, RelayCommandsNeedARelayAndAGoodSequence)
{
    add_relay(1);
    rixsim::IoPort input;
    input.index = 0;
    input.direction = "input";
    rixsim::set_io_port(sim, input);

    // Port 0 exists but is an input, and port 5 does not exist; both give the same error.
    EXPECT_FALSE(io_control("GetState", g_variant_new("(u)", 0u)));
    EXPECT_EQ(remote_error(), rixsim::kIOControlNoRelay);
    EXPECT_FALSE(io_control("SetState", g_variant_new("(ub)", 5u, TRUE)));
    EXPECT_EQ(remote_error(), rixsim::kIOControlNoRelay);
    // An empty array has no element to take a type from, so the text names the type itself.
    EXPECT_FALSE(io_control("StartActionSequence", g_variant_new_parsed("(uint32 1, false, @a(bi) [])")));
    EXPECT_EQ(remote_error(), rixsim::kIOControlBadSequence);
    // The negative delay is what 2147484 s becomes when its milliseconds wrap in 32 bits:
    // 2147484000 - 4294967296 = -2147483296.
    EXPECT_FALSE(io_control("StartActionSequence",
                            g_variant_new_parsed("(uint32 1, false, [(true, -2147483296), (false, 0)])")));
    EXPECT_EQ(remote_error(), rixsim::kIOControlBadSequence);
    // A bad sequence is refused as a whole, so its first step, which would switch the relay on,
    // was not run either.
    EXPECT_FALSE(rixsim::relay_active(sim, 1));
}

} // namespace
