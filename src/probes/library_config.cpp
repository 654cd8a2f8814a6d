/*
 * Answers boolean settings by parsing the whole key file per query; the caller owns the result.
 */
#include "library_config.h"

#include "log.h"
#include "paths.h"

namespace rix {

namespace {

constexpr const char *kLibraryConfig = "/etc/sysconfig/librixutil.conf";

} // namespace

KeyFilePtr load_library_config(const char *group, const char *key)
{
    KeyFilePtr file(g_key_file_new());
    if (!g_key_file_load_from_file(file.get(), root_path(kLibraryConfig).c_str(), G_KEY_FILE_NONE, nullptr)) {
        // The names only feed this warning; a loaded file may still lack them.
        RIX_LOG_WARNING("%sFailed to get %s %s", group, key);
        return nullptr;
    }
    return file;
}

bool config_get_boolean(const char *group, const char *key)
{
    KeyFilePtr file = load_library_config(group, key);
    // Without an error location, GLib's failure value FALSE becomes the answer.
    return file && g_key_file_get_boolean(file.get(), group, key, nullptr);
}

} // namespace rix
