// SPDX-License-Identifier: MIT
/* The event-producer stand-in: producers, declarations and events kept in
 * one registry behind one lock; a send is one call to the simulated camera's
 * event sink. The registry is never destroyed, so that a library's unload-time
 * destructor may still release its producer after this library's own static
 * objects would have gone at exit. */
#include "event_producer.h"
#include "event_producer_control.h"

#include <gio/gio.h>

#include <cstdarg>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Imitates an event service in process: a producer is made, a declaration registered on it, an
// event prepared from that declaration, filled with values and sent. The producer and event calls
// take the registry's lock through enter, and those that return a result also ask failing whether
// a test wants them to fail. While recording is on, they append a line to the call list. Handles
// are raw pointers that are looked up in the registry's live sets before they are dereferenced.
// Sending gives up the lock during the D-Bus call, and the control functions lock the mutex
// directly, without delay or recording.
struct EventProducer {
    std::string name;
    std::string label;
};

namespace {

constexpr const char *kSinkBusName = "com.zorv.Sim.EventSink";
constexpr const char *kSinkPath = "/com/zorv/Sim/EventSink";
constexpr const char *kSinkInterface = "com.zorv.Sim.EventSink";

struct Item {
    std::string key;
    std::string type;
    int kind;
};

// Immutable once registered, and shared between the registry and the events prepared from it, so
// an event can still read its items after the declaration is withdrawn.
struct Declaration {
    const EventProducer *producer;
    std::string topic;
    std::vector<Item> items;
};

// Sizes the name, failure and delay arrays, which are indexed by the call's enum value.
// EVENT_PRODUCER_CALL_FREE must therefore stay the last enumerator, and the names below must keep
// the enum's order.
constexpr int kCalls = EVENT_PRODUCER_CALL_FREE + 1;

const char *const kCallNames[kCalls] = {
    "event_producer_new",        "event_producer_register", "event_producer_prepare_event",
    "event_set_value",           "event_producer_send_event", "event_free",
    "event_producer_undeclare",  "event_producer_free",
};

// With skip 2 and times 1, two calls pass, the third fails and later ones pass. A negative times
// fails without end once the skips are used up; 0 means no failure.
struct Failure {
    guint skip = 0;
    gint times = 0;
};

} // namespace

struct Event {
    // Used only for comparison with the producer passed to a send, never dereferenced, because the
    // event may outlive its producer.
    const EventProducer *producer;
    guint declaration_id;
    std::shared_ptr<const Declaration> declaration;
    std::vector<std::optional<std::string>> values; // one per item of the declaration
    // The sum of the byte lengths of the values now set, without terminators; event_set_value
    // keeps it in step with the values.
    size_t size = 0;
    std::string label;
};

namespace {

struct Registry {
    std::mutex mutex;
    std::set<const EventProducer *> producers;
    std::map<guint, std::shared_ptr<const Declaration>> declarations;
    std::set<const Event *> events;
    // Starts at 1 because a registration returns 0 to report failure.
    guint next_declaration_id = 1;
    unsigned producers_made = 0;
    unsigned events_made = 0;

