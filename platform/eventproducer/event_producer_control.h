/* SPDX-License-Identifier: MIT */
/* Test control of the event-producer stand-in: make calls fail or slow, send
 * to a sink that discards instead of the bus, and see which calls were made,
 * with what, and what they returned. Not part of the platform's own
 * interface. Any thread. */
#ifndef EVENT_PRODUCER_CONTROL_H
#define EVENT_PRODUCER_CONTROL_H

#include <glib.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum {
    EVENT_PRODUCER_CALL_NEW,
    EVENT_PRODUCER_CALL_REGISTER,
    EVENT_PRODUCER_CALL_PREPARE_EVENT,
    EVENT_PRODUCER_CALL_SET_VALUE,
    EVENT_PRODUCER_CALL_SEND_EVENT,
    EVENT_PRODUCER_CALL_FREE_EVENT,
    EVENT_PRODUCER_CALL_UNDECLARE,
    EVENT_PRODUCER_CALL_FREE,
} EventProducerCall;

/* Clears failures, delays, the sink choice and the call record, and numbers
 * the handles made from now on from 1 again; live producers, declarations
 * and events stay as they are. */
void event_producer_control_reset(void);

/* Lets the next @skip calls of @call work and makes the @times calls after
 * them fail (-1: every later call; 0 with @skip 0: none, as after reset). A
 * failed call does nothing and returns NULL or 0; a failed send sets the
 * error "<call> failed (test)" in G_IO_ERROR, G_IO_ERROR_FAILED. Only the
 * calls that return a value can fail. */
void event_producer_control_fail(EventProducerCall call, guint skip, gint times);

/* Makes every later @call wait @microseconds before it does its work. */
void event_producer_control_delay(EventProducerCall call, gulong microseconds);

/* TRUE: sends succeed at once without the bus, publishing nothing. */
void event_producer_control_discard_sends(gboolean discard);

/* TRUE: a send that succeeds sets an error all the same, as a careless
 * library may. */
void event_producer_control_error_on_success(gboolean set);

/* FALSE: calls are no longer recorded (TRUE again after reset). */
void event_producer_control_record_calls(gboolean record);

/* The calls recorded since the last take or reset, oldest first, one text
 * each, and drops them (free with g_strfreev). Producers appear as P1, P2...
 * and events as E1, E2..., in the order they were made; NULL as NULL and a
 * pointer that is no live handle as "?":
 *   event_producer_new(onvif_tr2_events) = P1
 *   event_producer_register(P1, tns1.Media.ProfileChanged, Token "" 4) = 1
 *   event_producer_prepare_event(P1, 1) = E1
 *   event_set_value(E1, Token, profile_1) = 1
 *   event_producer_send_event(P1, E1) = 1
 *   event_free(E1)
 *   event_producer_undeclare(P1, 1)
 *   event_producer_free(P1)
 * A NULL text argument shows as (null). */
gchar **event_producer_control_take_calls(void);

/* The label ("P1", "E3") of a live handle (free with g_free), or NULL. */
gchar *event_producer_control_label(gconstpointer handle);

/* How many producers, declarations and events are alive now. */
guint event_producer_control_live_producers(void);
guint event_producer_control_live_declarations(void);
guint event_producer_control_live_events(void);

#ifdef __cplusplus
}
#endif

#endif /* EVENT_PRODUCER_CONTROL_H */
