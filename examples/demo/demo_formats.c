#include "demo.h"
#include "rixutil.h"

static void show_duration(const char *text)
{
    int seconds = 0;
    double real_seconds = 0;
    int code = rix_parse_xsd_duration(text, &seconds);
    if (code == 0 && rix_parse_xsd_durationd(text, &real_seconds) == 0)
        printf("rix_parse_xsd_duration(\"%s\") = 0: %d s (real: %g s)\n", text, seconds,
               real_seconds);
    else
        printf("rix_parse_xsd_duration(\"%s\") = %d\n", text, code);
}

static void show_seconds(int seconds)
{
    char *text = rix_convert_seconds_to_xsd_duration(seconds);
    printf("rix_convert_seconds_to_xsd_duration(%d) = \"%s\"\n", seconds, text);
    g_free(text);
}

static void show_date_time(const char *text)
{
    gint64 seconds = 0;
    if (rix_parse_xsd_date_time(text, &seconds) == 0)
        printf("rix_parse_xsd_date_time(\"%s\") = 0: %" G_GINT64_FORMAT " s\n", text, seconds);
    else
        printf("rix_parse_xsd_date_time(\"%s\") = -1\n", text);
}

void demo_formats(void)
{
    DEMO_SECTION("XSD durations");
    show_duration("PT1M30S");
    show_duration("-P1DT2H");
    show_duration("PT1.9S");
    show_duration("P1M");
    show_duration("P1H");
    show_duration("P24855DT3H14M8S");
    show_seconds(90061);
    show_seconds(-2147483647 - 1);

    DEMO_SECTION("XSD date-times");
    show_date_time("2020-01-01T10:20:30");
    show_date_time("2020-01-01T12:20:30.5+02:00");
    show_date_time("yesterday");

    DEMO_SECTION("names and addresses");
    printf("rix_validate_ipv4_address(\"192.168.1.10\", 24) = %d\n",
           rix_validate_ipv4_address("192.168.1.10", 24));
    printf("rix_validate_ipv4_address(\"192.168.1.255\", 24) = %d\n",
           rix_validate_ipv4_address("192.168.1.255", 24));
    printf("rix_validate_dns_name(\"camera.example.com\") = %d\n",
           rix_validate_dns_name("camera.example.com"));
    printf("rix_validate_dns_name(\"example..com\") = %d\n", rix_validate_dns_name("example..com"));
    printf("rix_validate_hostname(\"camera-1\") = %d\n", rix_validate_hostname("camera-1"));
    fflush(stdout); /* the warning goes to stderr */
    printf("rix_validate_hostname(\"camera_1\") = %d (with a warning)\n",
           rix_validate_hostname("camera_1"));

    DEMO_SECTION("MTU");
    printf("rix_util_get_mtu(\"lo\") = %d\n", rix_util_get_mtu("lo"));
    printf("rix_util_get_mtu(\"nosuchif0\") = %d\n", rix_util_get_mtu("nosuchif0"));
}
