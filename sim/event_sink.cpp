// SPDX-License-Identifier: MIT
/* The event sink "com.zorv.Sim.EventSink": the events that the camera's
 * event service would hand to its subscribers, kept per simulator and
 * printed on request. */
#include "event_sink.h"

#include <map>
#include <mutex>

#include "glib_holders.h"

namespace rixsim {

namespace {

// The argument types here have to agree with the format strings in handle, which unpacks and
// builds the values by them.
const char *const kMethods =
    "<method name='Publish'>"
    "<arg name='producer' type='s' direction='in'/><arg name='topic' type='s' direction='in'/>"
    "<arg name='items' type='a(ss)' direction='in'/>"
    "</method>"
    "<method name='SimEvents'><arg name='events' type='as' direction='out'/></method>";

// The printer is borrowed: it is never closed here, so its owner must keep it open until another
// stream or NULL replaces it.
struct State {
    std::vector<PublishedEvent> received;
    std::FILE *printer = nullptr;
};

// Per simulator, behind one lock of their own.
std::mutex states_mutex;
std::map<const Simulator *, State> states;

std::string escaped(const std::string &value)
{
    // Bytes 0x80 to 0xff are listed as exceptions because g_strescape would otherwise write them
    // as octal and break up UTF-8 text. Quotes, backslashes and newlines are still escaped, so an
    // event stays on one line.
    static const std::string non_ascii = [] {
        std::string bytes;
        for (int byte = 0x80; byte <= 0xff; byte++)
            bytes += static_cast<char>(byte);
        return bytes;
    }();
    return rix::CharPtr(g_strescape(value.c_str(), non_ascii.c_str())).get();
}

void handle(Simulator &sim, GDBusMethodInvocation *invocation, const char *method, GVariant *parameters)
{
    if (g_str_equal(method, "SimEvents")) {
        GVariantBuilder builder;
        g_variant_builder_init(&builder, G_VARIANT_TYPE("as"));
        // published_events takes states_mutex itself and returns a copy, so the lock must not be
        // held around this loop.
        for (const PublishedEvent &event : published_events(sim))
            g_variant_builder_add(&builder, "s", event.text().c_str());
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(as)", &builder));
        return;
    }
    PublishedEvent event;
    const char *producer, *topic;
    GVariantIter *iter = nullptr;
    // The "&s" strings point into the parameters and are copied into the event below; the iterator
    // is allocated by this call and freed by its holder.
    g_variant_get(parameters, "(&s&sa(ss))", &producer, &topic, &iter);
    rix::VariantIterPtr items(iter);
    event.producer = producer;
    event.topic = topic;
    const char *key, *value;
    while (g_variant_iter_next(items.get(), "(&s&s)", &key, &value))
        event.items.emplace_back(key, value);
    {
        // Printing and storing under one lock keeps the printed lines in the order of the stored
        // events. The print has to come first, since the move below empties the event.
        std::lock_guard<std::mutex> lock(states_mutex);
        State &state = states[&sim];
        if (state.printer) {
            std::fprintf(state.printer, "%s\n", event.text().c_str());
            std::fflush(state.printer);
        }
        state.received.push_back(std::move(event));
    }
    // Replying only after the event is stored means that a publisher that has its answer can
    // already find the event in published_events.
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

void reset(Simulator &sim)
{
    std::lock_guard<std::mutex> lock(states_mutex);
    states[&sim].received.clear();
}

} // namespace

std::string PublishedEvent::text() const
{
    std::string line = topic + " from " + producer + ":";
    for (const auto &item : items)
        line += " " + item.first + "=\"" + escaped(item.second) + "\"";
    return line;
}

std::vector<PublishedEvent> published_events(const Simulator &sim)
{
    std::lock_guard<std::mutex> lock(states_mutex);
    // Uses find rather than the index operator, so that a mere query adds no entry for the
    // simulator.
    auto state = states.find(&sim);
    return state == states.end() ? std::vector<PublishedEvent>() : state->second.received;
}

void clear_published_events(Simulator &sim)
{
    reset(sim);
}

void print_published_events(Simulator &sim, std::FILE *out)
{
    std::lock_guard<std::mutex> lock(states_mutex);
    states[&sim].printer = out;
}

void add_event_sink_service(Simulator &sim)
{
    sim.add_service({kEventSinkBusName, kEventSinkPath, kEventSinkInterface, kMethods, handle, reset, nullptr});
}

} // namespace rixsim
