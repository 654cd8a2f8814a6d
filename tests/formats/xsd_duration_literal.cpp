// SPDX-License-Identifier: MIT
#include "xsd_duration_literal.h"

#include <cerrno>
#include <cstring>

#include <glib.h>

namespace rixtest {

// A reference parser for xsd durations: literal_parse strips the sign and the P, splits the rest
// with this expression, and lets the position of a token name its unit. The seven groups may each
// be empty, so a unit keeps its index when others are missing: 1 to 3 are years, months and days,
// 4 is the T, 5 to 7 the time parts. The Number type selects the int or double add_field, and the
// Split argument selects compiling per call or once. The output is written only when the result is
// 0.
const char duration_pattern[] =
    "((?:\\d+Y)?)((?:\\d+M)?)((?:\\d+D)?)((?:T)?)((?:\\d+H)?)((?:\\d+M)?)((?:[1234567890.]+S)?)";

namespace {

bool add_field(const char *token, int multiplier, int &total)
{
    errno = 0;
    gint64 count = g_ascii_strtoll(token, nullptr, 10);
    if (errno == ERANGE && (count == G_MAXINT64 || count == G_MININT64))
        return false;
    if (errno != 0 && count == 0)
        return false;
    // Dividing the room left avoids an overflow in the product. With a total of 0 and days of
    // 86400 seconds the limit is 24855, so 24856 is refused.
    if (count > (2147483647 - total) / multiplier)
        return false;
    total = static_cast<int>(total + multiplier * count);
    return true;
}

bool add_field(const char *token, int multiplier, double &total)
{
    errno = 0;
    double value = g_ascii_strtod(token, nullptr);
    if (errno == ERANGE)
        return false;
    if (value == 0.0 && errno != 0)
        return false;
    if ((2147483647.0 - total) / multiplier < value)
        return false;
    total = multiplier * value + total;
    return true;
}

// The tokens of @rest: the expression split with g_regex_split_simple,
// compiled for the call, or with the one expression compiled once.
using Split = gchar **(*)(const char *rest);

gchar **split_compiling(const char *rest)
{
    return g_regex_split_simple(duration_pattern, rest, GRegexCompileFlags(0), GRegexMatchFlags(0));
}

gchar **split_compiled_once(const char *rest)
{
    // C++ initialises a local static once even with several threads calling; the expression is
    // then kept for the life of the process.
    static GRegex *const expression = g_regex_new(duration_pattern, GRegexCompileFlags(0), GRegexMatchFlags(0),
                                                  nullptr);
    return g_regex_split(expression, rest, GRegexMatchFlags(0));
}

template <typename Number>
int literal_parse(const char *text, Number *seconds, Split split = split_compiling)
{
    // The shortest duration with a value, such as P1D, has three characters.
    if (!text || std::strlen(text) < 3)
        return -1;
    // Applied after the sum, so the bound is on the magnitude and negating cannot overflow.
    int sign;
    const char *rest;
    if (text[0] == 'P') {
        sign = 1;
        rest = text + 1;
    } else if (text[0] == '-' && text[1] == 'P') {
        sign = -1;
        rest = text + 2;
    } else {
        return -1;
    }

    // A subject that is not UTF-8 makes the split fail with NULL: no tokens.
    gchar **tokens = split(rest);
    Number total = 0;
    bool designator = false, value_seen = false, years_or_months = false;
    int result = 0;
    for (int i = 0; tokens && tokens[i] && result == 0; ++i) {
        const char *token = tokens[i];
        if (token[0] == '\0')
            continue;
        switch (i) {
        case 1: // years
        case 2: // months
            // Zero years or months are harmless: P0Y0M1D is 86400.
            if (g_ascii_strtoll(token, nullptr, 10) != 0)
                years_or_months = true;
            break;
        case 3:
            if (!add_field(token, 86400, total))
                result = -3;
            else
                value_seen = true;
            break;
        case 4:
            designator = true;
            break;
        case 5:
        case 6:
        case 7:
            if (!designator)
                result = -1;
            else if (!add_field(token, i == 5 ? 3600 : i == 6 ? 60 : 1, total))
                result = -3;
            else
                value_seen = true;
            break;
        default: // text before the components, or a further match
            // In P1D1D the second 1D is a new match whose tokens come after index 7, hence -1.
            result = -1;
            break;
        }
    }
    g_strfreev(tokens);
    if (result != 0)
        return result;
    // Checked after format and overflow errors but before the missing value, so P1M gives -2 and
    // P0Y gives -1.
    if (years_or_months)
        return -2;
    if (!value_seen)
        return -1;
    *seconds = sign * total;
    return 0;
}

} // namespace

int literal_parse_duration(const char *text, int *seconds)
{
    return literal_parse(text, seconds);
}

int literal_parse_durationd(const char *text, double *seconds)
{
    return literal_parse(text, seconds);
}

int compiled_once_parse_duration(const char *text, int *seconds)
{
    return literal_parse(text, seconds, split_compiled_once);
}

int compiled_once_parse_durationd(const char *text, double *seconds)
{
    return literal_parse(text, seconds, split_compiled_once);
}

} // namespace rixtest
