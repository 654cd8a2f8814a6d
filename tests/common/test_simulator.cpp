// SPDX-License-Identifier: MIT
/* The simulated camera itself, seen from a client on the private bus: what
 * the later suites rely on when they arm faults and count calls. */
#include <gtest/gtest.h>

#include "bus_environment.h"
#include "glib_holders.h"
#include "parameters.h"
#include "properties.h"
#include "storage.h"

namespace {

using rixsim::kParameterBusName;
using rixsim::kParameterInterface;
using rixsim::kParameterPath;

// Sends real D-Bus calls to the simulator, while the tests prepare and inspect it directly through
// sim. Comparing the two sides shows that a change made on one is seen on the other.
class SimulatorTest : public rixtest::SimTest {
protected:
    // A call on the shared system bus; the reply, or null with error_ set.
    rix::VariantPtr call(const char *bus, const char *path, const char *interface, const char *method,
                         GVariant *args, int timeout_ms = 5000)
    {
        // Each g_bus_get_sync adds a reference to the one shared connection, and the holder gives
        // it back when this call returns.
        rix::ConnectionPtr connection(g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr));
        // Drops the error of the previous call: GLib needs an empty error location, and
        // remote_error must speak of the latest call only.
        error_.reset();
        // The call consumes args when they are floating, as fresh g_variant_new values are, so
        // callers release nothing. No reply type is given, so a reply of an unexpected type still
        // comes through; the wrong-type fault test needs that.
        return rix::VariantPtr(g_dbus_connection_call_sync(connection.get(), bus, path, interface, method, args,
                                                           nullptr, G_DBUS_CALL_FLAGS_NONE, timeout_ms,
                                                           nullptr, rix::out(error_)));
    }

    rix::VariantPtr parameter_call(const char *method, GVariant *args, int timeout_ms = 5000)
    {
        return call(kParameterBusName, kParameterPath, kParameterInterface, method, args, timeout_ms);
    }

    // FALSE leaves out type annotations, and a tuple of one prints with a trailing comma: a reply
    // holding the string yes becomes ('yes',). The text is copied into the returned string before
    // the temporary holder frees it.
    std::string printed(const rix::VariantPtr &v) { return rix::CharPtr(g_variant_print(v.get(), FALSE)).get(); }

    std::string remote_error()
    {
        // After a successful call there is no error to ask for a name, so the result is empty.
        if (!error_)
            return "";
        return rix::CharPtr(g_dbus_error_get_remote_error(error_.get())).get();
    }

    // Set by the latest call that failed, and empty after one that succeeded.
    rix::ErrorPtr error_;
};

TEST_F(SimulatorTest, ParametersAreReadWrittenAndLogged)
{
    rixsim::set_parameter(sim, "root.A", "yes");
    EXPECT_EQ(printed(parameter_call("GetParameter", g_variant_new("(s)", "root.A"))), "('yes',)");
    EXPECT_EQ(printed(parameter_call("GetParameter", g_variant_new("(s)", "root.B"))), "('Param Not Available',)");

    const char *names[] = {"root.A", "root.B", nullptr};
    EXPECT_EQ(printed(parameter_call("GetParameters", g_variant_new("(^as)", names))),
              "({'root.A': 'yes', 'root.B': 'Param Not Available'},)");

    EXPECT_EQ(printed(parameter_call("SimSetParameter", g_variant_new("(ss)", "root.B", "2"))), "()");
    EXPECT_EQ(printed(parameter_call("SimSyncParameters", nullptr)), "()");
    EXPECT_EQ(rixsim::parameter(sim, "root.B"), "2");
    EXPECT_EQ(printed(parameter_call("GetParameter", g_variant_new("(s)", "root.B"))), "('2',)");

    rixsim::set_parameter_writable(sim, "root.A", false);
    EXPECT_FALSE(parameter_call("SimSetParameter", g_variant_new("(ss)", "root.A", "no")));
    EXPECT_EQ(remote_error(), rixsim::kParameterWriteRefused);
    EXPECT_EQ(rixsim::parameter(sim, "root.A"), "yes");

    auto log = sim.calls(kParameterInterface, "GetParameter");
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].text, "('root.A',)");
    EXPECT_EQ(log[0].destination, kParameterBusName);
    EXPECT_EQ(sim.count_calls(kParameterInterface, "SimSyncParameters"), 1u);
    EXPECT_EQ(sim.count_calls(kParameterInterface, "SimSetParameter"), 2u);
}

