/* SPDX-License-Identifier: MIT */
/* The capability probes on the simulated camera, and the media profiles of
 * the demo's media configuration (examples/demo/media.conf) read through the
 * configuration store, which the daemon opens and owns. */
#include "demo.h"
#include "rixutil.h"
#include "ws_conf.h"

/* Prints the answers of the library's capability probes, then the media profile names, then how
   those profiles use the camera's configurations. The first two parts need no handle, while the
   last works on a configuration store that demo_probes() opens, lends to show_store() and closes
   again. A store that does not open ends the demo with its error message. */
#define MEDIA_CONFIG "/etc/ws/onvif/media/media.conf"

static const char *yes_no(int value)
{
    return value ? "yes" : "no";
}

static void show_profiles(void)
{
    char *names = NULL;
    GError *error = NULL;
    if (!rix_util_get_onvif_media_profiles_names(&names, &error)) {
        printf("media profiles: %s\n", error->message);
        g_error_free(error);
        return;
    }
    printf("media profiles: %s\n", names);
    g_free(names);
}

static void show_store(WsConf *store)
{
    /* Each row is the kind of configuration and then its token; rix_util_get_usecount() takes them
       the other way round, token first. */
    static const char *const configurations[][2] = {
        {"VideoSourceConfigurationToken", "vsc_0"},
        {"VideoSourceConfigurationToken", "vsc_1"},
        {"VideoEncoderConfigurationToken", "h264_0"},
        {"PTZConfigurationToken", "ptz_0"},
        {"PTZConfigurationToken", "ptz_1"},
    };
    for (size_t i = 0; i < G_N_ELEMENTS(configurations); i++) {
        printf("profiles using %s %s: %d\n", configurations[i][0], configurations[i][1],
               rix_util_get_usecount(store, configurations[i][1], configurations[i][0]));
    }
    /* Each row is a video source and a PTZ token. The last two rows cross the numbers, so matching
       and differing pairs are both asked about. */
    static const char *const pairs[][2] = {{"0", "ptz_0"}, {"0", "ptz_1"}, {"1", "ptz_0"}};
    for (size_t i = 0; i < G_N_ELEMENTS(pairs); i++) {
        printf("PTZ configuration %s drives video source %s: %s\n", pairs[i][1], pairs[i][0],
               yes_no(rix_util_validate_source_and_ptz(store, pairs[i][0], pairs[i][1])));
    }
}

void demo_probes(void)
{
    DEMO_SECTION("capability probes");
    printf("audio service switched off: %s\n", yes_no(rix_util_audio_service_disabled()));
    int cameras = rix_util_ptz_nbr_of_cameras();
    printf("PTZ cameras: %d\n", cameras);
    /* Channels count from 0: two cameras give channels 0 and 1, and a count of 0 prints no channel
       line. */
    for (int channel = 0; channel < cameras; channel++)
        printf("PTZ switched off on channel %d: %s\n", channel, yes_no(rix_util_ptz_service_disabled_channel(channel)));
    printf("PTZ service switched off: %s\n", yes_no(rix_util_ptz_service_disabled()));
    printf("absolute pan/tilt moves: %s\n", yes_no(rix_util_ptz_absolutemove_pantilt_supported()));
    printf("absolute zoom moves: %s\n", yes_no(rix_util_ptz_absolutemove_zoom_supported()));
    printf("sensor rotation (starts the lens selection service): %s\n",
           yes_no(rix_util_sensor_rotation_supported()));

    DEMO_SECTION("media profiles");
    show_profiles();
    /* With RIXUTIL_ROOT at /tmp/cam the path becomes /tmp/cam/etc/ws/onvif/media/media.conf. An
       unset variable must turn into "", because g_strconcat() returns NULL when its first argument
       is NULL. */
    const char *root = g_getenv("RIXUTIL_ROOT");
    char *path = g_strconcat(root ? root : "", MEDIA_CONFIG, NULL);
    GError *error = NULL;
    WsConf *store = ws_conf_open(path, &error);
    /* Released before the result is tested, so the failure return below has only the error left to
       free. */
    g_free(path);
    if (!store) {
        printf("configuration store: %s\n", error->message);
        g_error_free(error);
        return;
    }
    show_store(store);
    ws_conf_close(store);
}
