/* SPDX-License-Identifier: MIT */
/* The camera's event service as the event-producer library's stand-in
 * (platform/eventproducer) reaches it: the simulated camera's
 * "com.zorv.Sim.EventSink", which keeps every event published to it, in the
 * order received, and can print each one as it arrives.
 *
 *     rix_send_profile_changed_event("profile_1");
 *     std::vector<rixsim::PublishedEvent> events = rixsim::published_events(sim);
 *     EXPECT_EQ(events[0].text(), "tns1.Media.ProfileChanged from onvif_tr2_events: Token=\"profile_1\"");
 *
 * Publish (producer s, topic s, items a(ss)) -> () takes an event; SimEvents
 * () -> (as) lists the texts of the events received since the last reset.
 * A call answered with an armed fault is in the call log but not received.
 * Any thread, like the rest of the simulator. */
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "simulator.h"

namespace rixsim {

constexpr const char *kEventSinkBusName = "com.zorv.Sim.EventSink";
constexpr const char *kEventSinkPath = "/com/zorv/Sim/EventSink";
constexpr const char *kEventSinkInterface = "com.zorv.Sim.EventSink";

struct PublishedEvent {
    std::string producer;
    std::string topic;
    std::vector<std::pair<std::string, std::string>> items; // key and value, as sent

    // One line: TOPIC from PRODUCER: KEY="VALUE" ..., the values escaped as
    // C strings (non-ASCII UTF-8 kept).
    std::string text() const;
};

/* The events received since the last reset, oldest first. */
std::vector<PublishedEvent> published_events(const Simulator &sim);

/* Drops the events received so far, as a reset does, and nothing else. */
void clear_published_events(Simulator &sim);

/* Prints the text of every event received from now on as a line of @out
 * (NULL: no more printing), flushed at once; a reset does not change it. */
void print_published_events(Simulator &sim, std::FILE *out);

} // namespace rixsim
