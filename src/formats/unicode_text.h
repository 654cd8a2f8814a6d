/* UTF-8 as the regular-expression engine behind GRegex reads it: strict
 * decoding of one character, validation of a text, and the decimal digits
 * that "\d" matches (GRegex compiles its patterns for UTF-8 with Unicode
 * properties, so "\d" is any character of category Nd). */
#pragma once

#include <cstddef>

#include <glib.h>

namespace rix {

// Decodes the UTF-8 character at @p into @c. Returns its length in bytes, or
// 0 if @p does not start a well-formed character (overlong forms, surrogates
// and values above U+10FFFF are not; the text's closing NUL stops a sequence).
std::size_t utf8_decode(const char *p, gunichar *c);

// True if the NUL-terminated @text is well-formed UTF-8 throughout.
bool utf8_valid(const char *text);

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
        gunichar c;
        std::size_t length = utf8_decode(p, &c);
        if (length == 0 || !unicode_decimal_digit(c))
            return p;
        p += length;
    }
}

} // namespace rix
