// SPDX-License-Identifier: MIT
/* Sending the media change events: one event prepared from the library's
 * producer and declaration, its items set in order, sent and released. */
#include "rixutil.h"

#include <initializer_list>

#include "glib_holders.h"
#include "log.h"
#include "media_event_declarations.h"

namespace {

// Borrows both texts; they need to last only for the send_event() call.
struct Item {
    const char *key;
    const char *value;
};

// Stops at the first step that fails, logs a warning and returns FALSE; a prepared event is freed
// on every path.
gboolean send_event(EventProducer *producer, const char *topic, guint declaration_id,
                    std::initializer_list<Item> items)
{
    Event *event = event_producer_prepare_event(producer, declaration_id);
    if (!event) {
        RIX_LOG_WARNING("%sFailed to prepare event for %s with decalaration id %d", topic,
                        static_cast<int>(declaration_id));
        return FALSE;
    }
    for (const Item &item : items) {
        if (!event_set_value(event, item.key, item.value)) {
            // The value comes from the caller and may be NULL, hence shown(); the keys are
            // constants.
            RIX_LOG_WARNING("%sFailed to set event value (%s=%s) for %s", item.key, rix::shown(item.value), topic);
            event_free(event);
            return FALSE;
        }
    }
    rix::ErrorPtr error;
    // The temporary from out() fills the holder only when this statement ends, so the error is
    // read in the next one.
    gboolean sent = event_producer_send_event(producer, event, rix::out(error)) ? TRUE : FALSE;
    if (!sent)
        RIX_LOG_WARNING("%sFailed to send event %s. %s", topic, error ? error->message : "");
    event_free(event);
    return sent;
}

} // namespace

extern "C" {

// Declaring first retries whatever failed at load; once everything is declared, this takes no
// lock.
gboolean rix_send_profile_changed_event(const char *profile_token) noexcept
{
    rix::MediaEventDeclarations declared = rix::declare_media_events();
    return send_event(declared.producer, rix::kProfileChangedTopic, declared.profile_changed_id,
                      {{rix::kTokenKey, profile_token}});
}

// Sets Token before Type, the order in which the event's items were declared.
gboolean rix_send_configuration_changed_event(const char *configuration_token,
                                              const char *configuration_type) noexcept
{
    rix::MediaEventDeclarations declared = rix::declare_media_events();
    return send_event(declared.producer, rix::kConfigurationChangedTopic, declared.configuration_changed_id,
                      {{rix::kTokenKey, configuration_token}, {rix::kTypeKey, configuration_type}});
}

} // extern "C"
