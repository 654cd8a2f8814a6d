// SPDX-License-Identifier: MIT
/* What the library itself costs per call through the bus, where a round trip
 * (about half a millisecond, with a spread of several per cent) hides it
 * from any ratio of times: the instructions that the calling thread runs for
 * one call of the library against those of the bare GDBus call it wraps, on
 * the simulated camera in this process.
 *
 * The instructions are counted by the processor's counter (perf_event_open,
 * user space of the calling thread) where the kernel offers one, else by
 * callgrind: the program runs itself under valgrind once per side, with
 * collection on only inside the calls measured, on the calling thread.
 * The run says which it used.
 *
 * The gate: the instructions the library adds to a call must stay below
 * what the calling thread runs in 5 us of processor time, taken from the
 * bare call itself (its instructions over its processor time, measured here
 * in the same run; system time included, which makes the 5 us fewer
 * instructions): a change that costs the library 5 us more per call fails,
 * whatever the library costs now. */
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include <glib.h>
#include <glib/gstdio.h>

#include "arguments.h"
#include "camera_setup.h"
#include "parameters.h"
#include "rixutil.h"

namespace {

constexpr int kCalls = 1000;
constexpr double kRegressionSeconds = 5e-6;
constexpr const char *kParameter = "root.Brand.Brand";
const char *const kParameters[] = {"root.Brand.Brand", "root.Brand.ProdShortName", "root.Properties.Firmware.Version",
                                   "root.Properties.System.SerialNumber", "root.Properties.System.HardwareID",
                                   nullptr};

rixsim::SimulatedCamera *camera;

using Call = std::function<bool()>;

bool bare_call(const char *method, GVariant *arguments)
{
    GVariant *reply = g_dbus_connection_call_sync(camera->system_bus(), "com.zorv.PolicyKitKorvel",
                                                  "/com/zorv/PolicyKitKorvel", "com.zorv.PolicyKitKorvel", method,
                                                  arguments, nullptr, G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
    if (reply)
        g_variant_unref(reply);
    return reply != nullptr;
}

struct Pair {
    const char *name;
    Call baseline;
    Call candidate;
};

const std::vector<Pair> &pairs()
{
    static const std::vector<Pair> all = {
        {"parameter read",
         [] { return bare_call("GetParameter", g_variant_new("(s)", kParameter)); },
         [] {
             char *value = rix_util_get_parameter(kParameter);
             g_free(value);
             return value != nullptr;
         }},
        {"read of five parameters",
         [] { return bare_call("GetParameters", g_variant_new("(^as)", kParameters)); },
         [] {
             GVariant *values = rix_util_get_parameters(const_cast<gchar **>(kParameters));
             if (values)
                 g_variant_unref(values);
             return values != nullptr;
         }},
    };
    return all;
}

} // namespace

// The calls counted: callgrind collects inside this function only.
extern "C" __attribute__((noinline)) bool rixbench_counted_calls(const Call *call, int count)
{
    bool ok = true;
    for (int i = 0; i < count; i++)
        ok = (*call)() && ok;
    return ok;
}

namespace {

// The processor time of the calling thread, in seconds: user and system,
// as the kernel accounts user time alone only in ticks.
double thread_cpu_seconds()
{
    struct timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The processor's instruction counter of the calling thread, user space
// only; -1 when there is none.
int open_instruction_counter()
{
    struct perf_event_attr attr;
    std::memset(&attr, 0, sizeof attr);
    attr.size = sizeof attr;
    attr.type = PERF_TYPE_HARDWARE;
    attr.config = PERF_COUNT_HW_INSTRUCTIONS;
    attr.disabled = 1;
    attr.exclude_kernel = 1;
    attr.exclude_hv = 1;
    return static_cast<int>(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
}

double counted_instructions(int counter, const Call &call)
{
    ioctl(counter, PERF_EVENT_IOC_RESET, 0);
    ioctl(counter, PERF_EVENT_IOC_ENABLE, 0);
    const bool ok = rixbench_counted_calls(&call, kCalls);
    ioctl(counter, PERF_EVENT_IOC_DISABLE, 0);
    long long count = 0;
    if (!ok || read(counter, &count, sizeof count) != sizeof count)
        return -1;
    return static_cast<double>(count) / kCalls;
}

// Runs this program under callgrind for one side of pair @index and
// returns its instructions per call, -1 on failure.
double callgrind_instructions(const char *self, size_t index, const char *side)
{
    gchar *dir = g_dir_make_tmp("rixbench-cost-XXXXXX", nullptr);
    if (!dir)
        return -1;
    const std::string out = std::string(dir) + "/callgrind.out";
    const std::string out_option = "--callgrind-out-file=" + out;
    const std::string index_text = std::to_string(index);
    const char *argv[] = {"valgrind", "--tool=callgrind", "--collect-atstart=no",
                          "--toggle-collect=rixbench_counted_calls*", out_option.c_str(), "--quiet", self,
                          "--count", index_text.c_str(), side, nullptr};
    gint status = -1;
    gchar *output = nullptr;
    double instructions = -1;
    if (g_spawn_sync(nullptr, const_cast<gchar **>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &output,
                     nullptr, &status, nullptr) &&
        g_spawn_check_wait_status(status, nullptr)) {
        gchar *text = nullptr;
        if (g_file_get_contents(out.c_str(), &text, nullptr, nullptr)) {
            // "summary: N" (or "totals: N"): the instructions collected.
            for (const char *key : {"\nsummary:", "\ntotals:"}) {
                const char *found = std::strstr(text, key);
                if (found) {
                    instructions = g_ascii_strtod(found + std::strlen(key), nullptr) / kCalls;
                    break;
                }
            }
        }
        g_free(text);
    }
    g_free(output);
    g_remove(out.c_str());
    g_rmdir(dir);
    g_free(dir);
    return instructions;
}

// The child under callgrind: warms up, then makes the counted calls.
int count_under_callgrind(size_t index, const std::string &side)
{
    const Pair &pair = pairs().at(index);
    const Call &call = side == "baseline" ? pair.baseline : pair.candidate;
    for (int i = 0; i < 20; i++)
        call();
    return rixbench_counted_calls(&call, kCalls) ? 0 : 1;
}

// The processor time of the calling thread per bare call of @pair, the baseline
// and candidate taking turns: the least of several turns, the one least
// disturbed by the machine's load.
double bare_cpu_seconds(const Pair &pair)
{
    double least = 1;
    for (int turn = 0; turn < 10; turn++) {
        for (const Call *call : {&pair.baseline, &pair.candidate}) {
            const double start = thread_cpu_seconds();
            rixbench_counted_calls(call, kCalls);
            if (call == &pair.baseline)
                least = std::min(least, (thread_cpu_seconds() - start) / kCalls);
        }
    }
    return least;
}

} // namespace

int main(int argc, char **argv)
{
    // --count is this program's own call of itself under callgrind.
    const bool counting = argc == 4 && std::strcmp(argv[1], "--count") == 0;
    if (int status = counting ? -1 : rixbench::plain_arguments(argc, argv, "[--version]"); status >= 0)
        return status;
    rixsim::SimulatedCamera simulated;
    rixbench::start_camera(simulated);
    camera = &simulated;
    rixsim::set_parameter(simulated.sim(), kParameter, "Zorv");
    for (const char *const *name = kParameters; *name; name++)
        rixsim::set_parameter(simulated.sim(), *name, "value");
    if (argc == 4 && std::strcmp(argv[1], "--count") == 0) {
        const int status = count_under_callgrind(std::strtoul(argv[2], nullptr, 10), argv[3]);
        simulated.stop();
        return status;
    }

    gchar *self = g_file_read_link("/proc/self/exe", nullptr);
    if (!self)
        return 1;
    const int counter = open_instruction_counter();
    std::printf("instructions counted by %s\n",
                counter >= 0 ? "the processor's counter (perf_event_open)" : "callgrind (no processor counter here)");
    int status = 0;
    for (size_t index = 0; index < pairs().size(); index++) {
        const Pair &pair = pairs()[index];
        double base = -1, cand = -1;
        if (counter >= 0) {
            // In turns, the least of each: the counter counts this thread's
            // own instructions, which the load of the machine leaves alone.
            for (int turn = 0; turn < 10; turn++) {
                const double b = counted_instructions(counter, pair.baseline);
                const double c = counted_instructions(counter, pair.candidate);
                base = base < 0 ? b : std::min(base, b);
                cand = cand < 0 ? c : std::min(cand, c);
            }
        } else {
            base = callgrind_instructions(self, index, "baseline");
            cand = callgrind_instructions(self, index, "candidate");
        }
        const double cpu = bare_cpu_seconds(pair);
        if (base <= 0 || cand <= 0 || cpu <= 0) {
            std::printf("ratio %s, library's instructions / 5 us of the bare call's: not measured\n", pair.name);
            continue;
        }
        const double budget = base / cpu * kRegressionSeconds;
        const double added = cand - base;
        const double ratio = added / budget;
        const bool within = ratio <= 1;
        std::printf("figure %s, bare GDBus call: %.0f instructions, %.1f us of processor time, on the calling thread\n",
                    pair.name, base, cpu * 1e6);
        std::printf("figure %s, library: %.0f instructions (%+.0f, %.3f of the bare call's)\n", pair.name, cand,
                    added, cand / base);
        std::printf("figure %s, 5 us of the bare call's processor time: %.0f instructions\n", pair.name, budget);
        std::printf("ratio %s, library's instructions / 5 us of the bare call's: %.3f (limit 1.000) %s\n",
                    pair.name, ratio, within ? "ok" : "OVER");
        if (!within)
            status = 1;
    }
    if (counter >= 0)
        close(counter);
    g_free(self);
    simulated.stop();
    return status;
}
