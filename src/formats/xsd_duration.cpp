// SPDX-License-Identifier: MIT
/* XSD duration texts to seconds, in whole seconds and in real seconds.
 *
 * The grammar is the expression
 *   ((?:\d+Y)?)((?:\d+M)?)((?:\d+D)?)((?:T)?)((?:\d+H)?)((?:\d+M)?)((?:[1234567890.]+S)?)
 * applied after the leading "P", as GRegex reads it (UTF-8, "\d" any Unicode
 * decimal digit). Compiling it on every call costs some microseconds, so the
 * text is scanned by hand instead, with the same results for every input:
 * every group is optional and nothing is anchored, so the expression's first
 * match takes each component greedily in turn, and anything the match leaves
 * over makes the text malformed. The tests hold the expression itself as the
 * reference. */
#include "rixutil.h"

#include <cerrno>

#include "precondition.h"
#include "unicode_text.h"

namespace {

constexpr int max_seconds = 2147483647;
constexpr double max_seconds_real = 2147483647.0;

enum Group { Years, Months, Days, Designator, Hours, Minutes, Seconds, GroupCount };

struct Span {
    const char *begin = nullptr;
    const char *end = nullptr;

    bool empty() const { return begin == end; }
};

struct Components {
    Span groups[GroupCount];
    const char *end; // where the match stops
};

// The expression's first match at the start of @text.
Components match_components(const char *text)
{
    Components m;
    const char *p = text;
    const char *run = rix::decimal_digit_run_end(p);
    auto count_with_unit = [&](Group group, char unit) {
        if (run != p && *run == unit) {
            m.groups[group] = {p, run + 1};
            p = run + 1;
            run = rix::decimal_digit_run_end(p);
        }
    };
    count_with_unit(Years, 'Y');
    count_with_unit(Months, 'M');
    count_with_unit(Days, 'D');
    if (*p == 'T') {
        m.groups[Designator] = {p, p + 1};
        ++p;
        run = rix::decimal_digit_run_end(p);
    }
    count_with_unit(Hours, 'H');
    count_with_unit(Minutes, 'M');
    const char *q = p;
    while (g_ascii_isdigit(*q) || *q == '.')
        ++q;
    if (q != p && *q == 'S') {
        m.groups[Seconds] = {p, q + 1};
        p = q + 1;
    }
    m.end = p;
    return m;
}

// A year or month count is taken only when zero: its leading ASCII digits
// are all "0" (a count of other decimal digits reads as zero).
bool nonzero_count(const Span &span)
{
    for (const char *p = span.begin; p != span.end && g_ascii_isdigit(*p); ++p) {
        if (*p != '0')
            return true;
    }
    return false;
}

// Adds @multiplier times the leading ASCII integer of @digits to @total, the
// fraction of a second dropped; false if the total would pass the bound.
bool add_count(const char *digits, int multiplier, int &total)
{
    gint64 count = 0;
    for (; g_ascii_isdigit(*digits); ++digits) {
        count = count * 10 + (*digits - '0');
        if (count > max_seconds)
            return false;
    }
    if (count > (max_seconds - total) / multiplier)
        return false;
    total += multiplier * static_cast<int>(count);
    return true;
}

// The leading decimal number of @text as g_ascii_strtod reads it; false on
// a range error. Short numbers are converted exactly without strtod: a
// mantissa below 2^53 and a power of ten up to 10^22 are exact doubles, and
// their IEEE quotient is the correctly rounded value that strtod gives.
bool read_decimal(const char *text, double *value)
{
    static constexpr double powers_of_ten[] = {
        1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22,
    };
    constexpr guint64 mantissa_limit = 900719925474099; // times 10 plus 9 stays below 2^53
    constexpr int fraction_limit = 22;

    guint64 mantissa = 0;
    int fraction_digits = 0;
    const char *p = text;
    for (; g_ascii_isdigit(*p); ++p) {
        if (mantissa >= mantissa_limit)
            goto slow;
        mantissa = mantissa * 10 + static_cast<guint64>(*p - '0');
    }
    if (*p == '.') {
        for (++p; g_ascii_isdigit(*p); ++p) {
            if (mantissa >= mantissa_limit || fraction_digits == fraction_limit)
                goto slow;
            mantissa = mantissa * 10 + static_cast<guint64>(*p - '0');
            ++fraction_digits;
        }
    }
    *value = static_cast<double>(mantissa) / powers_of_ten[fraction_digits];
    return true;

slow:
    errno = 0;
    double v = g_ascii_strtod(text, nullptr);
    if (errno == ERANGE || (v == 0.0 && errno != 0))
        return false;
    *value = v;
    return true;
}

bool add_count(const char *digits, int multiplier, double &total)
{
    double value;
    if (!read_decimal(digits, &value))
        return false;
    if ((max_seconds_real - total) / multiplier < value)
        return false;
    total = multiplier * value + total;
    return true;
}

template <typename Number>
int parse_duration(const char *text, Number *seconds)
{
    if (!text || !text[0] || !text[1] || !text[2])
        return -1;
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

    Components m = match_components(rest);
    bool left_over = *m.end != '\0';
    const Span *groups = m.groups;

    bool years_or_months = nonzero_count(groups[Years]) || nonzero_count(groups[Months]);
    bool value_seen = false;
    Number total = 0;
    int failure = 0;
    static constexpr struct {
        Group group;
        int multiplier;
    } counts[] = {{Days, 86400}, {Hours, 3600}, {Minutes, 60}, {Seconds, 1}};
    for (const auto &count : counts) {
        const Span &span = groups[count.group];
        if (span.empty())
            continue;
        if (count.group != Days && groups[Designator].empty()) {
            failure = -1;
            break;
        }
        if (!add_count(span.begin, count.multiplier, total)) {
            failure = -3;
            break;
        }
        value_seen = true;
    }

    // Text that is not UTF-8 is refused as a whole before any component is
    // read; it can only stand after the match.
    if (failure == -3 && left_over && !g_utf8_validate(m.end, -1, nullptr))
        return -1;
    if (failure != 0)
        return failure;
    if (left_over)
        return -1;
    if (years_or_months)
        return -2;
    if (!value_seen)
        return -1;
    *seconds = sign * total;
    return 0;
}

} // namespace

extern "C" {

int rix_parse_xsd_duration(const char *text, int *seconds) noexcept
{
    RIX_RETURN_VAL_IF_FAIL(seconds != NULL, -1);
    return parse_duration(text, seconds);
}

int rix_parse_xsd_durationd(const char *text, double *seconds) noexcept
{
    RIX_RETURN_VAL_IF_FAIL(seconds != NULL, -1);
    return parse_duration(text, seconds);
}

} // extern "C"
