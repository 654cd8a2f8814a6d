// SPDX-License-Identifier: MIT
/* A port's direction, from its direction parameter. */
#include "ports.h"

#include <cstring>

#include "glib_holders.h"
#include "rixutil.h"

namespace rix {

namespace {

// Tells a port's direction by reading its parameter afresh and comparing the end of the text.
// Without a parameter both tests are false, so a port can be neither input nor output.
bool direction_ends_with(const Port &port, const char *suffix)
{
    char name[100];
    g_snprintf(name, sizeof name, "root.IOPort.I%s.Direction", port.token());
    CharPtr direction(rix_util_get_parameter(name));
    return direction && g_str_has_suffix(direction.get(), suffix);
}

} // namespace

bool ioport_is_input(const Port &port)
{
    // Leaving out the first letter accepts "input" and "Input" alike.
    return direction_ends_with(port, "nput");
}

bool ioport_is_output(const Port &port)
{
    return direction_ends_with(port, "utput");
}

} // namespace rix
