// SPDX-License-Identifier: MIT
/* The PTZ service tests for the device and per channel, under the plain and
 * the static digital driver rules, and the absolute move probes. The camera
 * count is kept for the life of the process, so every test of this program
 * runs with two PTZ cameras; the count's own cases run in fresh processes
 * (test_camera_count.cpp). */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <thread>
#include <vector>

#include "log_capture.h"
#include "parameters.h"
#include "probes_fixture.h"
#include "rixutil.h"

using rixtest::LogCapture;
using rixtest::LogMessage;

namespace {

using Parameters = std::map<std::string, std::string>;

// Channels are numbered from 0, so with two cameras 0 and 1 are valid and kCameras itself is the
// first number beyond them.
constexpr int kCameras = 2;
constexpr const char *kStaticDriver = "[Ptz]\nStaticDigitalDriver=true\n";

// The fixture fixes the process-wide count at two and offers helpers that only add parameters.
// They do not clear earlier ones, so plain_channel_0() and a set() in the same test add up.
class PtzProbes : public rixtest::ProbeTest {
protected:
    void SetUp() override
    {
        ProbeTest::SetUp();
        rixsim::set_parameter(sim, "root.PTZ.NbrOfCameras", std::to_string(kCameras));
        // The first call in the process settles the kept count, so it has to come after the
        // parameter is set. A wrong count is fatal here because the expectations below assume
        // channels 0 and 1.
        ASSERT_EQ(rix_util_ptz_nbr_of_cameras(), kCameras);
    }

    void set(const Parameters &parameters)
    {
        for (const auto &[name, value] : parameters)
            rixsim::set_parameter(sim, name, value);
    }

    // Channel 0 usable by the plain rule.
    void plain_channel_0()
    {
        set({{"root.PTZ.ImageSource.I0.PTZEnabled", "true"}, {"root.PTZ.PTZDriverStatuses.Driver1Status", "3"}});
    }

