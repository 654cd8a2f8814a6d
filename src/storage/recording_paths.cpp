// SPDX-License-Identifier: MIT
/* The cached paths of the recording configuration files on the default
 * storage, and the five locks that guard the cache.
 *
 * Lock order: g__default_storage_id_lock first; a path entry's lock before
 * g__main_dir_path_lock. The cached storage identifier is replaced only while
 * both g__default_storage_id_lock and g__main_dir_path_lock are held, so the
 * mount-directory look-up, which runs with g__main_dir_path_lock held, may
 * read it while a concurrent refresh waits; and the main directory it caches
 * always belongs to the cached identifier. */
#include "rixutil.h"

#include <cstring>

#include "glib_holders.h"
#include "gmutex.h"
#include "precondition.h"
#include "storage_lookup.h"

extern "C" {

G_LOCK_DEFINE(default_storage_id);
G_LOCK_DEFINE(main_dir_path);
G_LOCK_DEFINE(recordings_config_path);
G_LOCK_DEFINE(recording_jobs_config_path);
G_LOCK_DEFINE(tracks_config_path);

} // extern "C"

namespace {

constexpr const char *kRecordingDir = "ws/onvif/recording";

char *cached_storage_id; // see the lock rules above
char *cached_main_dir;   // g__main_dir_path_lock

struct PathEntry {
    GMutex *lock;
    const char *file_name;
    char *path; // guarded by *lock
};

PathEntry recordings = {&G_LOCK_NAME(recordings_config_path), "recordings.conf", nullptr};
PathEntry recording_jobs = {&G_LOCK_NAME(recording_jobs_config_path), "recording_jobs.conf", nullptr};
PathEntry tracks = {&G_LOCK_NAME(tracks_config_path), "tracks.conf", nullptr};
PathEntry *const entries[] = {&recordings, &recording_jobs, &tracks};

// Reads the default storage identifier; when it differs from the cached one,
// caches it and drops the main directory and every path.
bool refresh_storage_id(GError **error)
{
    rix::CharPtr id;
    if (!rix::read_default_storage_id(rix::out(id), error))
        return false;
    rix::MutexLock id_lock(&G_LOCK_NAME(default_storage_id));
    if (cached_storage_id && strcmp(id.get(), cached_storage_id) == 0)
        return true;
    {
        rix::MutexLock dir_lock(&G_LOCK_NAME(main_dir_path));
        g_free(cached_storage_id);
        cached_storage_id = id.release();
        g_clear_pointer(&cached_main_dir, g_free);
    }
    for (PathEntry *entry : entries) {
        rix::MutexLock entry_lock(entry->lock);
        g_clear_pointer(&entry->path, g_free);
    }
    return true;
}

gboolean config_file_path(PathEntry &entry, char **path, GError **error)
{
    if (!refresh_storage_id(error))
        return FALSE;
    rix::MutexLock entry_lock(entry.lock);
    if (!entry.path) {
        rix::MutexLock dir_lock(&G_LOCK_NAME(main_dir_path));
        if (!cached_main_dir && !rix::look_up_mount_dir(cached_storage_id, &cached_main_dir, error))
            return FALSE;
        entry.path = g_strdup_printf("%s/%s/%s", cached_main_dir, kRecordingDir, entry.file_name);
    }
    *path = g_strdup(entry.path);
    return TRUE;
}

} // namespace

extern "C" {

gboolean rix_util_get_onvif_recordings_config_file_path(char **path, GError **error) noexcept
{
    RIX_RETURN_VAL_IF_FAIL(path != NULL, FALSE);
    return config_file_path(recordings, path, error);
}

gboolean rix_util_get_onvif_recording_jobs_config_file_path(char **path, GError **error) noexcept
{
    RIX_RETURN_VAL_IF_FAIL(path != NULL, FALSE);
    return config_file_path(recording_jobs, path, error);
}

gboolean rix_util_get_onvif_recording_tracks_config_file_path(char **path, GError **error) noexcept
{
    RIX_RETURN_VAL_IF_FAIL(path != NULL, FALSE);
    return config_file_path(tracks, path, error);
}

} // extern "C"
