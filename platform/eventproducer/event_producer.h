/* SPDX-License-Identifier: MIT */
/* Event-producer library (stand-in). A program creates a named producer,
 * declares each kind of event that it sends (a topic and the keys of its
 * items), and then prepares, fills and sends single events, which the camera
 * publishes to its event subscribers.
 *
 * Creating producers and declaring events is local work that needs no bus.
 * Sending publishes the event to the camera's event service: here the
 * simulated camera's event sink "com.zorv.Sim.EventSink" on the system bus,
 * one synchronous call per event. All calls may be made from any thread. */
#ifndef EVENT_PRODUCER_H
#define EVENT_PRODUCER_H

#include <glib.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct EventProducer EventProducer;
typedef struct Event Event;

/* What an item of an event is, the last of the three values that follow
 * each key in a declaration. */
enum {
    EVENT_ITEM_SOURCE = 1, /* names the thing the event is about */
    EVENT_ITEM_KEY = 2,    /* tells apart events of one source */
    EVENT_ITEM_DATA = 4,   /* carries what happened */
};

/* The most bytes that the values of one event may hold together. */
#define EVENT_MAX_VALUES_SIZE 65536

/* A new producer named @name (not NULL, not empty), or NULL. Release it with
 * event_producer_free. */
EventProducer *event_producer_new(const char *name);

/* Declares an event on @topic (not NULL, not empty) that @producer will
 * send. The items follow, each as three values: its key (const char *), the
 * type of its value (const char *; "" for plain text) and what it is (int,
 * one of EVENT_ITEM_*); then NULL. Returns the declaration id, non-zero, or
 * 0 when @producer is not a live producer, the topic is missing, a key comes
 * twice or an item's kind is unknown. Withdraw it with
 * event_producer_undeclare. */
guint event_producer_register(EventProducer *producer, const char *topic, ...) G_GNUC_NULL_TERMINATED;

/* A new, empty event of declaration @declaration_id of @producer, or NULL
 * when @producer is NULL or not live, or the id is 0 or not one of its
 * declarations. Release it with event_free. */
Event *event_producer_prepare_event(EventProducer *producer, guint declaration_id);

/* Sets the item @key of @event to a copy of @value, replacing an earlier
 * value. Returns non-zero, or 0 when @event is NULL, its declaration has no
 * item @key, @value is NULL or not valid UTF-8, or the event's values would
 * exceed EVENT_MAX_VALUES_SIZE bytes. */
int event_set_value(Event *event, const char *key, const char *value);

/* Publishes @event, prepared from @producer: its topic, the producer's name
 * and the items that were set, in the order of the declaration. @event stays
 * the caller's. Returns non-zero when the event service took the event;
 * otherwise 0 with @error (may be NULL) set: GLib's error when the system
 * bus cannot be reached or the service does not answer, G_IO_ERROR_INVALID_ARGUMENT
 * when the event is not of this live producer or its declaration has been
 * withdrawn. */
int event_producer_send_event(EventProducer *producer, Event *event, GError **error);

/* Releases @event (NULL is ignored). */
void event_free(Event *event);

/* Withdraws the declaration @declaration_id of @producer; nothing when there
 * is no such declaration. Events prepared from it can no longer be sent. */
void event_producer_undeclare(EventProducer *producer, guint declaration_id);

/* Withdraws the declarations of @producer that remain and releases it (NULL
 * is ignored). */
void event_producer_free(EventProducer *producer);

#ifdef __cplusplus
}
#endif

#endif /* EVENT_PRODUCER_H */
