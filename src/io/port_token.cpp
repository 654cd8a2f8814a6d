// SPDX-License-Identifier: MIT
#include "port_token.h"

#include <glib.h>

namespace rix {

// Checks port tokens and converts them to and from indexes. The check runs before the conversion,
// whose loop therefore needs no digit or overflow test.
bool is_port_token(const char *token)
{
    if (!token || !g_ascii_isdigit(token[0]) || (token[0] == '0' && token[1] != '\0'))
        return false;
    gint64 value = 0;
    for (const char *c = token; *c; c++) {
        if (!g_ascii_isdigit(*c))
            return false;
        value = value * 10 + (*c - '0');
        // Testing after every digit keeps the 64-bit value from overflowing on long text;
        // 2147483648 is refused at its last digit.
        if (value > G_MAXINT)
            return false;
    }
    return true;
}

Port::Port(int index) : index_(index)
{
    g_snprintf(token_, sizeof token_, "%d", index);
}

std::optional<Port> Port::from_token(const char *token)
{
    if (!is_port_token(token))
        return std::nullopt;
    int index = 0;
    for (const char *c = token; *c; c++)
        index = index * 10 + (*c - '0');
    return Port(index);
}

} // namespace rix
