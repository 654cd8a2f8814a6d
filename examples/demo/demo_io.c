/* SPDX-License-Identifier: MIT */
/* The I/O ports of the simulated camera: the inputs with their idle states,
 * the relays and their options, and the road of a typical request, in which
 * a client gives relay 1 new settings: they are written on the main-loop
 * thread, read back, and the relay is driven again, the simulated camera's
 * state log showing it go inactive after its new delay. */
/* gSOAP keeps a locale_t in its context. */
#define _POSIX_C_SOURCE 200809L

#include <stdsoap2.h>

#include "demo.h"
#include "demo_io_records.h"
#include "demo_soap.h"
#include "rixutil.h"

/* Reads and changes the I/O ports through the library and checks the effect in the simulated
   camera's own log of relay changes. demo_io owns the gSOAP context and the bus connection and
   passes them down; the context carries the library's records and faults, the connection serves
   the log queries. The library's records are read through casts to the Demo records, which rely on
   equal layouts. The log is polled by its length: a count taken before a request marks where that
   request's changes begin. */
static const char *idle_state_name(int idle_state)
{
    return idle_state == 1 ? "open" : idle_state == 0 ? "closed" : "unreadable";
}

/* The inputs come back as one array of count records, and the options are asked for by each
   input's token. A NULL array prints nothing; NULL options leave the "may be" list empty. */
static void show_inputs(struct soap *soap)
{
    int count = 0;
    DemoDigitalInput *inputs = (DemoDigitalInput *)rix_get_digital_inputs(soap, &count);
    for (int i = 0; inputs && i < count; i++) {
        DemoInputOptions *options =
            (DemoInputOptions *)rix_get_digital_input_options(soap, inputs[i].token);
        printf("input %s: idle state %s; may be", inputs[i].token, idle_state_name(*inputs[i].idle_state));
        /* The separator goes before each state but the first, giving "may be closed or open" for
           the states 0 and 1. */
        for (int j = 0; options && j < options->n_idle_states; j++)
            printf("%s %s", j ? " or" : "", idle_state_name(options->idle_states[j]));
        printf("\n");
    }
}

static void show_relay(struct soap *soap, const char *token)
{
    /* The record lives on this stack and the library fills it in place, so its size must match the
       binding's record. */
    DemoRelaySettings settings = {0, NULL, 0};
    if (rix_get_relay_output(soap, token, (struct tt__RelayOutputSettings *)&settings))
        printf("relay %s: %s, delay time %s, idle state %s\n", token, settings.mode ? "bistable" : "monostable",
               settings.delay_time, idle_state_name(settings.idle_state));
    else
        printf("relay %s: settings cannot be read\n", token);
}

static void show_relays(struct soap *soap)
{
    int count = 0;
    DemoRelayOptions *options = (DemoRelayOptions *)rix_get_relay_output_options(soap, NULL, &count);
    for (int i = 0; options && i < count; i++) {
        printf("relay %s accepts %d modes (monostable, bistable) and delay times of \"%s\" seconds\n", options[i].token,
               options[i].n_modes, options[i].delay_times);
        show_relay(soap, options[i].token);
    }
}

static gboolean change_settings(struct soap *soap, const char *token, int mode, const char *delay_time,
                                int idle_state)
{
    /* The cast drops const because the record's member is a plain char pointer; the record itself
       is handed on as const. */
    DemoRelaySettings settings = {mode, (char *)delay_time, idle_state};
    gboolean changed =
        rix_set_relay_output_settings(soap, token, (const struct tt__RelayOutputSettings *)&settings);
    printf("rix_set_relay_output_settings(relay %s: %s, %s, idle %s) = %s", token,
           mode ? "bistable" : "monostable", delay_time, idle_state_name(idle_state), changed ? "TRUE" : "FALSE");
    if (!changed) {
        char *code = NULL, *subcode = NULL, *sub_subcode = NULL, *reason = NULL;
        /* A refusal leaves its fault in the context, from which the texts are taken. Parts that
           the fault lacks stay NULL and print as "-"; g_free accepts them. */
        xsoap_get_soap_fault_message(soap, &code, &subcode, &sub_subcode, &reason);
        printf(", fault %s / %s: \"%s\"", subcode ? subcode : "-", sub_subcode ? sub_subcode : "-",
               reason ? reason : "-");
        g_free(code);
        g_free(subcode);
        g_free(sub_subcode);
        g_free(reason);
    }
    printf("\n");
    return changed;
}

/* The relay changes that the simulated camera has logged (a(ubx)), or NULL. */
static GVariant *relay_changes(GDBusConnection *bus)
{
    /* No GError is asked for: a failed call gives NULL, which count_changes turns into 0 and
       show_changes into no output. */
    GVariant *reply = g_dbus_connection_call_sync(bus, "com.zorv.IOControl.State", "/com/zorv/IOControl/State",
                                                  "com.zorv.IOControl.State", "SimRelayChanges", NULL,
                                                  G_VARIANT_TYPE("(a(ubx))"), G_DBUS_CALL_FLAGS_NONE, -1, NULL,
                                                  NULL);
    /* The child holds its own reference, so the reply can be released before the caller has read
       the changes. */
    GVariant *changes = reply ? g_variant_get_child_value(reply, 0) : NULL;
    if (reply)
        g_variant_unref(reply);
    return changes;
}

