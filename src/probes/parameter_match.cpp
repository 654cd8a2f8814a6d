// SPDX-License-Identifier: MIT
#include "parameter_match.h"

#include "glib_holders.h"
#include "rixutil.h"

namespace rix {

bool parameter_is(const char *name, const char *expected)
{
    CharPtr value(rix_util_get_parameter(name));
    // An unreadable parameter is null, which g_ascii_strcasecmp must not receive.
    return value && g_ascii_strcasecmp(value.get(), expected) == 0;
}

} // namespace rix
