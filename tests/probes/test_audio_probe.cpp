// SPDX-License-Identifier: MIT
/* Whether the audio service is offered: the device's audio parameter and the
 * audio control service's sources, with the service misbehaving in the ways
 * a caller must survive. */
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "audio_control.h"
#include "bus_environment.h"
#include "glib_holders.h"
#include "log_capture.h"
#include "parameters.h"
#include "properties.h"
#include "rixutil.h"

using rixtest::LogCapture;
using rixtest::LogMessage;
using rixsim::kAudioBusName;
using rixsim::kLegacyConfigurationInterface;

namespace {

// Runs rix_util_audio_service_disabled against a simulated camera and checks its answer, its log
// messages and the number of property reads it makes. The table test resets the simulator for each
// row, sets the audio parameter if the row has one, lets the row arrange the service, and then
// compares answer and log. The other tests count the reads and build the same setup from a
// scenario text.
constexpr const char *kAudioParameter = "root.Properties.Audio.Audio";
// Only this beginning is compared, because the text after it comes from the bus error and differs
// between the failing rows.
const std::string kCountReadFailed = "rixutil dbus get: /com/zorv/AudioControl NbrOfSources error: ";

// One row of the table. The expected answer is 0 when audio is offered and 1 when it is not; a row
// whose count read fails lists only the messages that follow the read's own warning.
struct AudioCase {
    const char *name;
    std::optional<const char *> audio; // the audio parameter; none: missing
    std::function<void(rixsim::Simulator &)> arrange;
    int disabled;
    std::vector<LogMessage> messages;  // beyond a failed count read's own warning
    bool count_read_fails = false;
};

void sources(rixsim::Simulator &sim, std::vector<bool> support)
{
    rixsim::set_audio_sources(sim, support);
}

void count(rixsim::Simulator &sim, GVariant *value)
{
    rixsim::set_property(sim, kAudioBusName, rixsim::kAudioPath, kLegacyConfigurationInterface, "NbrOfSources", value);
}

void support(rixsim::Simulator &sim, int index, GVariant *value)
{
    rixsim::set_property(sim, kAudioBusName, rixsim::audio_input_path(index), kLegacyConfigurationInterface,
                         "AudioSupport", value);
}

class AudioProbe : public rixtest::SimTest {};

TEST_F(AudioProbe, Cases)
{
    const AudioCase cases[] = {
        {"second source supports audio", "YES", [](auto &sim) { sources(sim, {false, true}); }, 0, {}},
        {"no source supports audio", "yes", [](auto &sim) { sources(sim, {false, false}); }, 1, {}},
        {"no audio parameter", std::nullopt, [](auto &sim) { sources(sim, {true}); }, 1, {}},
        {"audio switched off", "no", [](auto &sim) { sources(sim, {true}); }, 1, {}},
        {"audio parameter with a blank", " yes", [](auto &sim) { sources(sim, {true}); }, 1, {}},
        {"audio parameter empty", "", [](auto &sim) { sources(sim, {true}); }, 1, {}},
        {"no sources", "yes", [](auto &sim) { sources(sim, {}); }, 1, {}},
        {"negative number of sources", "yes",
         [](auto &sim) {
             count(sim, g_variant_new_int32(-3));
             support(sim, 0, g_variant_new_boolean(TRUE));
         },
         1, {}},
        {"no audio control service", "yes", [](auto &) {}, 1,
         {rixtest::warning("Unable to retrieve the number of audio sources")}, true},
        {"number of sources not an int32", "yes",
         [](auto &sim) {
             count(sim, g_variant_new_uint32(1));
             support(sim, 0, g_variant_new_boolean(TRUE));
         },
         1, {rixtest::warning("Unable to read the number of audio sources")}},
        {"sources unreadable or of another type before one that supports audio", "yes",
         [](auto &sim) {
             count(sim, g_variant_new_int32(3));
             support(sim, 1, g_variant_new_string("true"));
             support(sim, 2, g_variant_new_boolean(TRUE));
         },
         0, {rixtest::warning("Unable to read AudioSupport for 1")}},
        {"fewer source objects than the count", "yes",
         [](auto &sim) {
             count(sim, g_variant_new_int32(2));
             support(sim, 0, g_variant_new_boolean(FALSE));
         },
         1, {}},
        {"failing source before one that supports audio", "yes",
         [](auto &sim) {
             sources(sim, {true, true});
             rixsim::Fault fault = rixsim::Fault::error("com.zorv.AudioControl.Error.Busy", "busy");
             fault.path = rixsim::audio_input_path(0);
             sim.arm_fault(rixsim::kPropertiesInterface, "Get", fault);
         },
         0, {}},
        {"number of sources answered slowly with an error", "yes",
         [](auto &sim) {
             sources(sim, {true});
             rixsim::Fault fault = rixsim::Fault::error("com.zorv.AudioControl.Error.Busy", "busy");
             fault.delay_ms = 50;
             fault.path = rixsim::kAudioPath;
             sim.arm_fault(rixsim::kPropertiesInterface, "Get", fault);
         },
         1, {rixtest::warning("Unable to retrieve the number of audio sources")}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sim.reset();
        if (c.audio)
            rixsim::set_parameter(sim, kAudioParameter, *c.audio);
        c.arrange(sim);
        EXPECT_EQ(rix_util_audio_service_disabled(), c.disabled);
        std::vector<LogMessage> messages = LogCapture::take();
        if (c.count_read_fails) {
            ASSERT_FALSE(messages.empty());
            EXPECT_EQ(messages[0].level, G_LOG_LEVEL_WARNING);
            EXPECT_EQ(messages[0].text.rfind(kCountReadFailed, 0), 0u) << messages[0].text;
            messages.erase(messages.begin());
        }
        EXPECT_EQ(messages, c.messages);
    }
}

TEST_F(AudioProbe, StopsAtTheFirstSourceThatSupportsAudio)
{
    rixsim::set_parameter(sim, kAudioParameter, "yes");
    sources(sim, {false, true, true});
    EXPECT_EQ(rix_util_audio_service_disabled(), 0);
    // The count, then sources 0 and 1.
    EXPECT_EQ(sim.count_calls(rixsim::kPropertiesInterface, "Get"), 3u);

    rixsim::set_parameter(sim, kAudioParameter, "no");
    sim.clear_calls();
    EXPECT_EQ(rix_util_audio_service_disabled(), 1);
    EXPECT_EQ(sim.count_calls(rixsim::kPropertiesInterface, "Get"), 0u);
}

TEST_F(AudioProbe, ScenarioGroup)
{
    rix::ErrorPtr error;
    ASSERT_TRUE(sim.load_scenario_data("[parameters]\nroot.Properties.Audio.Audio=yes\n"
                                       "[audio]\nsources=false;true;\n",
                                       rix::out(error)));
    EXPECT_EQ(rix_util_audio_service_disabled(), 0);
    rixsim::Value sources = rixsim::property(sim, rixsim::kAudioPath, kLegacyConfigurationInterface, "NbrOfSources");
    ASSERT_TRUE(sources);
    EXPECT_EQ(g_variant_get_int32(sources.get()), 2);

    EXPECT_FALSE(sim.load_scenario_data("[audio]\nsources=maybe;\n", rix::out(error)));
    ASSERT_TRUE(error);
    EXPECT_NE(std::string(error->message).find("[audio]"), std::string::npos) << error->message;
}

} // namespace
