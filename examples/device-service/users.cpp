/*
 * Loads user names and passwords from the users group of a GLib key file and looks them up by
 * name. Loading is all or nothing: entries gather in a local map that replaces the current one
 * only when every entry is good, so a failed load keeps the earlier users.
 */
#include "users.h"

namespace rixdevice {

namespace {
constexpr const char *kUsersGroup = "users";
} // namespace

bool Users::load(const char *path, GError **error)
{
    GKeyFile *file = g_key_file_new();
    bool ok = g_key_file_load_from_file(file, path, G_KEY_FILE_NONE, error);
    gchar **names = nullptr;
    if (ok) {
        gsize n_names = 0;
        names = g_key_file_get_keys(file, kUsersGroup, &n_names, error);
        ok = names != nullptr;
        // A group that exists but is empty yields a valid list with no names, so it needs its own
        // error.
        if (ok && n_names == 0) {
            g_set_error(error, G_KEY_FILE_ERROR, G_KEY_FILE_ERROR_GROUP_NOT_FOUND, "%s: no user in [%s]", path,
                        kUsersGroup);
            ok = false;
        }
    }
    std::map<std::string, std::string> passwords;
    // Testing ok first keeps a null list from being read and stops at the first bad entry, whose
    // error is already set.
    for (gchar **name = names; ok && *name; name++) {
        gchar *password = g_key_file_get_string(file, kUsersGroup, *name, error);
        ok = password != nullptr;
        if (ok && !*password) {
            g_set_error(error, G_KEY_FILE_ERROR, G_KEY_FILE_ERROR_INVALID_VALUE, "%s: user %s has no password",
                        path, *name);
            ok = false;
        }
        if (ok)
            passwords[*name] = password;
        g_free(password);
    }
    g_strfreev(names);
    g_key_file_free(file);
    if (ok)
        passwords_.swap(passwords);
    return ok;
}

std::optional<std::string> Users::password(const std::string &name) const
{
    auto found = passwords_.find(name);
    if (found == passwords_.end())
        return std::nullopt;
    return found->second;
}

} // namespace rixdevice
