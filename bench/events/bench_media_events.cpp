// SPDX-License-Identifier: MIT
/* Sending a media change event against the bare calls of the event library
 * that it makes (prepare, set the items, send, free), with the event library
 * sending to a sink that discards and keeping no record, so that the
 * library's own share is all that differs. */
#include <benchmark/benchmark.h>

#include <event_producer_control.h>

#include "bare_events.h"
#include "ratio.h"
#include "rixutil.h"

namespace {

bool bare_profile_changed()
{
    return rixbench::bare_event(static_cast<EventProducer *>(events.producer), events.profile_changed_id,
                                {{"Token", "Profile_1"}});
}

bool library_profile_changed()
{
    return rix_send_profile_changed_event("Profile_1");
}

bool bare_configuration_changed()
{
    return rixbench::bare_event(static_cast<EventProducer *>(events.producer), events.configuration_changed_id,
                                {{"Token", "VideoEncoder_1"}, {"Type", "VideoEncoder"}});
}

bool library_configuration_changed()
{
    return rix_send_configuration_changed_event("VideoEncoder_1", "VideoEncoder");
}

} // namespace

int main(int argc, char **argv)
{
    event_producer_control_discard_sends(TRUE);
    event_producer_control_record_calls(FALSE);
    if (!events.producer || !events.profile_changed_id || !events.configuration_changed_id) {
        std::fprintf(stderr, "the events were not declared at load\n");
        return 1;
    }
    // An event takes a few hundred nanoseconds: many to a turn, so that
    // reading the clock and the turn's order weigh nothing.
    constexpr int kCallsPerTurn = 64;
    rixbench::register_pair("profile_changed", bare_profile_changed, library_profile_changed, kCallsPerTurn);
    rixbench::register_pair("configuration_changed", bare_configuration_changed, library_configuration_changed,
                            kCallsPerTurn);
    return rixbench::run_interleaved(argc, argv,
                                     {rixbench::pair_ratio("profile changed event", "profile_changed", 1.1),
                                      rixbench::pair_ratio("configuration changed event", "configuration_changed",
                                                           1.1)});
}
