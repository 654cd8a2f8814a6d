/* SPDX-License-Identifier: MIT */
/* What the event-producer stand-in recorded, as the media event tests read
 * it: the calls in order, one text each (see event_producer_control.h). */
#pragma once

#include <string>
#include <vector>

#include <event_producer.h>
#include <event_producer_control.h>

#include "glib_holders.h"

namespace rixtest {

using Calls = std::vector<std::string>;

// The calls recorded since the last take, oldest first.
inline Calls take_event_calls()
{
    rix::StrvPtr calls(event_producer_control_take_calls());
    return Calls(calls.get(), calls.get() + g_strv_length(calls.get()));
}

// The label of a live producer or event ("P1"), or "(none)".
inline std::string handle_label(gconstpointer handle)
{
    rix::CharPtr label(event_producer_control_label(handle));
    return label ? label.get() : "(none)";
}

inline std::string profile_declaration(const std::string &producer, guint id)
{
    return "event_producer_register(" + producer + ", tns1.Media.ProfileChanged, Token \"\" 4) = " +
           std::to_string(id);
}

inline std::string configuration_declaration(const std::string &producer, guint id)
{
    return "event_producer_register(" + producer +
           ", tns1.Media.ConfigurationChanged, Token \"\" 4, Type \"\" 4) = " + std::to_string(id);
}

// Creating producer @producer and declaring both events with @profile_id and
// @configuration_id.
inline Calls declaring(const std::string &producer, guint profile_id, guint configuration_id)
{
    return {"event_producer_new(onvif_tr2_events) = " + producer, profile_declaration(producer, profile_id),
            configuration_declaration(producer, configuration_id)};
}

// Withdrawing both declarations and releasing the producer.
inline Calls withdrawing(const std::string &producer, guint profile_id, guint configuration_id)
{
    return {"event_producer_undeclare(" + producer + ", " + std::to_string(profile_id) + ")",
            "event_producer_undeclare(" + producer + ", " + std::to_string(configuration_id) + ")",
            "event_producer_free(" + producer + ")"};
}

// One event @event of declaration @id sent by @producer: prepared, its items
// set to @values in order, sent with @result, released.
inline Calls sending(const std::string &producer, guint id, const std::string &event,
                     const std::vector<std::pair<std::string, std::string>> &values, int result = 1)
{
    Calls calls = {"event_producer_prepare_event(" + producer + ", " + std::to_string(id) + ") = " + event};
    for (const auto &value : values)
        calls.push_back("event_set_value(" + event + ", " + value.first + ", " + value.second + ") = 1");
    calls.push_back("event_producer_send_event(" + producer + ", " + event + ") = " + std::to_string(result));
    calls.push_back("event_free(" + event + ")");
    return calls;
}

inline Calls operator+(Calls a, const Calls &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace rixtest
