/*
 * Checks, reads and writes port tokens; reading does no checking itself, so is_port_token must
 * have accepted the text first.
 */
#include "port_token.h"

#include <glib.h>

namespace rix {

bool is_port_token(const char *token)
{
    // Each port has one spelling: "0" passes, "07" does not.
    if (!token || !g_ascii_isdigit(token[0]) || (token[0] == '0' && token[1] != '\0'))
        return false;
    gint64 value = 0;
    for (const char *c = token; *c; c++) {
        if (!g_ascii_isdigit(*c))
            return false;
        value = value * 10 + (*c - '0');
        // Tested after each digit, so the 64-bit value cannot overflow however long the text is.
        if (value > G_MAXINT)
            return false;
    }
    return true;
}

int port_token_index(const char *token)
{
    int index = 0;
    for (const char *c = token; *c; c++)
        index = index * 10 + (*c - '0');
    return index;
}

void format_port_token(char (&token)[kPortTokenSize], int index)
{
    g_snprintf(token, sizeof token, "%d", index);
}

} // namespace rix
