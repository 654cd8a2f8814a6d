/* SPDX-License-Identifier: MIT */
/* The default recording storage of the simulated camera and the paths of the
 * recording configuration files on it. */
#include "demo.h"
#include "rixutil.h"

static void show_path(const char *what, gboolean (*get)(char **, GError **))
{
    char *path = NULL;
    GError *error = NULL;
    if (get(&path, &error))
        printf("%s: %s\n", what, path);
    else
        printf("%s: %s\n", what, error->message);
    g_clear_error(&error);
    g_free(path);
}

void demo_storage(void)
{
    DEMO_SECTION("recording storage");
    char *storage_id = NULL;
    GError *error = NULL;
    if (!rix_util_get_default_storage_id(&storage_id, &error)) {
        printf("default storage: %s\n", error->message);
        g_error_free(error);
        return;
    }
    char *mount_dir = NULL;
    if (rix_util_get_storage_mount_dir(storage_id, &mount_dir, &error)) {
        printf("default storage %s is mounted at %s\n", storage_id, mount_dir);
    } else {
        printf("default storage %s: %s\n", storage_id, error->message);
        g_clear_error(&error);
    }
    g_free(mount_dir);
    g_free(storage_id);

    /* The first request looks the mount directory up; the others find it
     * cached and read only the default storage parameter. */
    show_path("recordings", rix_util_get_onvif_recordings_config_file_path);
    show_path("recording jobs", rix_util_get_onvif_recording_jobs_config_file_path);
    show_path("tracks", rix_util_get_onvif_recording_tracks_config_file_path);
}
