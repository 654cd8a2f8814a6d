/* SPDX-License-Identifier: MIT */
/* The main-loop bridge: the daemon's main loop runs on a thread of its own
 * here, and a privileged parameter write and a delayed reboot reach the
 * simulated camera through it. */
#include <string.h>

#include <gio/gio.h>

#include "demo.h"
#include "rixutil.h"

/* Runs a main loop on a second thread while the calling thread makes blocking library calls and
   checks their effect. demo_mainloop hands the loop to the library before the first privileged
   operation and takes it back before the loop stops. The parameter is checked by reading it before
   and after the write, the reboot by counting the requests that the simulated camera has logged. */
static gpointer run_main_loop(gpointer loop)
{
    g_main_loop_run(loop);
    return NULL;
}

/* The reboot requests that the simulated camera has received so far. */
static guint camera_reboots(GDBusConnection *bus)
{
    /* Errors are ignored, so a failed query counts as no reboots. */
    GVariant *reply = g_dbus_connection_call_sync(bus, "com.zorv.Sim.SystemOperations",
                                                  "/com/zorv/Sim/SystemOperations",
                                                  "com.zorv.Sim.SystemOperations", "SimRequests", NULL,
                                                  G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, -1, NULL,
                                                  NULL);
    guint reboots = 0;
    if (reply) {
        GVariantIter *requests;
        const char *request;
        g_variant_get(reply, "(as)", &requests);
        /* The comparison gives 1 for a match and 0 otherwise, so the sum is the number of "Reboot"
           entries. The borrowed texts are not freed. */
        while (g_variant_iter_next(requests, "&s", &request))
            reboots += strcmp(request, "Reboot") == 0;
        g_variant_iter_free(requests);
        g_variant_unref(reply);
    }
    return reboots;
}

void demo_mainloop(void)
{
    const char *name = "root.ImageSource.I0.Rotation";
    GError *error = NULL;
    GDBusConnection *bus;
    GMainLoop *loop;
    GThread *thread;
    gchar *before;
    gchar *after;
    guint reboots;
    gint64 start;
    int result;

    DEMO_SECTION("main-loop bridge and privileged operations");
    bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, NULL, &error);
    if (bus == NULL) {
        printf("no system bus: %s\n", error->message);
        g_error_free(error);
        return;
    }

    /* The daemon's main loop; the privileged operations run on its thread. */
    loop = g_main_loop_new(NULL, FALSE);
    thread = g_thread_new("main-loop", run_main_loop, loop);
    rix_util_set_rix_main_loop(loop);

    before = rix_util_get_parameter(name);
    result = rix_util_set_parameter(name, "180");
    after = rix_util_get_parameter(name);
    printf("rix_util_set_parameter(\"%s\", \"180\") = %d (%s, on the main-loop thread)\n", name, result,
           result == 0 ? "written" : "the parameter client's failure");
    /* Either read may give NULL, which must not reach "%s". */
    printf("rix_util_get_parameter(\"%s\"): \"%s\" before, \"%s\" after\n", name, before ? before : "(NULL)",
           after ? after : "(NULL)");
    g_free(before);
    g_free(after);

    /* The baseline keeps requests logged earlier from being taken for this one. */
    reboots = camera_reboots(bus);
    start = g_get_monotonic_time();
    result = rix_util_delay_reboot(500000);
    printf("rix_util_delay_reboot(500000 us) = %d (%s), returned after %" G_GINT64_FORMAT " us\n", result,
           result == 0 ? "the reboot thread is waiting" : "no reboot thread", g_get_monotonic_time() - start);
    /* Polls every 10 ms until the count moves or five seconds have passed since the call. With no
       reboot thread there is nothing to wait for and the loop is skipped. */
    while (result == 0 && camera_reboots(bus) == reboots && g_get_monotonic_time() - start < 5 * G_USEC_PER_SEC)
        g_usleep(10000);
    /* Asks once more, because the loop also ends on the timeout. The time printed runs from before
       the call, so it includes the requested delay of 0.5 s. */
    if (camera_reboots(bus) > reboots)
        printf("the camera received the reboot request %.1f s later\n",
               (double)(g_get_monotonic_time() - start) / G_USEC_PER_SEC);
    else
        printf("the camera received no reboot request\n");

    /* Withdrawn first, so that the library is not left pointing at a loop that has stopped. Then
       the loop is told to quit, and the join makes sure that its thread is done with it before the
       reference is dropped. */
    rix_util_set_rix_main_loop(NULL);
    g_main_loop_quit(loop);
    g_thread_join(thread);
    g_main_loop_unref(loop);
    g_object_unref(bus);
}
