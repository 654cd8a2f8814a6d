// SPDX-License-Identifier: MIT
/* The soak: threads making mixed calls of every family against the simulated
 * camera for a bounded time while another thread arms and disarms its faults
 * at random (an absent service, error answers, busy answers, replies of the
 * wrong type, slow answers, failures of the platform's stores and file
 * reader, the lens selection service gone). Every call must give a result
 * that its contract allows; at the end, with the faults cleared, every family must answer
 * normally again. Reports calls per second and the resident size after the
 * warm-up and at the end; run under AddressSanitizer by tools/soak, which
 * also checks for leaks at exit.
 *   rix-soak [SECONDS] [THREADS]       (default 60 s, 8 threads)
 * A duration or thread count that is not a number above 0 ends it with
 * status 2, before anything starts.
 * The families are in families.cpp, the faults in fault_armer.cpp, the
 * camera they run against in scenario.cpp. */
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

#include <event_producer_control.h>
#include <ws_conf.h>

#include "families.h"
#include "fault_armer.h"
#include "glib_holders.h"
#include "rixutil.h"
#include "scenario.h"
#include "simulated_camera.h"

namespace {

using namespace soak;

long resident_kib()
{
    long pages = 0, resident = 0;
    FILE *statm = std::fopen("/proc/self/statm", "r");
    if (statm) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

std::atomic<unsigned> criticals{0};

// The library's messages about failed calls are expected while faults are
// armed; a critical (a caller error) never is.
GLogWriterOutput count_criticals(GLogLevelFlags level, const GLogField *fields, gsize n_fields, gpointer)
{
    if (level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_ERROR)) {
        criticals++;
        g_log_writer_standard_streams(level, fields, n_fields, nullptr);
    }
    return G_LOG_WRITER_HANDLED;
}

// The resident size is taken this often while the soak is measured.
constexpr std::chrono::milliseconds kSampleInterval{500};
// The most it may grow, in KiB per minute: tight enough that a leak of the
// library's of 1 MiB a minute fails the soak, in the plain and the sanitizer
// build alike. The sanitizer's own records (allocation stacks, shadow) grow by
// about 700 KiB a minute of their own at the soak's pace, and a leaked block
// costs it more than its size: 2 KiB leaked 8.5 times a second grew a 2.5-minute
// run by about 1900 KiB a minute there, against 930 in the plain build (140
// without the leak). Judged only over a measured time this long: in a shorter
// run the heap's settling outweighs any slow leak, and only the growth as a
// whole is bounded (20% and 16 MiB).
#if defined(__SANITIZE_ADDRESS__)
constexpr double kMaxGrowthPerMinute = 1280;
#else
constexpr double kMaxGrowthPerMinute = 512;
#endif
constexpr double kGrowthJudgedAfter = 120;

/* The resident size's growth in KiB per minute: the slope of the least-squares
 * line through @samples (KiB, one per @interval seconds). A leak grows it
 * steadily; the allocator's and the sanitizer's own swings do not. */
double growth_per_minute(const std::vector<long> &samples, double interval)
{
    const size_t n = samples.size();
    if (n < 2)
        return 0;
    double mean_t = 0, mean_kib = 0;
    for (size_t i = 0; i < n; i++) {
        mean_t += i * interval / n;
        mean_kib += static_cast<double>(samples[i]) / n;
    }
    double covariance = 0, variance = 0;
    for (size_t i = 0; i < n; i++) {
        covariance += (i * interval - mean_t) * (samples[i] - mean_kib);
        variance += (i * interval - mean_t) * (i * interval - mean_t);
    }
    return covariance / variance * 60;
}

constexpr char kUsage[] = "usage: rix-soak [SECONDS] [THREADS]\n"
                          "Mixed calls of every family from THREADS threads (default 8, at most 256) for "
                          "SECONDS (default 60) under random faults.\n";

// SECONDS and THREADS from the command line; the first argument that is
// neither, or nullptr.
const char *parse_arguments(int argc, char **argv, double &seconds, int &thread_count)
{
    if (argc > 3)
        return argv[3];
    if (argc > 1) {
        char *end = nullptr;
        seconds = g_ascii_strtod(argv[1], &end);
        if (end == argv[1] || *end || !(seconds > 0) || seconds > 1e7)
            return argv[1];
    }
    if (argc > 2) {
        guint64 threads = 0;
        if (!g_ascii_string_to_unsigned(argv[2], 10, 1, 256, &threads, nullptr))
            return argv[2];
        thread_count = static_cast<int>(threads);
    }
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && (g_str_equal(argv[1], "--help") || g_str_equal(argv[1], "-h"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && g_str_equal(argv[1], "--version")) {
        std::printf("rix-soak %s\n", RIX_VERSION);
        return 0;
    }
    double seconds = 60;
    int thread_count = 8;
    if (const char *wrong = parse_arguments(argc, argv, seconds, thread_count)) {
        std::fprintf(stderr, "rix-soak: %s: SECONDS must be a number above 0, THREADS a whole number from 1 to 256\n%s",
                     wrong, kUsage);
        return 2;
    }
    g_log_set_writer_func(count_criticals, nullptr, nullptr);

    rixsim::SimulatedCamera camera;
    rix::ErrorPtr error;
    if (!camera.start(rix::out(error))) {
        std::fprintf(stderr, "soak: %s\n", error->message);
        return 1;
    }
    rixsim::Simulator &sim = camera.sim();
    set_scenario(sim);
    // The stand-in's record of calls would grow for the whole run.
    event_producer_control_record_calls(FALSE);
    rix::CharPtr root(g_dir_make_tmp("rix-soak-XXXXXX", nullptr));
    register_services(root.get());
    fill_certificate_store(root.get());
    fill_media_configuration(root.get());
    if (!media_store) {
        std::fprintf(stderr, "soak: the media configuration cannot be opened\n");
        return 1;
    }

    // The daemon's main-loop thread, which runs the privileged operations.
    GMainLoop *loop = g_main_loop_new(nullptr, FALSE);
    std::thread main_loop_thread([loop] { g_main_loop_run(loop); });

    std::atomic<bool> running{true}, measuring{false};
    std::vector<std::atomic<unsigned long>> calls(kFamilyCount), wrong(kFamilyCount);
    std::vector<std::thread> threads;
    for (int t = 0; t < thread_count; t++) {
        threads.emplace_back([&, t] {
            std::mt19937 random(t + 1);
            while (running) {
                size_t family = random() % kFamilyCount;
                bool allowed = kFamilies[family].call(false);
                if (measuring)
                    calls[family]++;
                if (!allowed)
                    wrong[family]++;
            }
        });
    }
    std::thread armer(arm_faults, std::ref(sim), std::cref(running));

    // The first tenth warms up (GLib's and gSOAP's one-time allocations, the
    // allocator's pools); the resident size is taken after it.
    auto warm_up = std::chrono::duration<double>(seconds / 10);
    std::this_thread::sleep_for(warm_up);
    auto start = std::chrono::steady_clock::now();
    auto end = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                           std::chrono::duration<double>(seconds) - warm_up);
    std::vector<long> resident{resident_kib()};
    measuring = true;
    for (auto next = start; (next += kSampleInterval) < end;) {
        std::this_thread::sleep_until(next);
        resident.push_back(resident_kib());
    }
    std::this_thread::sleep_until(end);
    measuring = false;
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    running = false;
    for (std::thread &thread : threads)
        thread.join();
    armer.join();

    // With the faults gone, every family answers as normal.
    set_scenario(sim);
    int failures = 0;
    unsigned long total = 0;
    std::printf("soak: %d threads, %.0f s measured after %.0f s of warm-up\n", thread_count, elapsed,
                warm_up.count());
    for (size_t f = 0; f < kFamilyCount; f++) {
        bool answers = kFamilies[f].call(true);
        total += calls[f];
        std::printf("  %-30s %9lu calls %8.1f/s, %lu not as documented, %s at the end\n", kFamilies[f].name,
                    calls[f].load(), calls[f] / elapsed, wrong[f].load(), answers ? "answers" : "DOES NOT ANSWER");
        failures += !answers + (wrong[f] > 0);
    }
    const double growth = growth_per_minute(resident, std::chrono::duration<double>(kSampleInterval).count());
    const bool judged_by_rate = elapsed >= kGrowthJudgedAfter;
    const bool flat = judged_by_rate ? growth <= kMaxGrowthPerMinute
                                     : resident.back() <= resident.front() + resident.front() / 5 + 16 * 1024;
    std::printf("  all families: %lu calls, %.1f calls/s\n", total, total / elapsed);
    std::printf("  resident size: %ld KiB after warm-up, %ld KiB at the end, growing %.0f KiB/min (%s, by %s)\n",
                resident.front(), resident.back(), growth, flat ? "flat" : "GREW",
                judged_by_rate ? "its rate" : "its total in a short run");
    std::printf("  PTZ camera count kept from the first read: %d\n", rix_util_ptz_nbr_of_cameras());
    std::printf("  critical messages: %u\n", criticals.load());
    failures += !flat + (criticals > 0);

    unregister_services();
    ws_conf_close(media_store);
    std::filesystem::remove_all(root.get());
    g_main_loop_quit(loop);
    main_loop_thread.join();
    g_main_loop_unref(loop);
    // The final calls may have left a monostable relay's timer pending: the
    // simulator's stop ends it, without a reset.
    camera.stop();
    std::printf("soak: %s\n", failures ? "FAILED" : "passed");
    return failures ? 1 : 0;
}

