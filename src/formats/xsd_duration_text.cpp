// SPDX-License-Identifier: MIT
/* Counts of seconds written as XSD duration texts: days, then the time part
 * after "T"; years and months never, since their length is not fixed. */
#include "rixutil.h"

namespace {

constexpr gint64 seconds_per_day = 86400;

} // namespace

extern "C" {

char *rix_convert_seconds_to_xsd_duration(int seconds) noexcept
{
    GString *text = g_string_sized_new(24);
    if (seconds == 0) {
        g_string_append(text, "PT0S");
        return g_string_free(text, FALSE);
    }
    // In 64 bits, so that the magnitude of -2147483648 is written in full.
    gint64 magnitude = seconds;
    if (magnitude < 0) {
        g_string_append(text, "-P");
        magnitude = -magnitude;
    } else {
        g_string_append_c(text, 'P');
    }
    int days = static_cast<int>(magnitude / seconds_per_day);
    int hours = static_cast<int>(magnitude / 3600 % 24);
    int minutes = static_cast<int>(magnitude / 60 % 60);
    int secs = static_cast<int>(magnitude % 60);
    if (magnitude >= seconds_per_day)
        g_string_append_printf(text, "%dD", days);
    if (hours != 0 || minutes != 0 || secs != 0) {
        g_string_append_c(text, 'T');
        if (hours != 0)
            g_string_append_printf(text, "%dH", hours);
        if (minutes != 0)
            g_string_append_printf(text, "%dM", minutes);
        if (secs != 0)
            g_string_append_printf(text, "%dS", secs);
    }
    return g_string_free(text, FALSE);
}

} // extern "C"
