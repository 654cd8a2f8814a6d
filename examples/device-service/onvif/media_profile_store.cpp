// SPDX-License-Identifier: MIT
#include "onvif/media_profile_store.h"

#include <mutex>

#include "onvif/media_configuration.h"
#include "rixutil.h"

namespace rixdevice {

namespace {

constexpr const char *kProfileGroup = "WS.ONVIF.Media.Profile.";

std::mutex g_lock;

// The group of the profile with @token; empty when there is none.
std::string profile_group(GKeyFile *file, const std::string &token)
{
    std::string found;
    gchar **groups = g_key_file_get_groups(file, nullptr);
    for (gchar **group = groups; *group && found.empty(); group++) {
        if (!g_str_has_prefix(*group, kProfileGroup))
            continue;
        gchar *value = g_key_file_get_string(file, *group, "Token", nullptr);
        if (value && token == value)
            found = *group;
        g_free(value);
    }
    g_strfreev(groups);
    return found;
}

// Runs @change on the file under the lock and writes the file back when it
// says Done.
template <typename Change> ProfileChange change_file(Change change, GError **error)
{
    std::lock_guard<std::mutex> lock(g_lock);
    std::string path = media_configuration_path();
    GKeyFile *file = g_key_file_new();
    ProfileChange result = ProfileChange::Failed;
    if (g_key_file_load_from_file(file, path.c_str(), G_KEY_FILE_KEEP_COMMENTS, error)) {
        result = change(file);
        if (result == ProfileChange::Done) {
            gsize length = 0;
            gchar *data = g_key_file_to_data(file, &length, nullptr);
            if (!g_file_set_contents_full(path.c_str(), data, static_cast<gssize>(length),
                                          G_FILE_SET_CONTENTS_CONSISTENT, 0644, error))
                result = ProfileChange::Failed;
            g_free(data);
        }
    }
    g_key_file_unref(file);
    return result;
}

} // namespace

ProfileChange create_media_profile(std::string &token, const std::string &name, GError **error)
{
    return change_file(
        [&](GKeyFile *file) {
            // The tokens as the library lists them, the ones every other
            // operation goes by.
            char **names = nullptr;
            if (!rix_util_get_onvif_media_profiles_names_strv(&names, error))
                return ProfileChange::Failed;
            guint count = g_strv_length(names);
            bool taken = !token.empty() && g_strv_contains(names, token.c_str());
            for (guint n = 1; token.empty(); n++) {
                std::string candidate = "profile_" + std::to_string(n);
                if (!g_strv_contains(names, candidate.c_str()) && profile_group(file, candidate).empty())
                    token = candidate;
            }
            g_strfreev(names);
            if (taken || !profile_group(file, token).empty())
                return ProfileChange::Exists;
            if (count >= static_cast<guint>(kMaxMediaProfiles))
                return ProfileChange::Full;
            std::string group = kProfileGroup + token;
            g_key_file_set_string(file, group.c_str(), "Token", token.c_str());
            g_key_file_set_string(file, group.c_str(), "Name", name.c_str());
            g_key_file_set_string(file, group.c_str(), "Fixed", "false");
            return ProfileChange::Done;
        },
        error);
}

ProfileChange delete_media_profile(const std::string &token, GError **error)
{
    return change_file(
        [&](GKeyFile *file) {
            std::string group = profile_group(file, token);
            if (group.empty())
                return ProfileChange::Missing;
            gchar *fixed = g_key_file_get_string(file, group.c_str(), "Fixed", nullptr);
            bool removable = g_strcmp0(fixed, "false") == 0;
            g_free(fixed);
            if (!removable)
                return ProfileChange::Fixed;
            g_key_file_remove_group(file, group.c_str(), nullptr);
            return ProfileChange::Done;
        },
        error);
}

} // namespace rixdevice
