/* One round trip to the main-loop thread: rix_util_main_loop_execute against
 * the bare handoff of a function with g_main_context_invoke and a
 * GMutex/GCond wait, with one caller and with eight at once. */
#include <benchmark/benchmark.h>

#include "main_loop_thread.h"
#include "ratio.h"
#include "rixutil.h"

namespace {

void count(gpointer counter)
{
    ++*static_cast<long *>(counter);
}

struct Handoff {
    RixMainLoopFunc function;
    gpointer data;
    GMutex mutex;
    GCond cond;
    bool done;
};

gboolean run_handoff(gpointer data)
{
    auto *handoff = static_cast<Handoff *>(data);
    handoff->function(handoff->data);
    g_mutex_lock(&handoff->mutex);
    handoff->done = true;
    g_cond_signal(&handoff->cond);
    g_mutex_unlock(&handoff->mutex);
    return G_SOURCE_REMOVE;
}

void bare_handoff(RixMainLoopFunc function, gpointer data)
{
    Handoff handoff = {function, data, {}, {}, false};
    g_mutex_init(&handoff.mutex);
    g_cond_init(&handoff.cond);
    g_main_context_invoke(nullptr, run_handoff, &handoff);
    g_mutex_lock(&handoff.mutex);
    while (!handoff.done)
        g_cond_wait(&handoff.cond, &handoff.mutex);
    g_mutex_unlock(&handoff.mutex);
    g_mutex_clear(&handoff.mutex);
    g_cond_clear(&handoff.cond);
}

template <void (*RoundTrip)(RixMainLoopFunc, gpointer)>
void BM_RoundTrip(benchmark::State &state)
{
    long counter = 0;
    for (auto _ : state)
        RoundTrip(count, &counter);
    benchmark::DoNotOptimize(counter);
}
BENCHMARK_TEMPLATE(BM_RoundTrip, bare_handoff)->UseRealTime()->Threads(1)->Threads(8);
BENCHMARK_TEMPLATE(BM_RoundTrip, rix_util_main_loop_execute)->UseRealTime()->Threads(1)->Threads(8);

} // namespace

int main(int argc, char **argv)
{
    // Owns the default main context, as the daemon's main loop does: the
    // bare handoff then really crosses to that thread.
    rixtest::MainLoopThread main_loop;
    return rixbench::run(argc, argv,
                         {{"main-loop round trip, 1 caller", "BM_RoundTrip<bare_handoff>/real_time/threads:1",
                           "BM_RoundTrip<rix_util_main_loop_execute>/real_time/threads:1", 1.2},
                          {"main-loop round trip, 8 callers", "BM_RoundTrip<bare_handoff>/real_time/threads:8",
                           "BM_RoundTrip<rix_util_main_loop_execute>/real_time/threads:8", 1.2}});
}
