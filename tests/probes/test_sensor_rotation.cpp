// SPDX-License-Identifier: MIT
/* Sensor rotation: the lens selection service is looked for among the bus's
 * activatable names and really started by D-Bus activation from the private
 * bus's service directory (the program rix-lens-selection). */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "bus_environment.h"
#include "glib_holders.h"
#include "lens_selection.h"
#include "log_capture.h"
#include "rixutil.h"

using rixtest::LogCapture;
using rixtest::LogMessage;
using rixsim::kLensSelectionBusName;

namespace {

// Adds a way to see whether the service runs that does not itself start it, so the tests can tell
// a probe that activated the service from one that left it alone.
class SensorRotation : public rixtest::SimTest {
protected:
    bool lens_service_running()
    {
        rix::ConnectionPtr bus(g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr));
        // The question goes to the bus daemon, not to the service. A call addressed to the
        // service's own name could activate it and spoil the check.
        rix::VariantPtr reply(g_dbus_connection_call_sync(
            bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
            g_variant_new("(s)", kLensSelectionBusName), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
            nullptr));
        // Stays FALSE when the call fails, so a failure counts as not running.
        gboolean owned = FALSE;
        if (reply)
            g_variant_get(reply.get(), "(b)", &owned);
        return owned;
    }
};

// Support depends on the property being there, not on its value or type: even false gives 1. The
// second call covers the case where the service is already running.
TEST_F(SensorRotation, ActivatedServiceWithThePropertyAnyValue)
{
    for (const char *value : {"false", "true", "int32 90", "'any %'"}) {
        SCOPED_TRACE(value);
        // Stops the service of the previous value, so that each round begins with an activation.
        sim.reset();
        rixsim::install_lens_selection(sim, std::string(value));
        EXPECT_FALSE(lens_service_running());
        EXPECT_EQ(rix_util_sensor_rotation_supported(), 1);
        EXPECT_TRUE(lens_service_running()); // started by the probe
        EXPECT_EQ(rix_util_sensor_rotation_supported(), 1);
    }
    sim.reset();
    EXPECT_FALSE(lens_service_running()); // stopped with the scenario
    EXPECT_EQ(LogCapture::take(), std::vector<LogMessage>{});
}

TEST_F(SensorRotation, NotSupported)
{
    // Not activatable: the service is never asked.
    EXPECT_EQ(rix_util_sensor_rotation_supported(), 0);
    EXPECT_FALSE(lens_service_running());

    // Started, without the property.
    rixsim::install_lens_selection(sim, std::nullopt);
    EXPECT_EQ(rix_util_sensor_rotation_supported(), 0);
    EXPECT_TRUE(lens_service_running());

    // Neither of the two cases above is an error, so nothing may be logged for them.
    EXPECT_EQ(LogCapture::take(), std::vector<LogMessage>{});

    // Listed, but its program cannot start: the proxy cannot be made.
    sim.reset();
    sim.set_activatable(kLensSelectionBusName, true);
    EXPECT_EQ(rix_util_sensor_rotation_supported(), 0);
    EXPECT_FALSE(lens_service_running());
    std::vector<LogMessage> messages = LogCapture::take();
    // Fatal, because the lines below index the first message.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].level, RIX_LOG_LEVEL_ERROR);
    const std::string start = "Failed to create a D-Bus proxy: " + std::to_string(G_DBUS_ERROR_SPAWN_CHILD_EXITED) + " ";
    // rfind with position 0 matches only at the very start, so this is a prefix test. The blank
    // after the error number keeps a longer number from matching.
    EXPECT_EQ(messages[0].text.rfind(start, 0), 0u) << messages[0].text;
    EXPECT_EQ(messages[0].text.back(), '\n');
}

TEST_F(SensorRotation, ConcurrentFirstCallsAllSeeTheStartedService)
{
    rixsim::install_lens_selection(sim, std::string("false"));
    // Starts at -1, which is no valid answer, so a thread that never stored its result would show.
    // The vector has its full size before the threads start, and each thread writes only its own
    // element, so no lock is needed.
    std::vector<int> supported(6, -1);
    std::vector<std::thread> threads;
    for (auto &result : supported)
        threads.emplace_back([&result] { result = rix_util_sensor_rotation_supported(); });
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(supported, std::vector<int>(6, 1));
}

// Each load replaces the scenario before it. The answer falls to 0 without the key, and without
// the group the service is no longer running either.
TEST_F(SensorRotation, ScenarioGroup)
{
    rix::ErrorPtr error;
    ASSERT_TRUE(sim.load_scenario_data("[lens-selection]\nsensor-rotation=false\n", rix::out(error)));
    EXPECT_EQ(rix_util_sensor_rotation_supported(), 1);
    ASSERT_TRUE(sim.load_scenario_data("[lens-selection]\n", rix::out(error)));
    EXPECT_EQ(rix_util_sensor_rotation_supported(), 0);
    ASSERT_TRUE(sim.load_scenario_data("[parameters]\n", rix::out(error)));
    EXPECT_EQ(rix_util_sensor_rotation_supported(), 0);
    EXPECT_FALSE(lens_service_running());

    EXPECT_FALSE(sim.load_scenario_data("[lens-selection]\nsensor-rotation=not gvariant\n", rix::out(error)));
    // Fatal, because the message is read through this pointer next.
    ASSERT_TRUE(error);
    EXPECT_NE(std::string(error->message).find("[lens-selection]"), std::string::npos) << error->message;
}

} // namespace