    Failure failures[kCalls];
    gulong delays[kCalls] = {};
    bool discard = false;
    bool error_on_success = false;
    bool recording = true;
    std::vector<std::string> calls;
};

Registry &registry()
{
    // A function-local static is built on first use, and C++ makes that initialisation
    // thread-safe, so the registry works however early the first call comes.
    static Registry *the_registry = new Registry;
    return *the_registry;
}

// The registry locked, after the delay a test set for @call.
std::unique_lock<std::mutex> enter(EventProducerCall call)
{
    Registry &r = registry();
    std::unique_lock<std::mutex> lock(r.mutex);
    // Read under the lock, then slept through without it, so that a delayed call does not hold up
    // other threads. The caller gets the lock held again and must look up handles only after that.
    gulong delay = r.delays[call];
    if (delay) {
        lock.unlock();
        g_usleep(delay);
        lock.lock();
    }
    return lock;
}

// Whether @call fails this time (registry locked).
bool failing(EventProducerCall call)
{
    Failure &failure = registry().failures[call];
    // Skips are used up before failures. Each question changes the counters, so a call must ask at
    // most once.
    if (failure.skip > 0) {
        failure.skip--;
        return false;
    }
    if (failure.times == 0)
        return false;
    if (failure.times > 0)
        failure.times--;
    return true;
}

// Building a std::string from a null pointer is undefined, so recorded arguments go through here
// first.
std::string text(const char *value)
{
    return value ? value : "(null)";
}

// The label of a producer or event handle (registry locked).
std::string label(const EventProducer *producer)
{
    if (!producer)
        return "NULL";
    // Membership is tested by address alone, so a handle that has been freed yields "?" without
    // its memory being read.
    return registry().producers.count(producer) ? producer->label : "?";
}

std::string label(const Event *event)
{
    if (!event)
        return "NULL";
    return registry().events.count(event) ? event->label : "?";
}

// Records one call (registry locked; callers test recording() first, so
// that an unrecorded call formats nothing).
bool recording()
{
    return registry().recording;
}

void record(EventProducerCall call, const std::string &arguments, const std::string &result = "")
{
    std::string line = std::string(kCallNames[call]) + "(" + arguments + ")";
    if (!result.empty())
        line += " = " + result;
    registry().calls.push_back(std::move(line));
}

// Requires the registry to be locked, and the answer holds only as long as the lock does.
bool live_producer(const EventProducer *producer)
{
    return producer && registry().producers.count(producer);
}

// Drops just the registry's reference. Events already prepared keep the declaration alive, but a
// send finds its id missing and refuses them.
void withdraw(guint declaration_id)
{
    registry().declarations.erase(declaration_id);
}

// Publishes one event to the simulated camera's event sink.
bool publish(const std::string &producer, const std::string &topic,
             const std::vector<std::pair<std::string, std::string>> &items, GError **error)
{
    // Must be called without the registry lock, since both the connection and the call below
    // block. On failure GLib has filled in the error.
    GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, error);
    if (!bus)
        return false;
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a(ss)"));
    for (const auto &item : items)
        g_variant_builder_add(&builder, "(ss)", item.first.c_str(), item.second.c_str());
    // The call takes over the floating parameter tuple, and g_variant_new consumes the builder, so
    // neither is released here. A reply of any type but the empty tuple counts as an error; -1
    // selects the default timeout.
    GVariant *reply = g_dbus_connection_call_sync(
        bus, kSinkBusName, kSinkPath, kSinkInterface, "Publish",
        g_variant_new("(ssa(ss))", producer.c_str(), topic.c_str(), &builder), G_VARIANT_TYPE("()"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, error);
    g_object_unref(bus);
    if (!reply)
        return false;
    g_variant_unref(reply);
    return true;
}

} // namespace

