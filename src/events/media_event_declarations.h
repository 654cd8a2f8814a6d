/* SPDX-License-Identifier: MIT */
/* The library's media event producer and its two declarations: made at load
 * (or by the first send after a failed load) and withdrawn at unload. */
#pragma once

#include <glib.h>

#include <event_producer.h>

namespace rix {

constexpr const char *kProfileChangedTopic = "tns1.Media.ProfileChanged";
constexpr const char *kConfigurationChangedTopic = "tns1.Media.ConfigurationChanged";
constexpr const char *kTokenKey = "Token";
constexpr const char *kTypeKey = "Type";

struct MediaEventDeclarations {
    EventProducer *producer;
    guint profile_changed_id;
    guint configuration_changed_id;
};

// Makes whatever is still missing (under the declaration lock, so that
// concurrent callers make one producer and declare each event once) and
// returns what there is then; a part that failed stays NULL or 0. Any thread.
MediaEventDeclarations declare_media_events();

} // namespace rix
