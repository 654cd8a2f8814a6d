/* SPDX-License-Identifier: MIT */
#include "demo.h"
#include "rixutil.h"

/* What the duration parser's result codes mean. */
static const char *duration_result(int code)
{
    switch (code) {
    case 0:
        return "read";
    case -1:
        return "malformed";
    case -2:
        return "well formed, but a year or month count has no fixed length in seconds";
    case -3:
        return "too large: more than 2147483647 seconds";
    default:
        return "unexpected";
    }
}

/* The whole-second parser decides: the real-number parser runs once the first has returned 0, so a
   refused text is reported with the first parser's code. The note is printed as it stands, which
   is why callers put their own leading space or colon in it. */
static void show_duration(const char *text, const char *note)
{
    int seconds = 0;
    double real_seconds = 0;
    int code = rix_parse_xsd_duration(text, &seconds);
    if (code == 0 && rix_parse_xsd_durationd(text, &real_seconds) == 0)
        printf("rix_parse_xsd_duration(\"%s\") = 0 (%s): %d s; as a real number: %g s%s\n", text,
               duration_result(code), seconds, real_seconds, note);
    else
        printf("rix_parse_xsd_duration(\"%s\") = %d (%s%s)\n", text, code, duration_result(code), note);
}

static void show_seconds(int seconds)
{
    /* The text is allocated for the caller, who releases it with g_free. */
    char *text = rix_convert_seconds_to_xsd_duration(seconds);
    printf("rix_convert_seconds_to_xsd_duration(%d) = \"%s\"\n", seconds, text);
    g_free(text);
}

static void show_date_time(const char *text)
{
    gint64 seconds = 0;
    if (rix_parse_xsd_date_time(text, &seconds) == 0)
        printf("rix_parse_xsd_date_time(\"%s\") = 0 (read): %" G_GINT64_FORMAT " s since 1970-01-01 UTC\n",
               text, seconds);
    else
        printf("rix_parse_xsd_date_time(\"%s\") = -1 (not an XSD date-time)\n", text);
}

void demo_formats(void)
{
    DEMO_SECTION("XSD durations");
    show_duration("PT1M30S", "");
    /* The leading minus covers the whole duration: -(86400 + 7200) = -93600 s. */
    show_duration("-P1DT2H", "");
    show_duration("PT1.9S", " (whole seconds drop the fraction)");
    show_duration("P1M", "");
    show_duration("P1H", ": hours come after a \"T\"");
    /* 24855 days are 2147472000 s and 3:14:08 adds 11648 s, which makes 2147483648, one more than
       a 32-bit int holds. */
    show_duration("P24855DT3H14M8S", "");
    show_seconds(90061);
    /* The lowest int, written as a subtraction because the literal 2147483648 does not fit an int.
       Its magnitude has no int either, which makes it the edge case for the conversion. */
    show_seconds(-2147483647 - 1);

    DEMO_SECTION("XSD date-times");
    show_date_time("2020-01-01T10:20:30");
    /* Two hours ahead of UTC, so this is 10:20:30.5 UTC: the clock time of the text above, which
       names no zone, plus half a second. */
    show_date_time("2020-01-01T12:20:30.5+02:00");
    show_date_time("yesterday");

    DEMO_SECTION("names and addresses (0: valid, -1: refused)");
    printf("rix_validate_ipv4_address(\"192.168.1.10\", 24) = %d (a host of 192.168.1.0/24)\n",
           rix_validate_ipv4_address("192.168.1.10", 24));
    printf("rix_validate_ipv4_address(\"192.168.1.255\", 24) = %d (the broadcast address of that network)\n",
           rix_validate_ipv4_address("192.168.1.255", 24));
    printf("rix_validate_dns_name(\"camera.example.com\") = %d\n",
           rix_validate_dns_name("camera.example.com"));
    printf("rix_validate_dns_name(\"example..com\") = %d (an empty label)\n", rix_validate_dns_name("example..com"));
    printf("rix_validate_hostname(\"camera-1\") = %d\n", rix_validate_hostname("camera-1"));
    /* Into a pipe or a file stdout is buffered; without the flush the warning could appear ahead
       of lines printed before it. */
    fflush(stdout); /* the warning goes to stderr */
    printf("rix_validate_hostname(\"camera_1\") = %d (\"_\" is not allowed; the library logs a warning)\n",
           rix_validate_hostname("camera_1"));

    DEMO_SECTION("MTU");
    printf("rix_util_get_mtu(\"lo\") = %d (bytes)\n", rix_util_get_mtu("lo"));
    printf("rix_util_get_mtu(\"nosuchif0\") = %d (no such interface)\n", rix_util_get_mtu("nosuchif0"));
}
