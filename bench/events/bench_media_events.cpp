/* Sending a media change event against the bare calls of the event library
 * that it makes (prepare, set the items, send, free), with the event library
 * sending to a sink that discards and keeping no record, so that the
 * library's own share is all that differs. */
#include <benchmark/benchmark.h>

#include <event_producer.h>
#include <event_producer_control.h>

#include "ratio.h"
#include "rixutil.h"

namespace {

void bare_profile_changed(benchmark::State &state)
{
    auto *producer = static_cast<EventProducer *>(events.producer);
    for (auto _ : state) {
        Event *event = event_producer_prepare_event(producer, events.profile_changed_id);
        event_set_value(event, "Token", "Profile_1");
        benchmark::DoNotOptimize(event_producer_send_event(producer, event, nullptr));
        event_free(event);
    }
}

void library_profile_changed(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(rix_send_profile_changed_event("Profile_1"));
}

void bare_configuration_changed(benchmark::State &state)
{
    auto *producer = static_cast<EventProducer *>(events.producer);
    for (auto _ : state) {
        Event *event = event_producer_prepare_event(producer, events.configuration_changed_id);
        event_set_value(event, "Token", "VideoEncoder_1");
        event_set_value(event, "Type", "VideoEncoder");
        benchmark::DoNotOptimize(event_producer_send_event(producer, event, nullptr));
        event_free(event);
    }
}

void library_configuration_changed(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(rix_send_configuration_changed_event("VideoEncoder_1", "VideoEncoder"));
}

BENCHMARK(bare_profile_changed)->Apply(rixbench::repeated);
BENCHMARK(library_profile_changed)->Apply(rixbench::repeated);
BENCHMARK(bare_configuration_changed)->Apply(rixbench::repeated);
BENCHMARK(library_configuration_changed)->Apply(rixbench::repeated);

} // namespace

int main(int argc, char **argv)
{
    event_producer_control_discard_sends(TRUE);
    event_producer_control_record_calls(FALSE);
    if (!events.producer || !events.profile_changed_id || !events.configuration_changed_id) {
        std::fprintf(stderr, "the events were not declared at load\n");
        return 1;
    }
    using rixbench::median;
    return rixbench::run_interleaved(
        argc, argv,
        {{"profile changed event", median("bare_profile_changed"), median("library_profile_changed"), 1.1},
         {"configuration changed event", median("bare_configuration_changed"),
          median("library_configuration_changed"), 1.1}});
}
