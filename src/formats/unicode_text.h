/* SPDX-License-Identifier: MIT */
/* The decimal digits that "\d" matches in GRegex, which compiles its
 * patterns for UTF-8 with Unicode properties: any character of category Nd.
 * GLib's strict UTF-8 decoding (no overlong forms, surrogates or values above
 * U+10FFFF) refuses what the regular-expression engine refuses. */
#pragma once

#include <glib.h>

namespace rix {

// True if @c is a decimal digit for "\d": category Nd of the Unicode version
// of the PCRE2 library that GRegex uses here (10.42: Unicode 14.0).
bool unicode_decimal_digit(gunichar c);

// The end of the run of "\d" characters that starts at @p (@p itself if none).
inline const char *decimal_digit_run_end(const char *p)
{
    for (;;) {
        auto byte = static_cast<unsigned char>(*p);
        if (byte >= '0' && byte <= '9') {
            ++p;
            continue;
        }
        if (byte < 0x80)
            return p;
        gunichar c = g_utf8_get_char_validated(p, -1);
        if (c >= static_cast<gunichar>(-2) || !unicode_decimal_digit(c))
            return p;
        p = g_utf8_next_char(p);
    }
}

} // namespace rix
