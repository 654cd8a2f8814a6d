// SPDX-License-Identifier: MIT
#include "library_config.h"

#include "log.h"
#include "paths.h"
#include "regular_file.h"

namespace rix {

namespace {

constexpr const char *kLibraryConfig = "/etc/sysconfig/librixutil.conf";

} // namespace

KeyFilePtr load_library_config(const char *group, const char *key)
{
    std::string path = root_path(kLibraryConfig);
    gsize length = 0;
    ErrorPtr error;
    CharPtr contents = read_regular_file(path.c_str(), kConfigFileLimit, &length, out(error));
    /* A file that is there but is no regular file, or is far too large, is
     * named: the setting's name alone would not point at it. */
    if (!contents && (g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_INVAL) ||
                      g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_FAILED)))
        RIX_LOG_WARNING("%s%s", error->message);
    KeyFilePtr file(g_key_file_new());
    if (!contents || !g_key_file_load_from_data(file.get(), contents.get(), length, G_KEY_FILE_NONE, nullptr)) {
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
