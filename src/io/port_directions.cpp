/* A port's direction, from its direction parameter. */
#include "ports.h"

#include <cstring>

#include "glib_holders.h"
#include "port_token.h"
#include "rixutil.h"

namespace rix {

namespace {

bool direction_ends_with(const char *token, const char *suffix)
{
    // Checked before the name is built, so only digits reach the parameter name; NULL ends here
    // too.
    if (!is_port_token(token))
        return false;
    char name[100];
    g_snprintf(name, sizeof name, "root.IOPort.I%s.Direction", token);
    CharPtr direction(rix_util_get_parameter(name));
    // A parameter that cannot be read matches neither direction.
    return direction && g_str_has_suffix(direction.get(), suffix);
}

} // namespace

bool ioport_is_input(const char *token)
{
    // Without its first letter the suffix matches both "Input" and "input".
    return direction_ends_with(token, "nput");
}

bool ioport_is_output(const char *token)
{
    return direction_ends_with(token, "utput");
}

} // namespace rix