TEST_F(SimulatorTest, FaultsReplaceTheAnswer)
{
    rixsim::set_parameter(sim, "root.A", "yes");
    sim.arm_fault(kParameterInterface, "GetParameter", rixsim::Fault::error("com.zorv.Error.Busy", "busy"));
    EXPECT_FALSE(parameter_call("GetParameter", g_variant_new("(s)", "root.A")));
    EXPECT_EQ(remote_error(), "com.zorv.Error.Busy");

    sim.arm_fault(kParameterInterface, "GetParameter", rixsim::Fault::wrong_type(g_variant_new("(i)", 7)));
    EXPECT_EQ(printed(parameter_call("GetParameter", g_variant_new("(s)", "root.A"))), "(7,)");

    rixsim::Fault once = rixsim::Fault::error("com.zorv.Error.Busy", "busy");
    once.remaining = 1;
    sim.arm_fault(kParameterInterface, "GetParameter", once);
    EXPECT_FALSE(parameter_call("GetParameter", g_variant_new("(s)", "root.A")));
    EXPECT_EQ(printed(parameter_call("GetParameter", g_variant_new("(s)", "root.A"))), "('yes',)");

    // A slow answer past the caller's timeout is a timeout; the simulator
    // keeps answering other calls meanwhile.
    sim.arm_fault(kParameterInterface, "GetParameter", rixsim::Fault::slow(2000));
    EXPECT_FALSE(parameter_call("GetParameter", g_variant_new("(s)", "root.A"), 200));
    EXPECT_TRUE(g_error_matches(error_.get(), G_IO_ERROR, G_IO_ERROR_TIMED_OUT));
    EXPECT_TRUE(parameter_call("SimSyncParameters", nullptr));
    sim.clear_faults();
    EXPECT_TRUE(parameter_call("GetParameter", g_variant_new("(s)", "root.A")));
}

TEST_F(SimulatorTest, AbsentServicesLeaveTheBus)
{
    sim.set_service_present(kParameterBusName, false);
    // With the name gone from the bus, the bus daemon itself answers for the missing service.
    EXPECT_FALSE(parameter_call("GetParameter", g_variant_new("(s)", "root.A")));
    EXPECT_EQ(remote_error(), "org.freedesktop.DBus.Error.ServiceUnknown");
    sim.set_service_present(kParameterBusName, true);
    // This test gives root.A no value, but 'Param Not Available' is a reply as well, so any
    // non-null result shows that the service is back.
    EXPECT_TRUE(parameter_call("GetParameter", g_variant_new("(s)", "root.A")));
}

TEST_F(SimulatorTest, ActivatableNamesAreListedByTheBus)
{
    auto names = [this] {
        auto reply = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                          "ListActivatableNames", nullptr);
        return printed(reply);
    };
    // Gives the error name of the start request, or an empty text if the bus accepted it. The 0u
    // is the flags argument of StartServiceByName.
    auto start = [this](const char *name) {
        call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "StartServiceByName",
             g_variant_new("(su)", name, 0u));
        return remote_error();
    };
    // The unknown state is checked first, so that the later results can only come from
    // set_activatable.
    EXPECT_EQ(names().find("com.zorv.M12LensSelectionFov"), std::string::npos);
    EXPECT_EQ(start("com.zorv.M12LensSelectionFov"), "org.freedesktop.DBus.Error.ServiceUnknown");
    sim.set_activatable("com.zorv.M12LensSelectionFov", true);
    EXPECT_NE(names().find("com.zorv.M12LensSelectionFov"), std::string::npos);
    // The bus really tries to activate it: it runs the .service file's
    // program, which here only fails.
    EXPECT_EQ(start("com.zorv.M12LensSelectionFov"), "org.freedesktop.DBus.Error.Spawn.ChildExited");
}

TEST_F(SimulatorTest, PropertiesAreReadWrittenAndRefused)
{
    rixsim::set_property(sim, "com.zorv.Test", "/com/zorv/Test", "com.zorv.Test.Thing", "Count",
                         g_variant_new_int32(3));
    rixsim::set_property(sim, "com.zorv.Test", "/com/zorv/Test", "com.zorv.Test.Thing", "Fixed",
                         g_variant_new_string("x"), false);
    auto get = [this](const char *name) {
        return call("com.zorv.Test", "/com/zorv/Test", rixsim::kPropertiesInterface, "Get",
                    g_variant_new("(ss)", "com.zorv.Test.Thing", name));
    };
    EXPECT_EQ(printed(get("Count")), "(<3>,)");
    EXPECT_TRUE(call("com.zorv.Test", "/com/zorv/Test", rixsim::kPropertiesInterface, "Set",
                     g_variant_new("(ssv)", "com.zorv.Test.Thing", "Count", g_variant_new_int32(5))));
    EXPECT_EQ(printed(get("Count")), "(<5>,)");
    EXPECT_FALSE(call("com.zorv.Test", "/com/zorv/Test", rixsim::kPropertiesInterface, "Set",
                      g_variant_new("(ssv)", "com.zorv.Test.Thing", "Fixed", g_variant_new_string("y"))));
    EXPECT_EQ(remote_error(), rixsim::kPropertyReadOnly);
    // GDBus itself refuses a value of the wrong type.
    EXPECT_FALSE(call("com.zorv.Test", "/com/zorv/Test", rixsim::kPropertiesInterface, "Set",
                      g_variant_new("(ssv)", "com.zorv.Test.Thing", "Count", g_variant_new_string("5"))));
    rixsim::Value count = rixsim::property(sim, "/com/zorv/Test", "com.zorv.Test.Thing", "Count");
    EXPECT_EQ(printed(rix::VariantPtr(g_variant_ref(count.get()))), "5");

    sim.reset();
    EXPECT_FALSE(get("Count"));
}

