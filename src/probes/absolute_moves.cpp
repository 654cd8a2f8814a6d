// SPDX-License-Identifier: MIT
/* Whether some PTZ camera supports absolute pan and tilt, or absolute zoom.
 * These probes read "root.PTZ.NbrOfCameras" afresh (as C reads a number:
 * "0x2" is 2), so they see a change of it that the kept camera count does
 * not. */
#include "rixutil.h"

#include <algorithm>

#include "glib_holders.h"
#include "parameter_match.h"
#include "ptz_cameras.h"

namespace {

// The support parameter names are formed in buffers that hold camera
// numbers up to 99; a higher number's name is cut short and names no
// parameter, so the walk ends there.
static_assert(rix::kLastNamedCamera == 99, "the support names' buffers hold two digits");

bool pan_and_tilt(int camera)
{
    char pan[33];
    char tilt[34];
    g_snprintf(pan, sizeof pan, "root.PTZ.Support.S%d.AbsolutePan", camera);
    g_snprintf(tilt, sizeof tilt, "root.PTZ.Support.S%d.AbsoluteTilt", camera);
    return rix::parameter_is(pan, "true") && rix::parameter_is(tilt, "true");
}

bool zoom(int camera)
{
    char name[34];
    g_snprintf(name, sizeof name, "root.PTZ.Support.S%d.AbsoluteZoom", camera);
    return rix::parameter_is(name, "true");
}

int some_camera_supports(bool (*supports)(int camera))
{
    if (rix_util_ptz_service_disabled() != 0)
        return 0;
    rix::CharPtr text(rix_util_get_parameter("root.PTZ.NbrOfCameras"));
    if (!text)
        return 0;
    gint64 cameras = std::min<gint64>(g_ascii_strtoll(text.get(), nullptr, 0), rix::kLastNamedCamera);
    for (int camera = 1; camera <= cameras; camera++) {
        if (supports(camera))
            return 1;
    }
    return 0;
}

} // namespace

extern "C" {

int rix_util_ptz_absolutemove_pantilt_supported(void) noexcept
{
    return some_camera_supports(pan_and_tilt);
}

int rix_util_ptz_absolutemove_zoom_supported(void) noexcept
{
    return some_camera_supports(zoom);
}

} // extern "C"
