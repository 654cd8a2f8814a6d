// SPDX-License-Identifier: MIT
/* Whether the audio service is to be offered: the device must have audio
 * and at least one of the audio control service's sources must support it. */
#include "rixutil.h"

#include "glib_holders.h"
#include "log.h"
#include "parameter_match.h"

namespace {

constexpr const char *kAudioBus = "com.zorv.AudioControl";
constexpr const char *kAudioPath = "/com/zorv/AudioControl";
constexpr const char *kLegacyInterface = "com.zorv.Configuration.Legacy";

// The number of audio sources, or 0 (logged) when it cannot be read.
int audio_sources()
{
    rix::VariantPtr count(rix_util_get_dbus_parameter(kAudioBus, kAudioPath, kLegacyInterface, "NbrOfSources"));
    if (!count) {
        RIX_LOG_WARNING("%sUnable to retrieve the number of audio sources");
        return 0;
    }
    if (!g_variant_is_of_type(count.get(), G_VARIANT_TYPE_INT32)) {
        RIX_LOG_WARNING("%sUnable to read the number of audio sources");
        return 0;
    }
    return g_variant_get_int32(count.get());
}

// TRUE when input 0 of audio device @index says it supports audio.
bool source_supports_audio(int index)
{
    char path[128];
    g_snprintf(path, sizeof path, "/com/zorv/AudioControl/Device/%d/Input/0", index);
    rix::ErrorPtr error;
    rix::VariantPtr support(
        rix_util_get_dbus_parameter0(kAudioBus, path, kLegacyInterface, "AudioSupport", rix::out(error)));
    if (!support)
        return false;
    if (!g_variant_is_of_type(support.get(), G_VARIANT_TYPE_BOOLEAN)) {
        RIX_LOG_WARNING("%sUnable to read AudioSupport for %d", index);
        return false;
    }
    return g_variant_get_boolean(support.get());
}

} // namespace

extern "C" {

int rix_util_audio_service_disabled(void) noexcept
{
    if (!rix::parameter_is("root.Properties.Audio.Audio", "yes"))
        return 1;
    int sources = audio_sources();
    for (int index = 0; index < sources; index++) {
        if (source_supports_audio(index))
            return 0;
    }
    return 1;
}

} // extern "C"
