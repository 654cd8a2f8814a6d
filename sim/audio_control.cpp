// SPDX-License-Identifier: MIT
#include "audio_control.h"

#include "glib_holders.h"
#include "properties.h"

namespace rixsim {

namespace {

bool load(Simulator &sim, GKeyFile *scenario, GError **error)
{
    constexpr const char *kGroup = "audio";
    if (!g_key_file_has_group(scenario, kGroup))
        return true;
    gsize count = 0;
    rix::ErrorPtr reason;
    rix::Owned<gboolean, g_free> support(
        g_key_file_get_boolean_list(scenario, kGroup, "sources", &count, rix::out(reason)));
    // A missing key is accepted and leaves a count of 0, so an empty [audio] group means no
    // sources; a value that is not boolean fails the load.
    if (reason && !g_error_matches(reason.get(), G_KEY_FILE_ERROR, G_KEY_FILE_ERROR_KEY_NOT_FOUND)) {
        g_set_error(error, G_KEY_FILE_ERROR, G_KEY_FILE_ERROR_INVALID_VALUE, "[%s]: sources: %s", kGroup,
                    reason->message);
        return false;
    }
    set_audio_sources(sim, std::vector<bool>(support.get(), support.get() + count));
    return true;
}

} // namespace

std::string audio_input_path(int index)
{
    return std::string(kAudioPath) + "/Device/" + std::to_string(index) + "/Input/0";
}

void set_audio_sources(Simulator &sim, const std::vector<bool> &support)
{
    set_property(sim, kAudioBusName, kAudioPath, kLegacyConfigurationInterface, "NbrOfSources",
                 g_variant_new_int32(static_cast<gint32>(support.size())), false);
    for (size_t i = 0; i < support.size(); i++) {
        set_property(sim, kAudioBusName, audio_input_path(static_cast<int>(i)), kLegacyConfigurationInterface,
                     "AudioSupport", g_variant_new_boolean(support[i]));
    }
}

void add_audio_control_service(Simulator &sim)
{
    sim.add_hooks({nullptr, load, nullptr, nullptr});
}

} // namespace rixsim
