// SPDX-License-Identifier: MIT
/* Integer texts: the low 32 bits of the number that g_ascii_strtoll /
 * g_ascii_strtoull read at the start of the text, and the error flag. */
#include <cerrno>

#include "fuzz_input.h"
#include "rixutil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text = rixfuzz::text_of(data, size);
    gboolean error = 7;
    gint value = string_to_gint(text.c_str(), &error);
    rixfuzz::require(error == TRUE || error == FALSE, "the flag is a boolean", text);
    rixfuzz::require(!error || value == 0, "a refused text gives 0", text);

    gboolean unsigned_error = 7;
    guint unsigned_value = string_to_guint(text.c_str(), &unsigned_error);
    rixfuzz::require(unsigned_error == TRUE || unsigned_error == FALSE, "the flag is a boolean", text);
    rixfuzz::require(!unsigned_error || unsigned_value == 0, "a refused text gives 0", text);

    // A number that fits in 32 bits reads as itself.
    char *end = nullptr;
    errno = 0;
    gint64 reference = g_ascii_strtoll(text.c_str(), &end, 10);
    if (errno == 0 && end != text.c_str() && reference >= G_MININT32 && reference <= G_MAXINT32)
        rixfuzz::require(!error && value == reference, "a 32-bit number reads as itself", text);
    return 0;
}
