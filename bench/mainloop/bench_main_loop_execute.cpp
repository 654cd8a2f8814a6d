/* What rix_util_main_loop_execute adds to a round trip to the main-loop
 * thread: against command_source_execute called directly on a source of the
 * same facility, in wall time and in processor time of the whole process,
 * with one caller and with eight at once. The bare GLib handoff (a function
 * given to g_main_context_invoke and a GMutex/GCond wait) and a futex
 * ping-pong (two thread wake-ups and nothing else) are shown beside them.
 * Wake-ups are what these cost, and their times drift with the load of the
 * machine: every benchmark is repeated, interleaved with the others, and
 * medians are compared. Run it under taskset to see it on fewer cores; the
 * ratios name the number of processors the process may use. */
#include <sched.h>

#include <string>

#include <benchmark/benchmark.h>
#include <command_source.h>

#include "futex_ping_pong.h"
#include "main_loop_thread.h"
#include "ratio.h"
#include "rixutil.h"

namespace {

constexpr char kCpuCounter[] = "cpu_per_round_trip";

void count(gpointer counter)
{
    ++*static_cast<long *>(counter);
}

// The direct caller's own source and the record its commands point to,
// as a program that used the facility itself would keep them.
CommandSource *direct_source = nullptr;

struct DirectCommand {
    RixMainLoopFunc function;
    gpointer data;
};

void run_direct_command(gpointer, gpointer command)
{
    auto *record = static_cast<DirectCommand *>(command);
    record->function(record->data);
}

void direct_execute(RixMainLoopFunc function, gpointer data)
{
    DirectCommand record = {function, data};
    command_source_execute(direct_source, 0, &record);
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

/* The processor time of the process over the timed loop, per round trip of
 * all callers; measured by the first caller, between the barriers at which
 * the callers start and finish together. */
class ProcessorTime {
public:
    explicit ProcessorTime(benchmark::State &state) : state_(state)
    {
        if (state_.thread_index() == 0)
            start_ = rixbench::process_cpu_seconds();
    }
    ~ProcessorTime()
    {
        if (state_.thread_index() != 0 || state_.iterations() == 0)
            return;
        const double round_trips = static_cast<double>(state_.iterations()) * state_.threads();
        state_.counters[kCpuCounter] = (rixbench::process_cpu_seconds() - start_) / round_trips;
    }
    ProcessorTime(const ProcessorTime &) = delete;
    ProcessorTime &operator=(const ProcessorTime &) = delete;

private:
    benchmark::State &state_;
    double start_ = 0;
};

template <void (*RoundTrip)(RixMainLoopFunc, gpointer)>
void round_trip(benchmark::State &state)
{
    long counter = 0;
    {
        ProcessorTime time(state);
        for (auto _ : state)
            RoundTrip(count, &counter);
    }
    benchmark::DoNotOptimize(counter);
}

// A serving thread of its own for each repetition, so that the median is
// not that of one placement of it by the scheduler.
void futex_ping_pong(benchmark::State &state)
{
    rixbench::FutexPingPong ping_pong;
    long counter = 0;
    {
        ProcessorTime time(state);
        for (auto _ : state)
            ping_pong.call(count, &counter);
    }
    benchmark::DoNotOptimize(counter);
}

BENCHMARK(futex_ping_pong)->Apply(rixbench::repeated_briefly);
BENCHMARK(round_trip<bare_handoff>)->Name("bare_handoff")->Apply(rixbench::repeated_briefly)->Threads(1)->Threads(8);
BENCHMARK(round_trip<direct_execute>)
    ->Name("command_source_execute")
    ->Apply(rixbench::repeated_briefly)
    ->Threads(1)
    ->Threads(8);
BENCHMARK(round_trip<rix_util_main_loop_execute>)
    ->Name("rix_util_main_loop_execute")
    ->Apply(rixbench::repeated_briefly)
    ->Threads(1)
    ->Threads(8);

std::string cores()
{
    cpu_set_t allowed;
    int count = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 0;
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
    direct_source = command_source_new(run_direct_command);
    if (!direct_source)
        return 1;
    // Both sources attached before anything is measured, so that every
    // iteration of the main loop looks at the same ones.
    rix_util_main_loop_execute(nothing, nullptr);

    constexpr double kLimit = 1.05;
    const std::string on = ", " + cores();
    std::vector<rixbench::Ratio> ratios;
    std::vector<rixbench::Figure> figures;
    for (int callers : {1, 8}) {
        const std::string who = callers == 1 ? "1 caller" : std::to_string(callers) + " callers";
        const std::string direct = median_brief("command_source_execute", callers);
        const std::string library = median_brief("rix_util_main_loop_execute", callers);
        const std::string bare = median_brief("bare_handoff", callers);
        const std::string direct_cpu = rixbench::counter_of(direct, kCpuCounter);
        const std::string library_cpu = rixbench::counter_of(library, kCpuCounter);
        ratios.push_back({"main-loop round trip / command source, " + who + on, direct, library, kLimit});
        ratios.push_back({"main-loop round trip / command source, processor time, " + who + on, direct_cpu,
                          library_cpu, kLimit});
        ratios.push_back({"main-loop round trip / bare handoff, " + who + on, bare, library, 0});
        figures.push_back({"main-loop round trip, " + who + on, library, 1});
        figures.push_back({"main-loop round trip, processor time, " + who + on, library_cpu, 1});
        figures.push_back({"command-source round trip, processor time, " + who + on, direct_cpu, 1});
    }
    ratios.push_back({"main-loop round trip / futex ping-pong, 1 caller" + on, median_brief("futex_ping_pong"),
                      median_brief("rix_util_main_loop_execute", 1), 0});
    // One caller and eight apart: eight callers keep the main-loop thread
    // busy, and that would linger into the one-caller repetitions after them.
    return rixbench::run_interleaved_in_groups(argc, argv, {"/threads:1$|^futex_ping_pong", "/threads:8$"},
                                               ratios, figures);
}
