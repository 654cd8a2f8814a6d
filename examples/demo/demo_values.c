/* SPDX-License-Identifier: MIT */
#include "demo.h"
#include "rixutil.h"

/* Shows how string_to_gint() treats plain, padded, oversized and non-numeric text, printing value
   and error flag beside the caller's fixed note. */
static void show_integer(const char *text, const char *note)
{
    gboolean failed = FALSE;
    gint value = string_to_gint(text, &failed);
    printf("string_to_gint(\"%s\") = %d, error %s (%s)\n", text, value, failed ? "TRUE" : "FALSE", note);
}

void demo_values(void)
{
    DEMO_SECTION("integer texts");
    show_integer("42", "read");
    show_integer("  -7 apples", "read: leading blanks and trailing text are allowed");
    /* This is 2^31, one above G_MAXINT; its low 32 bits read as -2147483648. */
    show_integer("2147483648", "the low 32 bits of a number too large for gint");
    show_integer("abc", "no digits: not a number, the result is 0");
}