extern "C" {

EventProducer *event_producer_new(const char *name)
{
    auto lock = enter(EVENT_PRODUCER_CALL_NEW);
    Registry &r = registry();
    EventProducer *producer = nullptr;
    // The failure is asked for first, so a call with a NULL or empty name uses up an armed skip or
    // failure too.
    if (!failing(EVENT_PRODUCER_CALL_NEW) && name && *name) {
        producer = new EventProducer{name, "P" + std::to_string(++r.producers_made)};
        r.producers.insert(producer);
    }
    if (recording())
        record(EVENT_PRODUCER_CALL_NEW, text(name), producer ? producer->label : "NULL");
    return producer;
}

guint event_producer_register(EventProducer *producer, const char *topic, ...)
{
    auto lock = enter(EVENT_PRODUCER_CALL_REGISTER);
    Registry &r = registry();
    auto declaration = std::make_shared<Declaration>();
    declaration->producer = producer;
    declaration->topic = text(topic);
    std::string arguments = label(producer) + ", " + text(topic);
    bool valid = live_producer(producer) && topic && *topic;

    va_list items;
    va_start(items, topic);
    // Items come as key, type and kind, and a NULL key ends the list. An invalid item does not
    // stop the loop, so the recorded line still shows all the arguments.
    while (const char *key = va_arg(items, const char *)) {
        const char *type = va_arg(items, const char *);
        int kind = va_arg(items, int);
        arguments += std::string(", ") + key + " \"" + text(type) + "\" " + std::to_string(kind);
        // A repeated key makes the whole registration invalid, as event_set_value finds an item by
        // its key alone.
        for (const Item &item : declaration->items)
            valid = valid && item.key != key;
        valid = valid && type &&
                (kind == EVENT_ITEM_SOURCE || kind == EVENT_ITEM_KEY || kind == EVENT_ITEM_DATA);
        declaration->items.push_back({key, text(type), kind});
    }
    va_end(items);

    guint id = 0;
    // Here validity comes first, so an invalid registration uses up neither an armed failure nor
    // an id.
    if (valid && !failing(EVENT_PRODUCER_CALL_REGISTER)) {
        id = r.next_declaration_id++;
        r.declarations[id] = std::move(declaration);
    }
    if (recording())
        record(EVENT_PRODUCER_CALL_REGISTER, arguments, std::to_string(id));
    return id;
}

Event *event_producer_prepare_event(EventProducer *producer, guint declaration_id)
{
    auto lock = enter(EVENT_PRODUCER_CALL_PREPARE_EVENT);
    Registry &r = registry();
    Event *event = nullptr;
    auto declared = r.declarations.find(declaration_id);
    // The declaration must belong to this very producer; another producer's id gives NULL, like an
    // unknown one.
    if (!failing(EVENT_PRODUCER_CALL_PREPARE_EVENT) && live_producer(producer) &&
        declared != r.declarations.end() && declared->second->producer == producer) {
        // The values start as one empty optional per item, so index i means the same item in both
        // vectors.
        event = new Event{producer, declaration_id, declared->second,
                          std::vector<std::optional<std::string>>(declared->second->items.size()), 0,
                          "E" + std::to_string(++r.events_made)};
        r.events.insert(event);
    }
    if (recording())
        record(EVENT_PRODUCER_CALL_PREPARE_EVENT, label(producer) + ", " + std::to_string(declaration_id),
               event ? event->label : "NULL");
    return event;
}

int event_set_value(Event *event, const char *key, const char *value)
{
    auto lock = enter(EVENT_PRODUCER_CALL_SET_VALUE);
    Registry &r = registry();
    int result = 0;
    // The handle is checked before its fields are read. The value must be valid UTF-8, which D-Bus
    // strings require, and a rejected argument leaves an armed failure unused.
    if (event && r.events.count(event) && key && value && g_utf8_validate(value, -1, nullptr) &&
        !failing(EVENT_PRODUCER_CALL_SET_VALUE)) {
        const std::vector<Item> &items = event->declaration->items;
        for (size_t i = 0; i < items.size(); i++) {
            if (items[i].key != key)
                continue;
            std::optional<std::string> &slot = event->values[i];
            // The old value's length is taken off before the new one is added: with 10 bytes in
            // total, replacing a 4-byte value by a 6-byte one gives 12. A result over the limit
            // keeps the old value and returns 0.
            size_t size = event->size - (slot ? slot->size() : 0) + strlen(value);
            if (size <= EVENT_MAX_VALUES_SIZE) {
                slot = value;
                event->size = size;
                result = 1;
            }
            break;
        }
    }
    if (recording())
        record(EVENT_PRODUCER_CALL_SET_VALUE, label(event) + ", " + text(key) + ", " + text(value),
               std::to_string(result));
    return result;
}

int event_producer_send_event(EventProducer *producer, Event *event, GError **error)
{
    auto lock = enter(EVENT_PRODUCER_CALL_SEND_EVENT);
    Registry &r = registry();
    // Formatted before the lock is dropped for publishing, as another thread may free either
    // handle in the meantime and the labels would then be lost.
    const std::string arguments = recording() ? label(producer) + ", " + label(event) : "";
    int result = 0;
    if (failing(EVENT_PRODUCER_CALL_SEND_EVENT)) {
        g_set_error(error, G_IO_ERROR, G_IO_ERROR_FAILED, "%s failed (test)",
                    kCallNames[EVENT_PRODUCER_CALL_SEND_EVENT]);
    } else if (!live_producer(producer) || !event || !r.events.count(event) ||
               event->producer != producer) {
        g_set_error(error, G_IO_ERROR, G_IO_ERROR_INVALID_ARGUMENT, "not an event of this producer");
    } else if (!r.declarations.count(event->declaration_id) ||
               r.declarations[event->declaration_id] != event->declaration) {
        g_set_error(error, G_IO_ERROR, G_IO_ERROR_INVALID_ARGUMENT, "the event's declaration is withdrawn");
    } else if (r.discard) {
        // Reports success without touching the bus, but only after the checks above, so an invalid
        // event still fails.
        result = 1;
    } else {
        std::vector<std::pair<std::string, std::string>> items;
        // Values that were never set are left out, while one set to an empty string is sent. The
        // order is that of the declaration.
        for (size_t i = 0; i < event->values.size(); i++)
            if (event->values[i])
                items.emplace_back(event->declaration->items[i].key, *event->values[i]);
        // The name, topic and items are copies, so publishing needs neither handle once the lock
        // is released.
        const std::string name = producer->name;
        const std::string topic = event->declaration->topic;
        lock.unlock();
        result = publish(name, topic, items, error);
        // Needed again for the test switches and the call list below. Sends that overlap are
        // recorded in the order they finish, not the order they began.
        lock.lock();
    }
    // Leaves both a result of 1 and an error set, so a caller has to judge by the result. Failed
    // sends keep the error they already have.
    if (result && r.error_on_success)
        g_set_error(error, G_IO_ERROR, G_IO_ERROR_FAILED, "set although sent (test)");
    if (recording())
        record(EVENT_PRODUCER_CALL_SEND_EVENT, arguments, std::to_string(result));
    return result;
}

void event_free(Event *event)
{
    auto lock = enter(EVENT_PRODUCER_CALL_FREE_EVENT);
    Registry &r = registry();
    // Recorded before the erase, since the label is found only while the event is live.
    if (recording())
        record(EVENT_PRODUCER_CALL_FREE_EVENT, label(event));
    // The erase reports whether the event was live, so NULL or an event already freed is recorded
    // but not deleted.
    if (event && r.events.erase(event))
        delete event;
}

void event_producer_undeclare(EventProducer *producer, guint declaration_id)
{
    auto lock = enter(EVENT_PRODUCER_CALL_UNDECLARE);
    Registry &r = registry();
    if (recording())
        record(EVENT_PRODUCER_CALL_UNDECLARE, label(producer) + ", " + std::to_string(declaration_id));
    // An id that is unknown or belongs to another producer is ignored, though the call is still
    // recorded.
    auto declared = r.declarations.find(declaration_id);
    if (live_producer(producer) && declared != r.declarations.end() &&
        declared->second->producer == producer)
        withdraw(declaration_id);
}

void event_producer_free(EventProducer *producer)
{
    auto lock = enter(EVENT_PRODUCER_CALL_FREE);
    Registry &r = registry();
    if (recording())
        record(EVENT_PRODUCER_CALL_FREE, label(producer));
    if (!live_producer(producer))
        return;
    // The producer's declarations go with it, so none is left pointing at freed memory. Its events
    // stay live until event_free, but can no longer be sent.
    for (auto it = r.declarations.begin(); it != r.declarations.end();)
        it = it->second->producer == producer ? r.declarations.erase(it) : std::next(it);
    r.producers.erase(producer);
    delete producer;
}

void event_producer_control_reset(void)
{
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (int call = 0; call < kCalls; call++) {
        r.failures[call] = Failure();
        r.delays[call] = 0;
    }
    r.discard = false;
    r.error_on_success = false;
    r.recording = true;
    r.calls.clear();
    // Labels start again at P1 and E1, while live handles, declarations and the next declaration
    // id are kept. Restarting the id could overwrite a declaration still in the map.
    r.producers_made = 0;
    r.events_made = 0;
}

void event_producer_control_fail(EventProducerCall call, guint skip, gint times)
{
    std::lock_guard<std::mutex> lock(registry().mutex);
    registry().failures[call] = {skip, times};
}

void event_producer_control_delay(EventProducerCall call, gulong microseconds)
{
    std::lock_guard<std::mutex> lock(registry().mutex);
    registry().delays[call] = microseconds;
}

void event_producer_control_discard_sends(gboolean discard)
{
    std::lock_guard<std::mutex> lock(registry().mutex);
    registry().discard = discard;
}

void event_producer_control_error_on_success(gboolean set)
{
    std::lock_guard<std::mutex> lock(registry().mutex);
    registry().error_on_success = set;
}

void event_producer_control_record_calls(gboolean record_calls)
{
    std::lock_guard<std::mutex> lock(registry().mutex);
    registry().recording = record_calls;
}

gchar **event_producer_control_take_calls(void)
{
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // The extra zeroed slot is the terminating NULL, so with no calls the result is an empty list,
    // not NULL. The caller owns the array and its strings.
    gchar **calls = g_new0(gchar *, r.calls.size() + 1);
    for (size_t i = 0; i < r.calls.size(); i++)
        calls[i] = g_strdup(r.calls[i].c_str());
    r.calls.clear();
    return calls;
}

gchar *event_producer_control_label(gconstpointer handle)
{
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // The handle's type is not known yet. The casts serve only for lookup by address, and a label
    // is read only from the set that holds the handle.
    auto *producer = static_cast<const EventProducer *>(handle);
    if (r.producers.count(producer))
        return g_strdup(producer->label.c_str());
    auto *event = static_cast<const Event *>(handle);
    if (r.events.count(event))
        return g_strdup(event->label.c_str());
    return nullptr;
}

guint event_producer_control_live_producers(void)
{
    std::lock_guard<std::mutex> lock(registry().mutex);
    return registry().producers.size();
}

guint event_producer_control_live_declarations(void)
{
    std::lock_guard<std::mutex> lock(registry().mutex);
    return registry().declarations.size();
}

guint event_producer_control_live_events(void)
{
    std::lock_guard<std::mutex> lock(registry().mutex);
    return registry().events.size();
}

} // extern "C"