static gsize count_changes(GDBusConnection *bus)
{
    GVariant *changes = relay_changes(bus);
    gsize count = changes ? g_variant_n_children(changes) : 0;
    if (changes)
        g_variant_unref(changes);
    return count;
}

static void wait_for_changes(GDBusConnection *bus, gsize count, gint64 timeout_us)
{
    /* Gives up silently at the deadline, so callers print whatever has been logged by then. The
       clock is checked between queries, and a slow D-Bus call can therefore overrun it. */
    gint64 end = g_get_monotonic_time() + timeout_us;
    while (count_changes(bus) < count && g_get_monotonic_time() < end)
        g_usleep(20000);
}

/* Prints the relay changes from number @first on, their times from @since. */
static void show_changes(GDBusConnection *bus, gsize first, gint64 since)
{
    GVariant *changes = relay_changes(bus);
    for (gsize i = first; changes && i < g_variant_n_children(changes); i++) {
        /* The types must match "(ubx)" exactly, since g_variant_get_child writes through these
           pointers unchecked: 32 bits, a gboolean, 64 bits. */
        guint32 port;
        gboolean active;
        gint64 time;
        g_variant_get_child(changes, i, "(ubx)", &port, &active, &time);
        /* Microseconds become seconds, so a difference of 1020000 prints as +1.020 s. A change
           logged before since gets a minus sign. */
        printf("  %+.3f s  relay %u %s\n", (double)(time - since) / G_USEC_PER_SEC, port,
               active ? "active" : "inactive");
    }
    if (changes)
        g_variant_unref(changes);
}

static gpointer run_main_loop(gpointer loop)
{
    g_main_loop_run(loop);
    return NULL;
}

static void demo_typical_request(struct soap *soap, GDBusConnection *bus)
{
    DEMO_SECTION("the road of a typical request: new settings for relay 1");
    GMainLoop *loop = g_main_loop_new(NULL, FALSE);
    GThread *thread = g_thread_new("main-loop", run_main_loop, loop);

    /* Counted before the relay is first driven, so that change is listed too, with a negative
       time, as asked is taken later. */
    gsize first = count_changes(bus);
    printf("rix_set_relay_output(\"1\", 1) = %s\n", rix_set_relay_output("1", 1) ? "TRUE" : "FALSE");
    show_relay(soap, "1");
    /* The result is printed but not tested; the request with PT1S below decides whether the demo
       goes on. */
    change_settings(soap, "1", 0, "PT0S", 1);
    gint64 asked = g_get_monotonic_time();
    if (change_settings(soap, "1", 0, "PT1S", 1)) {
        show_relay(soap, "1");
        printf("relay 1 in the simulated camera, from the settings request:\n");
        /* Waits until the log has grown by two entries since first was counted, or for five
           seconds. */
        wait_for_changes(bus, first + 2, 5 * G_USEC_PER_SEC);
        show_changes(bus, first, asked);
        /* A new starting index keeps the changes listed above out of the second list. Both it and
           the time are taken before the relay is driven again. */
        gsize next = count_changes(bus);
        gint64 again = g_get_monotonic_time();
        printf("rix_set_relay_output(\"1\", 1) = %s; the relay, from then:\n",
               rix_set_relay_output("1", 1) ? "TRUE" : "FALSE");
        wait_for_changes(bus, next + 2, 5 * G_USEC_PER_SEC);
        show_changes(bus, next, again);
    }

    /* The thread must have left the loop before the last reference here is dropped, hence quit,
       join, unref. */
    g_main_loop_quit(loop);
    g_thread_join(thread);
    g_main_loop_unref(loop);
}

void demo_io(void)
{
    DEMO_SECTION("I/O ports");
    printf("%d ports: %d inputs, %d relays\n", rix_get_number_of_ioports(), rix_get_number_of_digital_inputs(),
           rix_get_number_of_relay_outputs());
    struct soap *soap = xsoap_new();
    GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, NULL, NULL);
    if (!soap || !bus) {
        printf("no gSOAP context or system bus\n");
        if (soap)
            demo_soap_free(soap);
        /* Does nothing when the bus is what is missing, so one exit serves both failures. */
        g_clear_object(&bus);
        return;
    }
    soap->version = 2;
    show_inputs(soap);
    int open = 1;
    /* The record borrows the address of open, which has to stay in scope during the call. The
       inputs are listed again afterwards to show the new idle state. */
    DemoDigitalInput input0 = {(char *)"0", 0, NULL, &open, NULL};
    printf("rix_set_digital_input_options(input 0, idle open) = %s\n",
           rix_set_digital_input_options((const struct tt__DigitalInput *)&input0) ? "TRUE" : "FALSE");
    show_inputs(soap);
    show_relays(soap);

    demo_typical_request(soap, bus);
    demo_soap_free(soap);
    g_object_unref(bus);
}
