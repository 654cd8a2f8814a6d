// SPDX-License-Identifier: MIT
/* The media profiles of the media configuration file: every group named
 * "WS.ONVIF.Media.Profile." and anything is one, and its key "Token" is the
 * profile's token. Read through the parameter-file reader, whose errors go
 * to the caller unchanged. */
#include "rixutil.h"

#include <memory>
#include <string>

#include "glib_holders.h"
#include "param_file.h"
#include "paths.h"
#include "precondition.h"

namespace {

constexpr const char *kMediaConfig = "/etc/ws/onvif/media/media.conf";
constexpr const char *kProfilePrefix = "WS.ONVIF.Media.Profile.";

struct PtrArrayUnref {
    void operator()(GPtrArray *array) const { g_ptr_array_unref(array); }
};

// The profile tokens in file order (transfer full), or NULL with @error set.
char **profile_tokens(GError **error)
{
    std::string path = rix::root_path(kMediaConfig);
    rix::StrvPtr groups;
    gsize n_groups = 0;
    if (!param_file_get_all_groups(path.c_str(), rix::out(groups), &n_groups, error))
        return nullptr;
    std::unique_ptr<GPtrArray, PtrArrayUnref> tokens(g_ptr_array_new_null_terminated(10, g_free, TRUE));
    for (gsize i = 0; groups && i < n_groups && groups.get()[i]; i++) {
        const char *group = groups.get()[i];
        if (!g_str_has_prefix(group, kProfilePrefix))
            continue;
        char *token = nullptr;
        bool read = param_file_get_key_value_pairs_from_group(error, path.c_str(), group, "Token", G_TYPE_STRING,
                                                              &token, nullptr);
        // Owned whatever the result: a reader may store and then fail.
        rix::CharPtr owned(token);
        if (!read)
            return nullptr;
        if (owned)
            g_ptr_array_add(tokens.get(), owned.release());
    }
    auto *vector = reinterpret_cast<char **>(g_ptr_array_free(tokens.release(), FALSE));
    return vector ? vector : g_new0(char *, 1);
}

} // namespace

extern "C" {

gboolean rix_util_get_onvif_media_profiles_names_strv(char ***names, GError **error) noexcept
{
    RIX_RETURN_VAL_IF_FAIL(names != NULL, FALSE);
    char **tokens = profile_tokens(error);
    if (!tokens)
        return FALSE;
    *names = tokens;
    return TRUE;
}

gboolean rix_util_get_onvif_media_profiles_names(char **names, GError **error) noexcept
{
    RIX_RETURN_VAL_IF_FAIL(names != NULL, FALSE);
    rix::StrvPtr tokens(profile_tokens(error));
    if (!tokens)
        return FALSE;
    *names = g_strjoinv(" ", tokens.get());
    return TRUE;
}

} // extern "C"
