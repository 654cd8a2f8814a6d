/* SPDX-License-Identifier: MIT */
/* rix-demo: a small daemon that links librixutil as the rix daemon does and
 * shows it at work. tools/demo builds it and runs it on the simulated camera.
 * It is written in C, as a check that the public header is C-clean.
 *
 *   rix-demo [--version]
 *
 * It takes no other argument: anything else ends it with status 2. */
#include <gio/gio.h>
#include <glib.h>
#include <string.h>

#include "demo.h"
#include "rixutil.h"

static const char usage[] = "usage: rix-demo [--version]\n"
                            "Shows librixutil at work on the camera of DBUS_SYSTEM_BUS_ADDRESS "
                            "(tools/demo runs it on the simulated camera).\n";

int main(int argc, char **argv)
{
    if (argc == 2 && strcmp(argv[1], "--version") == 0) {
        printf("rix-demo %s\n", RIX_VERSION);
        return 0;
    }
    if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
        fputs(usage, stdout);
        return 0;
    }
    if (argc > 1) {
        fprintf(stderr, "rix-demo: unknown argument %s\n%s", argv[1], usage);
        return 2;
    }

    /* Like the daemon, hold the system bus for the whole run: GLib keeps its
     * shared connection only while somebody holds a reference to it. */
    GError *error = NULL;
    GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, NULL, &error);
    if (!bus) {
        fprintf(stderr, "rix-demo: no system bus: %s\n", error->message);
        g_error_free(error);
    }

    printf("librixutil demo\n");
    demo_values();
    demo_formats();
    demo_faults();
    demo_services();
    demo_params();
    demo_storage();
    demo_mainloop();
    demo_probes();
    demo_events();
    demo_security();
    demo_io();

    if (bus)
        g_object_unref(bus);
    return 0;
}
