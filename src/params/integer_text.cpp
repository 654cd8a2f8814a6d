/* Integer text conversion: decimal texts to 32-bit integers with a separate
 * failure flag. */
#include "rixutil.h"

#include <cerrno>

namespace {

// The conversion failed if the number did not fit in 64 bits, if the C
// library reported another error without a value, or if no digit was read.
bool conversion_failed(const char *text, const char *end, bool overflowed, guint64 value)
{
    if (overflowed)
        return true;
    if (errno != 0 && errno != ERANGE && value == 0)
        return true;
    return end == text;
}

} // namespace

extern "C" {

gint string_to_gint(const char *text, gboolean *error)
{
    errno = 0;
    *error = FALSE;
    if (!text) {
        *error = TRUE;
        return 0;
    }
    gchar *end = nullptr;
    gint64 value = g_ascii_strtoll(text, &end, 10);
    bool overflowed = errno == ERANGE && (value == G_MAXINT64 || value == G_MININT64);
    if (conversion_failed(text, end, overflowed, static_cast<guint64>(value))) {
        *error = TRUE;
        return 0;
    }
    return static_cast<gint>(static_cast<guint32>(static_cast<guint64>(value)));
}

guint string_to_guint(const char *text, gboolean *error)
{
    errno = 0;
    *error = FALSE;
    if (!text) {
        *error = TRUE;
        return 0;
    }
    gchar *end = nullptr;
    guint64 value = g_ascii_strtoull(text, &end, 10);
    bool overflowed = errno == ERANGE && value == G_MAXUINT64;
    if (conversion_failed(text, end, overflowed, value)) {
        *error = TRUE;
        return 0;
    }
    return static_cast<guint>(value);
}

} // extern "C"
