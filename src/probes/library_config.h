/* SPDX-License-Identifier: MIT */
/* The library's own configuration file, "/etc/sysconfig/librixutil.conf"
 * (below RIXUTIL_ROOT), a key file read afresh at every query: nothing is
 * cached, so a changed file counts from the next call on. */
#pragma once

#include "glib_holders.h"

namespace rix {

// The file loaded, or NULL after the warning "Failed to get <group> <key>"
// naming the setting that was being looked for.
KeyFilePtr load_library_config(const char *group, const char *key);

// The boolean @key of @group; FALSE when the file cannot be loaded (logged as
// above) or the key is missing or not a boolean (not logged).
bool config_get_boolean(const char *group, const char *key);

} // namespace rix
