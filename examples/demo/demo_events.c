/* SPDX-License-Identifier: MIT */
/* Media change events: the producer and declarations that loading the
 * library made, two events sent after a profile change, and the events as
 * the simulated camera's event service received them. */
#include "demo.h"
#include "rixutil.h"

/* demo_events sends two events through the library, then show_received asks the simulated camera's
   event sink over the system bus for the texts it holds and prints them. Sending comes first, or
   the listing could not contain the two events. The producer and the declaration ids are not made
   here: demo_events reads them from the library's shared events record. */
static void show_received(void)
{
    GError *error = NULL;
    GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, NULL, &error);
    /* The call is made only with a connection, so error is set at most once, by the failed
       connection or by the failed call. Either way a NULL reply comes with a message to print. */
    GVariant *reply = bus ? g_dbus_connection_call_sync(bus, "com.zorv.Sim.EventSink", "/com/zorv/Sim/EventSink",
                                                        "com.zorv.Sim.EventSink", "SimEvents", NULL,
                                                        G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, -1,
                                                        NULL, &error)
                          : NULL;
    if (!reply) {
        printf("the camera's events cannot be read: %s\n", error->message);
        g_error_free(error);
    } else {
        GVariantIter *texts;
        const char *text;
        g_variant_get(reply, "(as)", &texts);
        printf("the camera received:\n");
        /* "&s" lends a pointer into the reply's data instead of copying, so the texts are not
           freed here. */
        while (g_variant_iter_next(texts, "&s", &text))
            printf("  %s\n", text);
        g_variant_iter_free(texts);
        g_variant_unref(reply);
    }
    if (bus)
        g_object_unref(bus);
}

void demo_events(void)
{
    DEMO_SECTION("media events");
    printf("declared at load: producer %s, the event producer's declaration ids: ProfileChanged %u, "
           "ConfigurationChanged %u\n",
           g_atomic_pointer_get(&events.producer) ? "made" : "missing",
           (guint)g_atomic_int_get(&events.profile_changed_id),
           (guint)g_atomic_int_get(&events.configuration_changed_id));
    printf("profile Profile_1 changed its video encoder configuration VideoEncoder_1:\n");
    gboolean sent = rix_send_configuration_changed_event("VideoEncoder_1", "VideoEncoder");
    printf("  configuration changed event: %s\n", sent ? "sent" : "not sent");
    sent = rix_send_profile_changed_event("Profile_1");
    printf("  profile changed event: %s\n", sent ? "sent" : "not sent");
    show_received();
}
