// SPDX-License-Identifier: MIT
/* What the library itself costs per call through the bus, where a round trip
 * (about half a millisecond, with a spread of several per cent) hides it
 * from any ratio of times: the instructions that one call of the library
 * runs against those of the bare calls doing the same work without it (see
 * cost_pairs.cpp), on the simulated camera in this process. Counted are the
 * calling thread and, for the calls that hand their work to the main-loop
 * thread (the privileged ones), that thread too.
 *
 * The instructions are counted by the processor's counter (perf_event_open,
 * user space of the threads counted) where the kernel offers one, else by
 * callgrind: the program runs itself under valgrind once, with collection
 * on only inside the calls measured on the calling thread and, around them,
 * on the main-loop thread, the two sides of each pair in turns, and a dump
 * of the counts after each side's calls of a turn. The run says which it
 * used.
 *
 * The gate: the instructions the library adds to a call must stay below
 * what the threads counted run in 5 us of processor time, taken from the
 * bare calls themselves (their instructions over their processor time,
 * measured here in the same run; system time included, which makes the 5 us
 * fewer instructions): a change that costs the library 5 us more per call
 * fails, whatever the library costs now. */
#include <linux/perf_event.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <glib.h>
#include <glib/gstdio.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include "arguments.h"
#include "camera_setup.h"
#include "cost_pairs.h"
#include "direct_command.h"
#include "file_root.h"
#include "main_loop_thread.h"

using rixcost::Call;
using rixcost::Pair;

// The calls counted: callgrind collects inside this function only, on the
// calling thread, and dumps its counts as it leaves.
extern "C" __attribute__((noinline)) bool rixbench_counted_calls(const Call *call, int count)
{
    bool ok = true;
    for (int i = 0; i < count; i++)
        ok = (*call)() && ok;
    return ok;
}

