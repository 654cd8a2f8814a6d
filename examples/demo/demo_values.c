#include "demo.h"
#include "rixutil.h"

static void show_integer(const char *text)
{
    gboolean failed = FALSE;
    gint value = string_to_gint(text, &failed);
    printf("string_to_gint(\"%s\") = %d%s\n", text, value, failed ? " (not a number)" : "");
}

void demo_values(void)
{
    DEMO_SECTION("integer texts");
    show_integer("42");
    show_integer("  -7 apples");
    show_integer("2147483648");
    show_integer("abc");
}
