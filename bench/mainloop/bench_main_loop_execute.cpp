// SPDX-License-Identifier: MIT
/* What rix_util_main_loop_execute adds to a round trip to the main-loop
 * thread: against command_source_execute called directly on a source of the
 * same facility, in wall time and in processor time of the whole process,
 * with one caller and with eight at once. The two take turns within one
 * benchmark, all callers on the same side at a time: wake-ups are what these
 * cost, and how the scheduler places the threads drifts with the load of the
 * machine and between runs faster than separate repetitions follow. The bare
 * GLib handoff (a function given to g_main_context_invoke and a GMutex/GCond
 * wait) and a futex ping-pong (two thread wake-ups and nothing else) are
 * shown beside them when the process may use one core only (taskset), where
 * caller and main-loop thread take turns on it: on several cores their
 * figures say where the scheduler put the threads. The ratios name the
 * number of processors the process may use. */
#include <pthread.h>
#include <sched.h>

#include <chrono>
#include <map>
#include <string>

#include <benchmark/benchmark.h>

#include "direct_command.h"
#include "futex_ping_pong.h"
#include "main_loop_thread.h"
#include "ratio.h"
#include "rixutil.h"

namespace {

void count(gpointer counter)
{
    ++*static_cast<long *>(counter);
}

void direct_execute(RixMainLoopFunc function, gpointer data)
{
    rixbench::direct_execute(function, data);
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

void bare_handoffs(benchmark::State &state)
{
    long counter = 0;
    for (auto _ : state)
        bare_handoff(count, &counter);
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

// The barrier at which the callers of one thread count start and end a turn.
pthread_barrier_t *turn_barrier(int callers)
{
    static GMutex lock;
    static std::map<int, pthread_barrier_t> barriers;
    g_mutex_lock(&lock);
    auto found = barriers.find(callers);
    if (found == barriers.end()) {
        found = barriers.emplace(callers, pthread_barrier_t{}).first;
        pthread_barrier_init(&found->second, nullptr, static_cast<unsigned>(callers));
    }
    g_mutex_unlock(&lock);
    return &found->second;
}

// Each caller's round trips in a turn, and the turns of a repetition: an
// even count of iterations, so that each side goes first as often.
constexpr int kRoundTripsPerTurn = 20;
constexpr int kTurnIterations = 20;
constexpr int kTurnRepetitions = 40;
constexpr char kDirectWall[] = "direct";
constexpr char kLibraryWall[] = "library";
constexpr char kDirectCpu[] = "direct_cpu";
constexpr char kLibraryCpu[] = "library_cpu";
// The library's over the direct call's within one repetition, whose two
// sides saw the same placement of the threads: the gated figures.
constexpr char kRatioWall[] = "ratio";
constexpr char kRatioCpu[] = "ratio_cpu";

/* The direct call and the library's in turn: each iteration is a turn of
 * each, which goes first alternating, every caller making its round trips
 * of the turn between two barriers. The first caller measures each turn,
 * barrier to barrier: wall time and processor time of the process, each
 * per round trip of all callers together. */
void turns(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    void (*const round_trips[2])(RixMainLoopFunc, gpointer) = {direct_execute, rix_util_main_loop_execute};
    pthread_barrier_t *barrier = turn_barrier(state.threads());
    const bool measures = state.thread_index() == 0;
    Clock::duration wall[2] = {};
    double cpu[2] = {};
    long counter = 0;
    for (auto _ : state) {
        const int first = static_cast<int>(state.iterations() % 2);
        for (int side : {first, 1 - first}) {
            pthread_barrier_wait(barrier);
            const Clock::time_point start = Clock::now();
            const double cpu_start = measures ? rixbench::process_cpu_seconds() : 0;
            for (int i = 0; i < kRoundTripsPerTurn; i++)
                round_trips[side](count, &counter);
            pthread_barrier_wait(barrier);
            if (measures) {
                wall[side] += Clock::now() - start;
                cpu[side] += rixbench::process_cpu_seconds() - cpu_start;
            }
        }
    }
    benchmark::DoNotOptimize(counter);
    if (!measures || state.iterations() == 0)
        return;
    const double all = static_cast<double>(state.iterations()) * kRoundTripsPerTurn * state.threads();
    state.counters[kDirectWall] = std::chrono::duration<double>(wall[0]).count() / all;
    state.counters[kLibraryWall] = std::chrono::duration<double>(wall[1]).count() / all;
    state.counters[kDirectCpu] = cpu[0] / all;
    state.counters[kLibraryCpu] = cpu[1] / all;
    state.counters[kRatioWall] = std::chrono::duration<double>(wall[1]) / std::chrono::duration<double>(wall[0]);
    state.counters[kRatioCpu] = cpu[0] > 0 ? cpu[1] / cpu[0] : 0;
}

BENCHMARK(futex_ping_pong)->Apply(rixbench::repeated_briefly);
BENCHMARK(bare_handoffs)->Name("bare_handoff")->Apply(rixbench::repeated_briefly)->Threads(1)->Threads(8);
BENCHMARK(turns)
    ->Iterations(kTurnIterations)
    ->Repetitions(kTurnRepetitions)
    ->UseRealTime()
    ->Threads(1)
    ->Threads(8);

// Google Benchmark's name of the median of turns with @callers.
std::string turns_median(int callers)
{
    return "turns/iterations:" + std::to_string(kTurnIterations) + "/repeats:" + std::to_string(kTurnRepetitions) +
           "/real_time/threads:" + std::to_string(callers) + "_median";
}

int allowed_cores()
{
    cpu_set_t allowed;
    return sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 0;
}

std::string cores()
{
    const int count = allowed_cores();
    return count == 1 ? "1 core" : std::to_string(count) + " cores";
}

void nothing(gpointer) {}

} // namespace

int main(int argc, char **argv)
{
    using rixbench::median_brief;
    // Owns the default main context, as the daemon's main loop does: the
    // handoffs then really cross to that thread.
    rixtest::MainLoopThread main_loop;
    if (!rixbench::start_direct_commands())
        return 1;
    // Both sources attached before anything is measured, so that every
    // iteration of the main loop looks at the same ones.
    rix_util_main_loop_execute(nothing, nullptr);

    constexpr double kLimit = 1.05;
    const std::string on = ", " + cores();
    const bool pinned = allowed_cores() == 1;
    std::vector<rixbench::Ratio> ratios;
    std::vector<rixbench::Figure> figures;
    for (int callers : {1, 8}) {
        using rixbench::counter_of;
        const std::string who = callers == 1 ? "1 caller" : std::to_string(callers) + " callers";
        const std::string pair = turns_median(callers);
        const std::string library = counter_of(pair, kLibraryWall);
        const std::string direct_cpu = counter_of(pair, kDirectCpu);
        const std::string library_cpu = counter_of(pair, kLibraryCpu);
        ratios.push_back({"main-loop round trip / command source, " + who + on, "", counter_of(pair, kRatioWall),
                          kLimit});
        ratios.push_back({"main-loop round trip / command source, processor time, " + who + on, "",
                          counter_of(pair, kRatioCpu), kLimit});
        // Where the scheduler puts the main-loop thread and the callers moves
        // these two by a factor of two on several cores: pinned only.
        if (pinned)
            ratios.push_back({"main-loop round trip / bare handoff, " + who + on,
                              median_brief("bare_handoff", callers), library, 0});
        figures.push_back({"main-loop round trip, " + who + on, library, 1});
        figures.push_back({"main-loop round trip, processor time, " + who + on, library_cpu, 1});
        figures.push_back({"command-source round trip, processor time, " + who + on, direct_cpu, 1});
    }
    if (pinned)
        ratios.push_back({"main-loop round trip / futex ping-pong, 1 caller" + on, median_brief("futex_ping_pong"),
                          rixbench::counter_of(turns_median(1), kLibraryWall), 0});
    // One caller and eight apart: eight callers keep the main-loop thread
    // busy, and that would linger into the one-caller repetitions after them.
    return rixbench::run_interleaved_in_groups(argc, argv, {"/threads:1$|^futex_ping_pong", "/threads:8$"},
                                               ratios, figures);
}
