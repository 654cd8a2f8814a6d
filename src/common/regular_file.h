/* SPDX-License-Identifier: MIT */
/* Reads one of the small files that the library takes its configuration and
 * registry from. Only a regular file is read: a FIFO, a device or a symlink
 * to one is refused without blocking, and so is a file larger than @limit
 * bytes. Every refusal is a GError of G_FILE_ERROR whose message names the
 * file. */
#pragma once

#include <fcntl.h>

#include <glib.h>

#include "glib_holders.h"

namespace rix {

// Large enough for any registry entry or configuration file of the daemon.
constexpr gsize kConfigFileLimit = 1024 * 1024;

/* The contents of @name, opened relative to the directory @dir_fd (AT_FDCWD
 * for a plain path), NUL-terminated, with their length in @length; or NULL
 * with @error set. @shown is the name that messages give the file. */
CharPtr read_regular_file_at(int dir_fd, const char *name, const char *shown, gsize limit, gsize *length,
                             GError **error);

inline CharPtr read_regular_file(const char *path, gsize limit, gsize *length, GError **error)
{
    return read_regular_file_at(AT_FDCWD, path, path, limit, length, error);
}

} // namespace rix