    // Gives the parameter names in the order they were asked for, taken from the recorded calls. A
    // test that wants only the reads of one probe calls sim.clear_calls() before it.
    std::vector<std::string> names_read() const
    {
        std::vector<std::string> names;
        // The recorded text is the printed argument tuple, with two characters before the name and
        // three after it. For ('root.A',) the size is 11, so substr(2, 6) leaves root.A.
        for (const auto &call : sim.calls(rixsim::kParameterInterface, "GetParameter"))
            names.push_back(call.text.substr(2, call.text.size() - 5)); // ('name',)
        return names;
    }
};

// One row of the service table. The expected numbers answer "is it disabled", so 0 means usable
// and 1 means switched off.
struct ChannelCase {
    const char *name;
    const char *config;
    Parameters parameters;
    int channel_0; // rix_util_ptz_service_disabled_channel(0)
    int channel_1;
    // In each row this is 0 as soon as one of the two channels is 0, and 1 only when both are 1.
    int device;    // rix_util_ptz_service_disabled()
};

TEST_F(PtzProbes, ChannelAndDeviceTests)
{
    const char *enabled0 = "root.PTZ.ImageSource.I0.PTZEnabled";
    const char *enabled1 = "root.PTZ.ImageSource.I1.PTZEnabled";
    // Drivers count from 1 while image sources count from 0, so channel 0 goes with Driver1Status
    // and channel 1 with Driver2Status.
    const char *driver1 = "root.PTZ.PTZDriverStatuses.Driver1Status";
    const char *driver2 = "root.PTZ.PTZDriverStatuses.Driver2Status";
    const char *locked1 = "root.PTZ.Various.V1.Locked";
    const char *digital = "root.Properties.PTZ.DigitalPTZ";
    // Under the plain rule a channel needs PTZEnabled true in any letter case and a driver status
    // of exactly 3; blanks around either value spoil it. Under the static rule channel 0 needs
    // Locked false and status 3, and a missing PTZEnabled does no harm, but an explicit false
    // disables it. DigitalPTZ set to no, in any case, brings the plain rule back. A capital TRUE
    // in the configuration is not a key file boolean, so that row also falls back to the plain
    // rule.
    const ChannelCase cases[] = {
        {"plain, any case", "", {{enabled0, "TRUE"}, {driver1, "3"}}, 0, 1, 0},
        {"plain, driver not running", "", {{enabled0, "true"}, {driver1, "2"}}, 1, 1, 1},
        {"plain, only the second channel", "", {{enabled1, "True"}, {driver2, "3"}}, 1, 0, 0},
        {"plain, values with blanks", "", {{enabled0, " true"}, {driver1, "3 "}, {enabled1, "true "}, {driver2, "3"}},
         1, 1, 1},
        {"plain, empty values", "", {{enabled0, ""}, {driver1, "3"}}, 1, 1, 1},
        {"plain, the locked gate is not used", "", {{locked1, "false"}, {driver1, "3"}}, 1, 1, 1},
        {"static rules off", "[Ptz]\nStaticDigitalDriver=false\n", {{enabled0, "true"}, {driver1, "3"}}, 0, 1, 0},
        {"static, image source 0 switched off", kStaticDriver,
         {{enabled0, "FALSE"}, {locked1, "false"}, {driver1, "3"}, {enabled1, "true"}, {driver2, "3"}}, 1, 1, 1},
        {"static, locked rule", kStaticDriver, {{locked1, "false"}, {driver1, "3"}}, 0, 1, 0},
        {"static, locked rule, any case", kStaticDriver, {{locked1, "False"}, {driver1, "3"}, {digital, "yes"}}, 0, 1,
         0},
        {"static, locked", kStaticDriver, {{locked1, "true"}, {driver1, "3"}, {enabled0, "true"}}, 1, 1, 1},
        {"static, no digital PTZ: plain rule", kStaticDriver, {{digital, "NO"}, {enabled0, "true"}, {driver1, "3"}},
         0, 1, 0},
        {"static, no digital PTZ: locked gate unused", kStaticDriver, {{digital, "no"}, {locked1, "false"}, {driver1, "3"}},
         1, 1, 1},
        {"static in capitals is no boolean", "[Ptz]\nStaticDigitalDriver=TRUE\n", {{enabled0, "true"}, {driver1, "3"}},
         0, 1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Without the reset, a value such as enabled0 from one row would still be there in the
        // next and could make its channel usable. It drops the camera count parameter too, which
        // is why that is set again.
        sim.reset();
        rixsim::set_parameter(sim, "root.PTZ.NbrOfCameras", std::to_string(kCameras));
        set(c.parameters);
        // Written for each row, also when the text is empty, so that no row inherits the driver
        // setting of the one before. The rows can differ within one process because the setting is
        // not kept like the camera count.
        write_library_config(c.config);
        EXPECT_EQ(rix_util_ptz_service_disabled_channel(0), c.channel_0);
        EXPECT_EQ(rix_util_ptz_service_disabled_channel(1), c.channel_1);
        EXPECT_EQ(rix_util_ptz_service_disabled(), c.device);
    }
}

// An answer of 0 for a channel past the count does not mean that it works, only that the probe
// does not report it as disabled. Callers have to check the range themselves.
TEST_F(PtzProbes, ChannelBeyondTheCamerasIsNotSwitchedOff)
{
    write_library_config(kStaticDriver);
    set({{"root.PTZ.ImageSource.I0.PTZEnabled", "false"}});
    // Shows that these settings do disable a real channel, so the zeros below come from the
    // channel number and not from the parameters.
    EXPECT_EQ(rix_util_ptz_service_disabled_channel(0), 1);
    // Drops the reads made for channel 0, so that the final count covers the two out of range
    // calls alone. Both must be answered from the kept count, without asking the parameter
    // service.
    sim.clear_calls();
    EXPECT_EQ(rix_util_ptz_service_disabled_channel(kCameras), 0);
    EXPECT_EQ(rix_util_ptz_service_disabled_channel(G_MAXINT), 0);
    EXPECT_EQ(parameter_reads(), 0u);
}

// Channel 0 passes its enabled test but has status 1, so both of its parameters are read before
// the walk goes on to channel 1. The exact list also shows that the plain rule reads neither the
// Locked nor the DigitalPTZ parameter.
TEST_F(PtzProbes, ChannelsAreTestedInOrderUntilOneIsUsable)
{
    set({{"root.PTZ.ImageSource.I0.PTZEnabled", "true"}, {"root.PTZ.PTZDriverStatuses.Driver1Status", "1"},
         {"root.PTZ.ImageSource.I1.PTZEnabled", "true"}, {"root.PTZ.PTZDriverStatuses.Driver2Status", "3"}});
    EXPECT_EQ(rix_util_ptz_service_disabled(), 0);
    EXPECT_EQ(names_read(), (std::vector<std::string>{
                                "root.PTZ.ImageSource.I0.PTZEnabled", "root.PTZ.PTZDriverStatuses.Driver1Status",
                                "root.PTZ.ImageSource.I1.PTZEnabled", "root.PTZ.PTZDriverStatuses.Driver2Status"}));
}

// Channel 0 is usable by the plain rule only, as Locked is not set. An answer of 0 therefore
// proves that the unreadable setting was taken as false.
TEST_F(PtzProbes, UnusableConfigurationFileCountsAsFalse)
{
    plain_channel_0();
    const LogMessage failed = rixtest::warning("Failed to get Ptz StaticDigitalDriver");
    // The first text has no group at all and the second has an unclosed group header, so neither
    // can be parsed. Each call must log exactly one warning.
    for (const char *contents : {"not a key file", "[Ptz\nStaticDigitalDriver=true\n"}) {
        SCOPED_TRACE(contents);
        write_library_config(contents);
        EXPECT_EQ(rix_util_ptz_service_disabled_channel(0), 0);
        EXPECT_EQ(LogCapture::take(), std::vector<LogMessage>{failed});
    }
    // A missing file is treated like a broken one. Removing it also frees the path for the FIFO,
    // as mkfifo fails on a name that exists.
    std::remove((root_ / rixtest::kLibraryConfig).c_str());
    EXPECT_EQ(rix_util_ptz_service_disabled(), 0);
    EXPECT_EQ(LogCapture::take(), std::vector<LogMessage>{failed});

    // A FIFO there has no writer: read, it would block for good.
    const std::string path = root_ / rixtest::kLibraryConfig;
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    // The probe has to look at the file type before opening the file. It then logs two messages,
    // first the reason and then the usual warning, and goes on with the plain rule.
    EXPECT_EQ(rix_util_ptz_service_disabled_channel(0), 0);
    std::remove(path.c_str());
    EXPECT_EQ(LogCapture::take(),
              (std::vector<LogMessage>{rixtest::warning("File “" + path + "” is not a regular file"), failed}));
}

// One row of the move table. Here 1 means supported, the reverse of ChannelCase, where 1 means
// disabled.
struct MoveCase {
    const char *name;
    const char *cameras; // "root.PTZ.NbrOfCameras" when the probes read it
    Parameters parameters;
    int pantilt;
    int zoom;
};

TEST_F(PtzProbes, AbsoluteMoves)
{
    // The count is text that the move probes parse themselves: 0x2 gives 2 and so reaches camera
    // S2, while abc and -2 give no camera to look at. Pan and tilt share one answer and both must
    // be true. Names stop at S99, so a count of 1000 still finds S99 but a count of 150 never
    // reaches S100. The last row is too large for 64 bits and must still end with a plain 0.
    const MoveCase cases[] = {
        {"second camera only", "2",
         {{"root.PTZ.Support.S1.AbsolutePan", "true"}, {"root.PTZ.Support.S2.AbsolutePan", "TRUE"},
          {"root.PTZ.Support.S2.AbsoluteTilt", "true"}, {"root.PTZ.Support.S2.AbsoluteZoom", "True"}},
         1, 1},
        {"pan without tilt", "2", {{"root.PTZ.Support.S1.AbsolutePan", "true"}, {"root.PTZ.Support.S1.AbsoluteTilt", "false"}}, 0, 0},
        {"camera beyond the count", "1",
         {{"root.PTZ.Support.S2.AbsolutePan", "true"}, {"root.PTZ.Support.S2.AbsoluteTilt", "true"},
          {"root.PTZ.Support.S2.AbsoluteZoom", "true"}},
         0, 0},
        {"hexadecimal count", "0x2",
         {{"root.PTZ.Support.S2.AbsolutePan", "true"}, {"root.PTZ.Support.S2.AbsoluteTilt", "true"},
          {"root.PTZ.Support.S2.AbsoluteZoom", "true"}},
         1, 1},
        {"octal count", "010", {{"root.PTZ.Support.S8.AbsoluteZoom", "true"}}, 0, 1},
        {"count seen afresh", "5", {{"root.PTZ.Support.S5.AbsoluteZoom", "true"}}, 0, 1},
        {"not a count", "abc", {{"root.PTZ.Support.S1.AbsoluteZoom", "true"}}, 0, 0},
        {"negative count", "-2", {{"root.PTZ.Support.S1.AbsoluteZoom", "true"}}, 0, 0},
        {"values with blanks", "2", {{"root.PTZ.Support.S1.AbsoluteZoom", "true "}, {"root.PTZ.Support.S2.AbsoluteZoom", " true"}}, 0, 0},
        {"last named camera", "1000", {{"root.PTZ.Support.S99.AbsoluteZoom", "true"}}, 0, 1},
        {"camera numbers above 99 name no parameter", "150", {{"root.PTZ.Support.S100.AbsoluteZoom", "true"}}, 0, 0},
        {"huge count", "99999999999999999999", {{"root.PTZ.Support.S1.AbsoluteZoom", "false"}}, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sim.reset();
        // The move probes answer 0 while the service is disabled, so channel 0 has to be made
        // usable again after each reset.
        plain_channel_0();
        rixsim::set_parameter(sim, "root.PTZ.NbrOfCameras", c.cameras);
        set(c.parameters);
        EXPECT_EQ(rix_util_ptz_absolutemove_pantilt_supported(), c.pantilt);
        EXPECT_EQ(rix_util_ptz_absolutemove_zoom_supported(), c.zoom);
    }
    // The rows changed the parameter many times, yet this function still gives the value kept
    // since SetUp. The move probes read the parameter anew, which the row with count 5 relies on.
    EXPECT_EQ(rix_util_ptz_nbr_of_cameras(), kCameras);

    sim.reset();
    // Gets the probe past the service test, so that it reaches the missing count.
    plain_channel_0();
    EXPECT_EQ(rix_util_ptz_absolutemove_zoom_supported(), 0); // the count parameter missing
}

TEST_F(PtzProbes, AbsoluteMoveWalksStopAtTheFirstSupportingCamera)
{
    plain_channel_0();
    set({{"root.PTZ.Support.S1.AbsolutePan", "false"}, {"root.PTZ.Support.S2.AbsolutePan", "true"},
         {"root.PTZ.Support.S2.AbsoluteTilt", "true"}});
    // The fixture's own reads would otherwise stand in front of the expected list.
    sim.clear_calls();
    // Only channel 0's two parameters are read for the service test, since the first usable
    // channel ends that walk. S1 fails on pan, so its tilt is skipped.
    EXPECT_EQ(rix_util_ptz_absolutemove_pantilt_supported(), 1);
    // The service test, the count, then the tilt only after a pan that passed.
    EXPECT_EQ(names_read(), (std::vector<std::string>{
                                "root.PTZ.ImageSource.I0.PTZEnabled", "root.PTZ.PTZDriverStatuses.Driver1Status",
                                "root.PTZ.NbrOfCameras", "root.PTZ.Support.S1.AbsolutePan",
                                "root.PTZ.Support.S2.AbsolutePan", "root.PTZ.Support.S2.AbsoluteTilt"}));

    rixsim::set_parameter(sim, "root.PTZ.NbrOfCameras", "150");
    sim.clear_calls();
    EXPECT_EQ(rix_util_ptz_absolutemove_zoom_supported(), 0);
    std::vector<std::string> names = names_read();
    // Three reads come first, the two of the service test and the count, then one zoom read for
    // each of S1 to S99, which makes 102.
    EXPECT_EQ(names.size(), 3u + 99u);
    EXPECT_EQ(names.back(), "root.PTZ.Support.S99.AbsoluteZoom");
}

// The cameras offer all the moves, but no channel is enabled. The service test must end the probe
// before any Support parameter is read.
TEST_F(PtzProbes, SwitchedOffServiceSupportsNoMoves)
{
    set({{"root.PTZ.Support.S1.AbsolutePan", "true"}, {"root.PTZ.Support.S1.AbsoluteTilt", "true"},
         {"root.PTZ.Support.S1.AbsoluteZoom", "true"}});
    EXPECT_EQ(rix_util_ptz_absolutemove_pantilt_supported(), 0);
    EXPECT_EQ(rix_util_ptz_absolutemove_zoom_supported(), 0);
    for (const std::string &name : names_read())
        EXPECT_EQ(name.find("Support"), std::string::npos) << name;
}

TEST_F(PtzProbes, ParameterServiceFailuresMakeChannelsUnusable)
{
    plain_channel_0();
    // The reply arrives but holds an integer tuple. Channel 0 would be usable with proper replies,
    // so the 1 below comes from the failed reads.
    sim.arm_fault(rixsim::kParameterInterface, "GetParameter", rixsim::Fault::wrong_type(g_variant_new("(i)", 3)));
    EXPECT_EQ(rix_util_ptz_service_disabled(), 1);
    EXPECT_EQ(rix_util_ptz_absolutemove_zoom_supported(), 0);
    std::vector<LogMessage> messages = LogCapture::take();
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(messages.empty());
    for (const auto &message : messages)
        EXPECT_EQ(message.level, RIX_LOG_LEVEL_ERROR) << message;
}

TEST_F(PtzProbes, ConcurrentProbesAgree)
{
    plain_channel_0();
    set({{"root.PTZ.Support.S1.AbsoluteZoom", "true"}});
    write_library_config("[Ptz]\nStaticDigitalDriver=false\n");
    // Atomic because eight threads may add to it. It counts rounds, at most 8 times 20 or 160, in
    // which at least one of the four answers was wrong.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; t++) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20; i++) {
                // Channel 1 has no parameters set, so 1 is its right answer, while channel 0 keeps
                // the device usable.
                if (rix_util_ptz_nbr_of_cameras() != kCameras || rix_util_ptz_service_disabled() != 0 ||
                    rix_util_ptz_service_disabled_channel(1) != 1 || rix_util_ptz_absolutemove_zoom_supported() != 1)
                    wrong++;
            }
        });
    }
    // The threads hold references to locals of this test, so they must all end before the result
    // is read and the locals go away.
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
