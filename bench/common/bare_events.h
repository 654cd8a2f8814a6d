/* SPDX-License-Identifier: MIT */
/* An event sent with the bare calls of the event-producer library, as a
 * daemon's developer would send it without librixutil. */
#pragma once

#include <initializer_list>
#include <utility>

#include <event_producer.h>

namespace rixbench {

// An event of declaration @declaration_id of @producer with @items (key and
// value) set, sent and freed; false when a step fails.
bool bare_event(EventProducer *producer, guint declaration_id,
                std::initializer_list<std::pair<const char *, const char *>> items);

} // namespace rixbench
