/* SPDX-License-Identifier: MIT */
/* The users of the device service, read from the daemon's users file: a key
 * file with one group per ONVIF user level, each mapping user names to
 * passwords:
 *
 *   [Administrator]
 *   admin=secret
 *   [Operator]
 *   ...
 *   [User]
 *   ...
 *
 * Blanks around names and values are not part of them; a value's own blanks
 * and specials are written with the key file escapes \s \t \n \r \\.
 * WS-Security password digests are formed from the password itself, so the
 * daemon must know it: the file must be readable by its owner alone, and is
 * refused otherwise. Every fault of the file is reported with its name and
 * line. */
#pragma once

#include <map>
#include <optional>
#include <string>

#include <glib.h>

namespace rixdevice {

// Ordered: each level may do what the ones below it may.
enum class UserLevel { User, Operator, Administrator };

struct UserEntry {
    std::string password;
    UserLevel level;
};

class Users {
public:
    // Reads @path. FALSE with @error set when the file cannot be read, can
    // be read or written by others than its owner, has a line that is not a
    // group, a comment or name=value, an unknown group, a user twice, a user
    // without a password, or no user at all.
    bool load(const char *path, GError **error);
    // The entry of @name, if there is such a user.
    const UserEntry *find(const std::string &name) const;
    size_t size() const { return users_.size(); }

private:
    std::map<std::string, UserEntry> users_;
};

} // namespace rixdevice
