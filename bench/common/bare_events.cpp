// SPDX-License-Identifier: MIT
#include "bare_events.h"

namespace rixbench {

// Carries one flag through preparing, setting and sending, so that the first failure skips the
// steps after it while control still reaches event_free before the result is returned.
bool bare_event(EventProducer *producer, guint declaration_id,
                std::initializer_list<std::pair<const char *, const char *>> items)
{
    Event *event = event_producer_prepare_event(producer, declaration_id);
    bool ok = event != nullptr;
    for (const auto &item : items)
        ok = ok && event_set_value(event, item.first, item.second);
    ok = ok && event_producer_send_event(producer, event, nullptr);
    event_free(event);
    return ok;
}

} // namespace rixbench
