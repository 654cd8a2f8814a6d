// SPDX-License-Identifier: MIT
/* Whether the PTZ service is switched off, for the device or for one video
 * channel. A channel is usable when its gate parameter lets it through and
 * its PTZ driver runs (status "3"). Which gate applies, and whether the
 * service is off altogether, is decided by the static digital driver rules
 * when the library configuration enables them. */
#include "rixutil.h"

#include <algorithm>

#include "library_config.h"
#include "parameter_match.h"
#include "ptz_cameras.h"

namespace {

enum class Gate {
    PtzEnabled, // "root.PTZ.ImageSource.I<c>.PTZEnabled" is "true"
    Unlocked,   // "root.PTZ.Various.V<c + 1>.Locked" is "false"
};

struct Rules {
    bool switched_off;
    Gate gate;
};

bool image_source_ptz_enabled_is(int channel, const char *value)
{
    char name[100];
    g_snprintf(name, sizeof name, "root.PTZ.ImageSource.I%d.PTZEnabled", channel);
    return rix::parameter_is(name, value);
}

Rules choose_rules()
{
    if (!rix::config_get_boolean("Ptz", "StaticDigitalDriver"))
        return {false, Gate::PtzEnabled};
    if (image_source_ptz_enabled_is(0, "false"))
        return {true, Gate::PtzEnabled};
    if (rix::parameter_is("root.Properties.PTZ.DigitalPTZ", "no"))
        return {false, Gate::PtzEnabled};
    return {false, Gate::Unlocked};
}

bool channel_usable(int channel, Gate gate)
{
    char name[100];
    if (gate == Gate::PtzEnabled) {
        if (!image_source_ptz_enabled_is(channel, "true"))
            return false;
    } else {
        g_snprintf(name, sizeof name, "root.PTZ.Various.V%d.Locked", channel + 1);
        if (!rix::parameter_is(name, "false"))
            return false;
    }
    g_snprintf(name, sizeof name, "root.PTZ.PTZDriverStatuses.Driver%dStatus", channel + 1);
    return rix::parameter_is(name, "3");
}

} // namespace

extern "C" {

int rix_util_ptz_service_disabled_channel(int channel) noexcept
{
    if (static_cast<gint64>(channel) + 1 > rix_util_ptz_nbr_of_cameras())
        return 0;
    Rules rules = choose_rules();
    if (rules.switched_off)
        return 1;
    return channel_usable(channel, rules.gate) ? 0 : 1;
}

int rix_util_ptz_service_disabled(void) noexcept
{
    Rules rules = choose_rules();
    if (rules.switched_off)
        return 1;
    // The kept count may be anything up to INT_MAX; no camera is numbered
    // beyond the last one that the absolute move probes can name.
    int cameras = std::min(rix_util_ptz_nbr_of_cameras(), rix::kLastNamedCamera);
    for (int channel = 0; channel < cameras; channel++) {
        if (channel_usable(channel, rules.gate))
            return 0;
    }
    return 1;
}

} // extern "C"
