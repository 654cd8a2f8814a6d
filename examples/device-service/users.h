/* The users of the device service, read from the daemon's configuration
 * file: a key file whose group [users] maps each user name to its password.
 * WS-Security password digests are formed from the password itself, so the
 * daemon must know it: keep the file readable by the daemon alone. */
#pragma once

#include <map>
#include <optional>
#include <string>

#include <glib.h>

namespace rixdevice {

class Users {
public:
    // Reads @path. FALSE with @error set when the file cannot be read, has
    // no [users] group or no user in it, or a user has an empty password.
    bool load(const char *path, GError **error);
    // The password of @name, if there is such a user.
    std::optional<std::string> password(const std::string &name) const;
    size_t size() const { return passwords_.size(); }

private:
    std::map<std::string, std::string> passwords_;
};

} // namespace rixdevice