namespace {

constexpr double kRegressionSeconds = 5e-6;
// With the processor's counter, the turns of each side whose least is
// taken: the one least disturbed by the machine's load.
constexpr int kTurns = 10;
// The processor time of a call is taken over short turns, of a fifth of the
// calls counted each, the pairs one after the other in rounds: a call's
// time doubles for a tenth of a second and more at a time, as the
// scheduler places the threads of a round trip beside the machine's other
// work, and the rounds spread each pair's turns over the whole measure.
constexpr int kTimedParts = 5;
constexpr int kTimedRounds = 100;
constexpr int kWarmUpCalls = 5;
// Under callgrind, the turns of each side: the median of the turns'
// differences, each of a baseline and a candidate counted one after the
// other, is the library's share. Which thread drops the last reference to
// a message, and so frees it, changes with the timing of GLib's worker
// thread now and then for a while, and moves a whole turn.
constexpr int kCallgrindTurns = 5;
// The most chunks of each size that glibc's per-thread cache may hold.
constexpr const char *kAllocatorCache = "glibc.malloc.tcache_count=65535";

// The main-loop thread as the counters and clocks see it.
struct MainLoopIds {
    pid_t tid;
    clockid_t clock;
};

void read_main_loop_ids(gpointer data)
{
    auto *ids = static_cast<MainLoopIds *>(data);
    ids->tid = static_cast<pid_t>(syscall(SYS_gettid));
    if (pthread_getcpuclockid(pthread_self(), &ids->clock) != 0)
        ids->clock = -1;
}

double cpu_seconds(clockid_t clock)
{
    struct timespec now;
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The sides of @pair in the order counted in @turn: the baseline first in
// even turns.
std::vector<const Call *> sides_in_turn(const Pair &pair, int turn)
{
    if (turn % 2 == 0)
        return {&pair.baseline, &pair.candidate};
    return {&pair.candidate, &pair.baseline};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The processor time per call of each pair's baseline, of the calling thread
// and, for a pair through the main loop, the main-loop thread (user and
// system time: the kernel accounts user time alone only in ticks): the
// least of its turns, the one least disturbed by the machine's load. The
// two sides of a pair take turns.
std::vector<double> bare_cpu_seconds(const MainLoopIds &main_loop)
{
    const std::vector<Pair> &all = rixcost::pairs();
    std::vector<double> least(all.size(), -1);
    for (int round = 0; round < kTimedRounds; round++) {
        for (size_t index = 0; index < all.size(); index++) {
            const Pair &pair = all[index];
            if (pair.main_loop && main_loop.clock == -1)
                continue;
            auto spent = [&] {
                return cpu_seconds(CLOCK_THREAD_CPUTIME_ID) + (pair.main_loop ? cpu_seconds(main_loop.clock) : 0);
            };
            const int calls = std::max(1, pair.calls / kTimedParts);
            for (const Call *call : sides_in_turn(pair, round)) {
                const double start = spent();
                const bool ok = rixbench_counted_calls(call, calls);
                const double per_call = (spent() - start) / calls;
                if (ok && call == &pair.baseline && (least[index] < 0 || per_call < least[index]))
                    least[index] = per_call;
            }
        }
    }
    return least;
}

// The processor's instruction counter of thread @tid (0: the calling one),
// user space only; -1 when there is none.
int open_instruction_counter(pid_t tid)
{
    struct perf_event_attr attr;
    std::memset(&attr, 0, sizeof attr);
    attr.size = sizeof attr;
    attr.type = PERF_TYPE_HARDWARE;
    attr.config = PERF_COUNT_HW_INSTRUCTIONS;
    attr.disabled = 1;
    attr.exclude_kernel = 1;
    attr.exclude_hv = 1;
    return static_cast<int>(syscall(SYS_perf_event_open, &attr, tid, -1, -1, 0));
}

struct Counters {
    int calling = -1;
    int main_loop = -1;
};

// The instructions per call of @call, on the threads of @pair; -1 on failure.
double counted_instructions(const Counters &counters, const Pair &pair, const Call &call)
{
    std::vector<int> used = {counters.calling};
    if (pair.main_loop)
        used.push_back(counters.main_loop);
    for (int counter : used) {
        ioctl(counter, PERF_EVENT_IOC_RESET, 0);
        ioctl(counter, PERF_EVENT_IOC_ENABLE, 0);
    }
    const bool ok = rixbench_counted_calls(&call, pair.calls);
    double total = 0;
    for (int counter : used) {
        ioctl(counter, PERF_EVENT_IOC_DISABLE, 0);
        long long count = 0;
        if (read(counter, &count, sizeof count) != sizeof count)
            return -1;
        total += static_cast<double>(count);
    }
    return ok ? total / pair.calls : -1;
}

// The instructions per call of each side of a pair; -1 when not measured.
struct Counted {
    double baseline = -1;
    double candidate = -1;
};

// In turns, the least of each side: the counter counts the threads' own
// instructions, which the load of the machine leaves alone.
Counted count_with_counters(const Counters &counters, const Pair &pair)
{
    Counted least;
    for (int turn = 0; turn < kTurns; turn++) {
        const double b = counted_instructions(counters, pair, pair.baseline);
        const double c = counted_instructions(counters, pair, pair.candidate);
        least.baseline = least.baseline < 0 ? b : std::min(least.baseline, b);
        least.candidate = least.candidate < 0 ? c : std::min(least.candidate, c);
    }
    return least;
}

// Turns callgrind's collection on or off on the thread that runs it.
void toggle_collection(gpointer)
{
    CALLGRIND_TOGGLE_COLLECT;
}

// The child under callgrind: for each pair, both sides warmed up, then
// counted in turns, each side's calls of a turn making one dump of
// callgrind's counts. For a pair through the main loop, the main-loop thread
// collects around the counted calls; what it collects outside them is
// zeroed or comes after the dump.
int count_under_callgrind()
{
    bool ok = true;
    for (const Pair &pair : rixcost::pairs()) {
        for (int i = 0; i < kWarmUpCalls; i++) {
            pair.baseline();
            pair.candidate();
        }
        for (int turn = 0; turn < kCallgrindTurns; turn++) {
            for (const Call *call : sides_in_turn(pair, turn)) {
                if (pair.main_loop)
                    rixbench::direct_execute(toggle_collection, nullptr);
                if (!rixbench_counted_calls(call, pair.calls)) {
                    std::fprintf(stderr, "bench-library-cost: a call of the %s of %s failed\n",
                                 call == &pair.baseline ? "baseline" : "library", pair.name);
                    ok = false;
                }
                if (pair.main_loop)
                    rixbench::direct_execute(toggle_collection, nullptr);
            }
        }
    }
    return ok ? 0 : 1;
}

// The instructions collected in one of callgrind's dumps, -1 when unreadable.
double dumped_instructions(const std::string &file)
{
    gchar *text = nullptr;
    double instructions = -1;
    if (g_file_get_contents(file.c_str(), &text, nullptr, nullptr)) {
        // "summary: N" (or "totals: N"): the instructions collected.
        for (const char *key : {"\nsummary:", "\ntotals:"}) {
            const char *found = std::strstr(text, key);
            if (found) {
                instructions = g_ascii_strtod(found + std::strlen(key), nullptr);
                break;
            }
        }
    }
    g_free(text);
    g_remove(file.c_str());
    return instructions;
}

// Runs this program under callgrind and returns the instructions per call
// of each pair's sides: the median of the baseline's turns, and that plus
// the median of the turns' differences. The C allocator's path through its bins varies with the state
// of the heap, which the timing of the other threads moves from run to run
// by more than many a library call costs: its per-thread cache is made
// large enough that nearly every allocation is served from it, so that what
// a side allocates counts, and the state of the heap hardly at all.
std::vector<Counted> callgrind_instructions(const char *self)
{
    std::vector<Counted> counted(rixcost::pairs().size());
    gchar *dir = g_dir_make_tmp("rixbench-cost-XXXXXX", nullptr);
    if (!dir)
        return counted;
    const std::string out = std::string(dir) + "/callgrind.out";
    const std::string out_option = "--callgrind-out-file=" + out;
    const char *argv[] = {"valgrind", "--tool=callgrind", "--collect-atstart=no",
                          "--toggle-collect=rixbench_counted_calls", "--zero-before=rixbench_counted_calls",
                          "--dump-after=rixbench_counted_calls", out_option.c_str(), "--quiet", self, "--count",
                          nullptr};
    gchar **environment = g_get_environ();
    const char *tunables = g_environ_getenv(environment, "GLIBC_TUNABLES");
    gchar *with_cache = g_strconcat(tunables ? tunables : "", tunables ? ":" : "", kAllocatorCache, nullptr);
    environment = g_environ_setenv(environment, "GLIBC_TUNABLES", with_cache, TRUE);
    g_free(with_cache);
    gint status = -1;
    gchar *output = nullptr;
    bool ran = g_spawn_sync(nullptr, const_cast<gchar **>(argv), environment, G_SPAWN_SEARCH_PATH, nullptr,
                                  nullptr, &output, nullptr, &status, nullptr) &&
                     g_spawn_check_wait_status(status, nullptr);
    g_strfreev(environment);
    // One dump per side and turn, numbered from 1 in the order counted; the
    // dump at the end of the run has no number.
    int dump = 0;
    for (size_t index = 0; index < counted.size(); index++) {
        const Pair &pair = rixcost::pairs()[index];
        std::vector<double> baseline, added;
        for (int turn = 0; turn < kCallgrindTurns; turn++) {
            double b = -1, c = -1;
            for (const Call *call : sides_in_turn(pair, turn))
                (call == &pair.baseline ? b : c) =
                    dumped_instructions(out + "." + std::to_string(++dump)) / pair.calls;
            baseline.push_back(b);
            added.push_back(c - b);
            ran = ran && b > 0 && c > 0;
        }
        if (ran)
            counted[index] = {median(baseline), median(baseline) + median(added)};
    }
    g_remove(out.c_str());
    g_free(output);
    g_rmdir(dir);
    g_free(dir);
    return counted;
}

// Prints @pair's figures and its ratio; false when it is over its limit or
// could not be measured, which holds nothing.
bool report(const Pair &pair, const Counted &counted, double cpu)
{
    const double base = counted.baseline, cand = counted.candidate;
    if (base <= 0 || cand <= 0 || cpu <= 0) {
        std::printf("ratio %s, library's instructions / 5 us of the bare call's: not measured\n", pair.name);
        return false;
    }
    const double budget = base / cpu * kRegressionSeconds;
    const double added = cand - base;
    const double ratio = added / budget;
    const bool within = ratio <= 1;
    std::printf("figure %s, %s: %.0f instructions, %.1f us of processor time, on the calling thread%s\n", pair.name,
                pair.baseline_name, base, cpu * 1e6, pair.main_loop ? " and the main-loop thread" : "");
    std::printf("figure %s, library: %.0f instructions (%+.0f, %.3f of the bare call's)\n", pair.name, cand, added,
                cand / base);
    std::printf("figure %s, 5 us of the bare call's processor time: %.0f instructions\n", pair.name, budget);
    std::printf("ratio %s, library's instructions / 5 us of the bare call's: %.3f (limit 1.000) %s\n", pair.name,
                ratio, within ? "ok" : "OVER");
    return within;
}

// Counts the instructions of every pair, measures the bare calls'
// processor time and prints the figures and ratios: the program's status.
int measure()
{
    gchar *self = g_file_read_link("/proc/self/exe", nullptr);
    if (!self)
        return 2;
    MainLoopIds main_loop = {0, -1};
    if (!rixbench::direct_execute(read_main_loop_ids, &main_loop))
        main_loop = {0, -1};
    Counters counters = {open_instruction_counter(0), main_loop.tid > 0 ? open_instruction_counter(main_loop.tid) : -1};
    const bool processor = counters.calling >= 0 && counters.main_loop >= 0;
    std::printf("instructions counted by %s\n",
                processor ? "the processor's counter (perf_event_open)" : "callgrind (no processor counter here)");
    std::fflush(stdout);
    const std::vector<Counted> by_callgrind = processor ? std::vector<Counted>() : callgrind_instructions(self);
    const std::vector<double> cpu = bare_cpu_seconds(main_loop);
    int status = 0;
    for (size_t index = 0; index < rixcost::pairs().size(); index++) {
        const Pair &pair = rixcost::pairs()[index];
        const Counted counted = processor ? count_with_counters(counters, pair) : by_callgrind[index];
        if (!report(pair, counted, cpu[index]))
            status = 1;
    }
    for (int counter : {counters.calling, counters.main_loop})
        if (counter >= 0)
            close(counter);
    g_free(self);
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    // --count is this program's own call of itself under callgrind.
    const bool counting = argc == 2 && std::strcmp(argv[1], "--count") == 0;
    if (int status = counting ? -1 : rixbench::plain_arguments(argc, argv, "[--version]"); status >= 0)
        return status;
    // The root is set before any thread starts.
    rixbench::FileRoot root(rixcost::kConfigFile, rixcost::kConfigContents);
    if (!root.ok())
        return 2;
    rixsim::SimulatedCamera simulated;
    rixbench::start_camera(simulated);
    int status = 2;
    {
        // Owns the default main context, as the daemon's main loop does.
        rixtest::MainLoopThread main_loop;
        if (rixcost::set_up_pairs(simulated, root.file()))
            status = counting ? count_under_callgrind() : measure();
    }
    simulated.stop();
    return status;
}
