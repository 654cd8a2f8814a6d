/* UTF-8 decoding and the Unicode decimal digits of "\d", as the duration
 * scanner needs them to read a text exactly as GRegex does. */
#include "unicode_text.h"

#include <algorithm>
#include <iterator>

namespace rix {

namespace {

struct Range {
    gunichar first;
    gunichar last;
};

// Category Nd in PCRE2 10.42 (Unicode 14.0). GLib's own tables are newer
// (g_unichar_isdigit knows 20 more digits), so they cannot stand in here.
constexpr Range decimal_digits[] = {
    {0x30, 0x39}, {0x660, 0x669}, {0x6F0, 0x6F9}, {0x7C0, 0x7C9}, {0x966, 0x96F},
    {0x9E6, 0x9EF}, {0xA66, 0xA6F}, {0xAE6, 0xAEF}, {0xB66, 0xB6F}, {0xBE6, 0xBEF},
    {0xC66, 0xC6F}, {0xCE6, 0xCEF}, {0xD66, 0xD6F}, {0xDE6, 0xDEF}, {0xE50, 0xE59},
    {0xED0, 0xED9}, {0xF20, 0xF29}, {0x1040, 0x1049}, {0x1090, 0x1099}, {0x17E0, 0x17E9},
    {0x1810, 0x1819}, {0x1946, 0x194F}, {0x19D0, 0x19D9}, {0x1A80, 0x1A89}, {0x1A90, 0x1A99},
    {0x1B50, 0x1B59}, {0x1BB0, 0x1BB9}, {0x1C40, 0x1C49}, {0x1C50, 0x1C59}, {0xA620, 0xA629},
    {0xA8D0, 0xA8D9}, {0xA900, 0xA909}, {0xA9D0, 0xA9D9}, {0xA9F0, 0xA9F9}, {0xAA50, 0xAA59},
    {0xABF0, 0xABF9}, {0xFF10, 0xFF19}, {0x104A0, 0x104A9}, {0x10D30, 0x10D39},
    {0x11066, 0x1106F}, {0x110F0, 0x110F9}, {0x11136, 0x1113F}, {0x111D0, 0x111D9},
    {0x112F0, 0x112F9}, {0x11450, 0x11459}, {0x114D0, 0x114D9}, {0x11650, 0x11659},
    {0x116C0, 0x116C9}, {0x11730, 0x11739}, {0x118E0, 0x118E9}, {0x11950, 0x11959},
    {0x11C50, 0x11C59}, {0x11D50, 0x11D59}, {0x11DA0, 0x11DA9}, {0x16A60, 0x16A69},
    {0x16AC0, 0x16AC9}, {0x16B50, 0x16B59}, {0x1D7CE, 0x1D7FF}, {0x1E140, 0x1E149},
    {0x1E2F0, 0x1E2F9}, {0x1E950, 0x1E959}, {0x1FBF0, 0x1FBF9},
};

bool continuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

} // namespace

std::size_t utf8_decode(const char *p, gunichar *c)
{
    auto b = reinterpret_cast<const unsigned char *>(p);
    if (b[0] < 0x80) {
        *c = b[0];
        return 1;
    }
    if (b[0] >= 0xC2 && b[0] <= 0xDF) {
        if (!continuation(b[1]))
            return 0;
        *c = (gunichar(b[0] & 0x1F) << 6) | (b[1] & 0x3F);
        return 2;
    }
    if (b[0] >= 0xE0 && b[0] <= 0xEF) {
        // E0 must not be overlong, ED must not reach the surrogates.
        unsigned char low = b[0] == 0xE0 ? 0xA0 : 0x80;
        unsigned char high = b[0] == 0xED ? 0x9F : 0xBF;
        if (b[1] < low || b[1] > high || !continuation(b[2]))
            return 0;
        *c = (gunichar(b[0] & 0x0F) << 12) | (gunichar(b[1] & 0x3F) << 6) | (b[2] & 0x3F);
        return 3;
    }
    if (b[0] >= 0xF0 && b[0] <= 0xF4) {
        // F0 must not be overlong, F4 must not pass U+10FFFF.
        unsigned char low = b[0] == 0xF0 ? 0x90 : 0x80;
        unsigned char high = b[0] == 0xF4 ? 0x8F : 0xBF;
        if (b[1] < low || b[1] > high || !continuation(b[2]) || !continuation(b[3]))
            return 0;
        *c = (gunichar(b[0] & 0x07) << 18) | (gunichar(b[1] & 0x3F) << 12) |
             (gunichar(b[2] & 0x3F) << 6) | (b[3] & 0x3F);
        return 4;
    }
    return 0;
}

bool utf8_valid(const char *text)
{
    while (*text) {
        if (static_cast<unsigned char>(*text) < 0x80) {
            ++text;
            continue;
        }
        gunichar c;
        std::size_t length = utf8_decode(text, &c);
        if (length == 0)
            return false;
        text += length;
    }
    return true;
}

bool unicode_decimal_digit(gunichar c)
{
    if (c < 0x80)
        return c >= '0' && c <= '9';
    auto after = std::upper_bound(std::begin(decimal_digits), std::end(decimal_digits), c,
                                  [](gunichar value, const Range &r) { return value < r.first; });
    if (after == std::begin(decimal_digits))
        return false;
    return c <= std::prev(after)->last;
}

} // namespace rix
