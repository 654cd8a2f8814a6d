/* One round trip to the main-loop thread: rix_util_main_loop_execute against
 * the bare handoff of a function with g_main_context_invoke and a
 * GMutex/GCond wait, with one caller and with eight at once, and against a
 * futex ping-pong, the floor of a handoff in which both sides sleep (a caller
 * that spins briefly for a quick command can come in under it). Wake-ups are
 * what these cost, and their times drift with the load of the machine: every
 * benchmark is repeated, interleaved with the others, and medians are
 * compared. */
#include <benchmark/benchmark.h>

#include "futex_ping_pong.h"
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
void round_trip(benchmark::State &state)
{
    long counter = 0;
    for (auto _ : state)
        RoundTrip(count, &counter);
    benchmark::DoNotOptimize(counter);
}

// A serving thread of its own for each repetition, so that the median is
// not that of one placement of it by the scheduler.
void futex_ping_pong(benchmark::State &state)
{
    rixbench::FutexPingPong ping_pong;
    long counter = 0;
    for (auto _ : state)
        ping_pong.call(count, &counter);
    benchmark::DoNotOptimize(counter);
}

BENCHMARK(futex_ping_pong)->Apply(rixbench::repeated_briefly);
BENCHMARK(round_trip<bare_handoff>)->Name("bare_handoff")->Apply(rixbench::repeated_briefly)->Threads(1)->Threads(8);
BENCHMARK(round_trip<rix_util_main_loop_execute>)
    ->Name("rix_util_main_loop_execute")
    ->Apply(rixbench::repeated_briefly)
    ->Threads(1)
    ->Threads(8);

} // namespace

int main(int argc, char **argv)
{
    using rixbench::median_brief;
    // Owns the default main context, as the daemon's main loop does: the
    // bare handoff then really crosses to that thread.
    rixtest::MainLoopThread main_loop;
    constexpr double kLimit = 0.8;
    constexpr double kFloorLimit = 1.3;
    // One caller and eight apart: eight callers keep the main-loop thread
    // busy, and that would linger into the one-caller repetitions after them.
    return rixbench::run_interleaved_in_groups(
        argc, argv, {"/threads:1$|^futex_ping_pong", "/threads:8$"},
        {{"main-loop round trip / bare handoff, 1 caller", median_brief("bare_handoff", 1),
          median_brief("rix_util_main_loop_execute", 1), kLimit},
         {"main-loop round trip / bare handoff, 8 callers", median_brief("bare_handoff", 8),
          median_brief("rix_util_main_loop_execute", 8), kLimit},
         {"main-loop round trip / futex ping-pong, 1 caller", median_brief("futex_ping_pong"),
          median_brief("rix_util_main_loop_execute", 1), kFloorLimit}});
}