TEST_F(SimulatorTest, PropertiesAreServedBesideAServicesMethods)
{
    sim.add_service({"com.zorv.Test", "/com/zorv/Both", "com.zorv.Test.Both",
                     "<method name='Ping'><arg type='u' direction='out'/></method>",
                     [](rixsim::Simulator &, GDBusMethodInvocation *invocation, const char *, GVariant *) {
                         g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", 7u));
                     }});
    rixsim::set_property(sim, "com.zorv.Test", "/com/zorv/Both", "com.zorv.Test.Both", "Level", g_variant_new_int32(2));
    auto get_level = [this] {
        return call("com.zorv.Test", "/com/zorv/Both", rixsim::kPropertiesInterface, "Get",
                    g_variant_new("(ss)", "com.zorv.Test.Both", "Level"));
    };
    EXPECT_EQ(printed(call("com.zorv.Test", "/com/zorv/Both", "com.zorv.Test.Both", "Ping", nullptr)), "(7,)");
    EXPECT_EQ(printed(get_level()), "(<2>,)");

    // A reset takes the properties away and keeps the service.
    sim.reset();
    EXPECT_FALSE(get_level());
    EXPECT_EQ(printed(call("com.zorv.Test", "/com/zorv/Both", "com.zorv.Test.Both", "Ping", nullptr)), "(7,)");
    EXPECT_EQ(printed(call("com.zorv.Test", "/com/zorv/Both", rixsim::kPropertiesInterface, "GetAll",
                           g_variant_new("(s)", "com.zorv.Test.Both"))),
              "({},)");
}

TEST_F(SimulatorTest, ScenarioFilesSetEverything)
{
    // Each group sets one part of the simulator. Lists such as absent and names end their items
    // with semicolons, while a parameter value is taken whole.
    const char *scenario = R"(
[services]
absent=com.zorv.Storage;

[parameters]
root.Recording.DefaultDiskId=SD_DISK
root.List=a;b

[read-only-parameters]
names=root.List;

[storage SD_DISK]
mount-dir=/var/spool/storage/SD_DISK
size=1000

[object audio]
bus=com.zorv.AudioControl
path=/com/zorv/AudioControl
interface=com.zorv.Configuration.Legacy
read-only=NbrOfSources
property.NbrOfSources=int32 1
)";
    rix::ErrorPtr error;
    ASSERT_TRUE(sim.load_scenario_data(scenario, rix::out(error))) << error->message;
    EXPECT_EQ(rixsim::parameter(sim, "root.List"), "a;b");
    EXPECT_FALSE(rixsim::parameter_writable(sim, "root.List"));
    EXPECT_FALSE(sim.service_present(rixsim::kStorageBusName));
    ASSERT_TRUE(rixsim::storage(sim, "SD_DISK"));
    EXPECT_EQ(rixsim::storage(sim, "SD_DISK")->mount_dir, "/var/spool/storage/SD_DISK");
    EXPECT_EQ(rixsim::storage(sim, "SD_DISK")->size, 1000u);
    EXPECT_EQ(printed(call("com.zorv.AudioControl", "/com/zorv/AudioControl", rixsim::kPropertiesInterface, "Get",
                           g_variant_new("(ss)", "com.zorv.Configuration.Legacy", "NbrOfSources"))),
              "(<1>,)");

    // A bad file changes nothing.
    EXPECT_FALSE(sim.load_scenario_data("[object x]\nbus=com.zorv.X\npath=/x\ninterface=com.zorv.X\n"
                                        "property.Y=not a variant\n",
                                        rix::out(error)));
    EXPECT_EQ(rixsim::parameter(sim, "root.List"), "a;b");
}

} // namespace
