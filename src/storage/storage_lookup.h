/* SPDX-License-Identifier: MIT */
/* The two look-ups behind the recording paths: the default storage's
 * identifier (a device parameter) and a storage's mount directory (the
 * storage service). Errors are in the domain "RIX_utils_storage", the bus's
 * and the service's own, or those of the checks in dbus_call.h. */
#pragma once

#include <glib.h>

namespace rix {

GQuark storage_error_quark();

// Stores the default storage identifier (transfer full) through @storage_id;
// FALSE with @error set (storage domain, code 0) when it cannot be read.
bool read_default_storage_id(char **storage_id, GError **error);

// Stores the mount directory of @storage_id (transfer full) through
// @mount_dir; FALSE with @error set to the failed step's own error.
bool look_up_mount_dir(const char *storage_id, char **mount_dir, GError **error);

} // namespace rix
