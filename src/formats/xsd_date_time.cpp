// SPDX-License-Identifier: MIT
/* XSD dateTime texts to seconds since the Unix epoch, through GLib's ISO 8601
 * parser; a text without a zone is taken as UTC. */
#include "rixutil.h"

#include <cstring>

#include "glib_holders.h"
#include "precondition.h"

namespace {

// True if @text names its zone: a "Z" at its end, or a "+" or "-" right
// after the seconds and their fraction (what follows the second ":").
bool has_zone(const char *text)
{
    std::size_t length = std::strlen(text);
    if (length > 0 && text[length - 1] == 'Z')
        return true;
    const char *colon = std::strchr(text, ':');
    if (!colon || colon[1] == '\0')
        return false;
    colon = std::strchr(colon + 1, ':');
    if (!colon || colon[1] == '\0')
        return false;
    const char *p = colon + 1;
    while (g_ascii_isdigit(*p) || *p == '.')
        ++p;
    return *p == '+' || *p == '-';
}

} // namespace

extern "C" {

int rix_parse_xsd_date_time(const char *text, gint64 *seconds) noexcept
{
    RIX_RETURN_VAL_IF_FAIL(seconds != NULL, -1);
    if (!text)
        return -1;
    rix::DateTimePtr moment;
    if (has_zone(text)) {
        moment.reset(g_date_time_new_from_iso8601(text, nullptr));
    } else {
        rix::CharPtr utc(g_strconcat(text, "Z", nullptr));
        moment.reset(g_date_time_new_from_iso8601(utc.get(), nullptr));
    }
    if (!moment)
        return -1;
    *seconds = g_date_time_to_unix(moment.get());
    return 0;
}

} // extern "C"
