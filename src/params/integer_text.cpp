// SPDX-License-Identifier: MIT
/* Integer text conversion: decimal texts to 32-bit integers with a separate
 * failure flag. */
#include "rixutil.h"

#include <cerrno>

namespace {

// Reads the 64-bit number at the start of @text with @parse (g_ascii_strtoll
// or g_ascii_strtoull) and keeps its low 32 bits. The conversion failed if
// @text is NULL, if the number did not fit in 64 bits (@overflow, the value
// the parser saturates at, with ERANGE), if the C library reported another
// error without a value, or if no digit was read.
template <typename Wide, typename Narrow>
Narrow low_32_bits(const char *text, gboolean *error, Wide (*parse)(const gchar *, gchar **, guint),
                   bool (*overflowed)(Wide))
{
    errno = 0;
    *error = FALSE;
    if (!text) {
        *error = TRUE;
        return 0;
    }
    gchar *end = nullptr;
    Wide value = parse(text, &end, 10);
    bool failed = (errno == ERANGE && overflowed(value)) ||
                  (errno != 0 && errno != ERANGE && value == 0) || end == text;
    if (failed) {
        *error = TRUE;
        return 0;
    }
    return static_cast<Narrow>(static_cast<guint32>(static_cast<guint64>(value)));
}

bool signed_overflow(gint64 value)
{
    return value == G_MAXINT64 || value == G_MININT64;
}

bool unsigned_overflow(guint64 value)
{
    return value == G_MAXUINT64;
}

} // namespace

extern "C" {

gint string_to_gint(const char *text, gboolean *error) noexcept
{
    return low_32_bits<gint64, gint>(text, error, g_ascii_strtoll, signed_overflow);
}

guint string_to_guint(const char *text, gboolean *error) noexcept
{
    return low_32_bits<guint64, guint>(text, error, g_ascii_strtoull, unsigned_overflow);
}

} // extern "C"
