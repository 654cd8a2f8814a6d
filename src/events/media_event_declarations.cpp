// SPDX-License-Identifier: MIT
/* The media event record, its declaration lock and the two guards that make
 * declaring (at load) and withdrawing (at unload) alternate.
 *
 * The exported record has no lock of its own. Its members are written only
 * with the declaration lock held and through atomics, so that a send that
 * finds everything declared reads them without the lock, and the sends that
 * find something missing make it one at a time.
 *
 * The guards are read and changed only under the declaration lock, together
 * with what they guard: whatever declares (the load or a send) arms the
 * withdrawal, and the withdrawal arms the next load. An init and a clean that
 * run at once thus take turns and leave one consistent state. */
#include "media_event_declarations.h"

#include <cstddef>

#include "gmutex.h"
#include "log.h"
#include "rixutil.h"

static_assert(offsetof(RixMediaEvents, producer) == 0, "producer comes first");
static_assert(offsetof(RixMediaEvents, profile_changed_id) == sizeof(gpointer),
              "then the profile event's declaration");
static_assert(offsetof(RixMediaEvents, configuration_changed_id) ==
                  sizeof(gpointer) + sizeof(guint),
              "then the configuration event's");

extern "C" {

RixMediaEvents events;

} // extern "C"

namespace rix {

namespace {

constexpr const char *kProducerName = "onvif_tr2_events";
// Every item is declared with an empty type and this integer (a data item).
constexpr int kItemKind = 4;

GMutex declaration_lock;
// Under declaration_lock: TRUE when that step has run since the other one.
bool declare_done;
bool withdraw_done;

MediaEventDeclarations current()
{
    return {static_cast<EventProducer *>(g_atomic_pointer_get(&events.producer)),
            static_cast<guint>(g_atomic_int_get(&events.profile_changed_id)),
            static_cast<guint>(g_atomic_int_get(&events.configuration_changed_id))};
}

guint registered(guint id, const char *topic)
{
    if (id == 0)
        RIX_LOG_WARNING("%sFailed to register event producer for %s event", topic);
    return id;
}

// Makes what is missing, in order, and stops at the first failure. Called
// with declaration_lock held.
void make_missing_declarations()
{
    if (!events.producer) {
        EventProducer *producer = event_producer_new(kProducerName);
        if (!producer) {
            RIX_LOG_WARNING("%sFailed to create event producer");
            return;
        }
        g_atomic_pointer_set(&events.producer, producer);
    }
    auto *producer = static_cast<EventProducer *>(events.producer);
    if (events.profile_changed_id == 0) {
        guint id = registered(event_producer_register(producer, kProfileChangedTopic, kTokenKey, "",
                                                      kItemKind, nullptr),
                              kProfileChangedTopic);
        if (id == 0) {
            RIX_LOG_WARNING("%sFailed to declare event tns1.Media.ProfileChanged");
            return;
        }
        g_atomic_int_set(&events.profile_changed_id, id);
    }
    if (events.configuration_changed_id == 0) {
        guint id = registered(event_producer_register(producer, kConfigurationChangedTopic, kTokenKey, "",
                                                      kItemKind, kTypeKey, "", kItemKind, nullptr),
                              kConfigurationChangedTopic);
        if (id == 0) {
            RIX_LOG_WARNING("%sFailed to declare event tns1.Media.ConfigurationChanged");
            return;
        }
        g_atomic_int_set(&events.configuration_changed_id, id);
    }
}

// The declaration step of a send or of the load: what it makes must be
// withdrawn by the next unload. Called with declaration_lock held.
void declaration_step()
{
    make_missing_declarations();
    withdraw_done = false;
}

void withdraw(guint *id, EventProducer *producer)
{
    if (*id == 0)
        return;
    event_producer_undeclare(producer, *id);
    g_atomic_int_set(id, 0);
}

} // namespace

MediaEventDeclarations declare_media_events()
{
    MediaEventDeclarations declared = current();
    if (declared.producer && declared.profile_changed_id && declared.configuration_changed_id)
        return declared;
    MutexLock lock(&declaration_lock);
    declaration_step();
    return current();
}

} // namespace rix

extern "C" {

/* Both also run by themselves: when the library is loaded and unloaded. */

__attribute__((constructor)) void media_event_declarations_init(void) noexcept
{
    rix::MutexLock lock(&rix::declaration_lock);
    if (rix::declare_done)
        return;
    // What a send declared since the last withdrawal is live: it is kept
    // rather than dropped, or it could never be withdrawn.
    rix::declaration_step();
    rix::declare_done = true;
}

__attribute__((destructor)) void media_event_declarations_clean(void) noexcept
{
    rix::MutexLock lock(&rix::declaration_lock);
    if (rix::withdraw_done)
        return;
    auto *producer = static_cast<EventProducer *>(events.producer);
    rix::withdraw(&events.profile_changed_id, producer);
    rix::withdraw(&events.configuration_changed_id, producer);
    if (producer)
        event_producer_free(producer);
    g_atomic_pointer_set(&events.producer, nullptr);
    rix::withdraw_done = true;
    rix::declare_done = false;
}

} // extern "C"
