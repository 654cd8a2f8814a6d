/* The soak: threads making mixed calls of every family against the simulated
 * camera for a bounded time while another thread arms and disarms its faults
 * at random (an absent service, error answers, busy answers, replies of the
 * wrong type, slow answers). Every call must give a result that its contract
 * allows; at the end, with the faults cleared, every family must answer
 * normally again. Reports calls per second and the resident size after the
 * warm-up and at the end; run under AddressSanitizer by tools/soak, which
 * also checks for leaks at exit.
 *   rix-soak [SECONDS] [THREADS]
 * A family is one line of kFamilies: a name and a call that says whether its
 * result was one of those its contract allows. */
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <glib/gstdio.h>

#include "glib_holders.h"
#include "rixsoapH.h"
#include "rixutil.h"
#include "service_record.h"
#include "simulated_camera.h"

namespace {

using rixsim::Fault;

constexpr const char *kParameter = "root.Soak.Value";
constexpr const char *kParameterValue = "soak";
constexpr const char *kWritable = "root.Soak.Written";
constexpr const char *kStorageId = "SD_DISK";
constexpr const char *kMountDir = "/mnt/SD_DISK";
constexpr const char *kPropertyBus = "com.zorv.Soak";
constexpr const char *kPropertyPath = "/com/zorv/Soak";
constexpr const char *kPropertyInterface = "com.zorv.Soak.Thing";
constexpr int kRegisteredServices = 3;

// Each call says whether its result is one that the contract allows; with
// @healthy (no fault armed) only the normal answer is.
using Call = bool (*)(bool healthy);

bool read_parameter(bool healthy)
{
    rix::CharPtr value(rix_util_get_parameter(kParameter));
    return value ? std::strcmp(value.get(), kParameterValue) == 0 : !healthy;
}

bool read_parameters(bool healthy)
{
    gchar *names[] = {const_cast<gchar *>(kParameter), const_cast<gchar *>("root.Soak.Missing"), nullptr};
    rix::VariantPtr value(rix_util_get_parameters(names));
    if (!value)
        return !healthy;
    return !healthy || g_variant_is_of_type(value.get(), G_VARIANT_TYPE("a{ss}"));
}

bool write_parameter(bool healthy)
{
    int result = rix_util_set_parameter(kWritable, "1");
    return result == 0 || (!healthy && result == -1);
}

bool read_property(bool healthy)
{
    rix::ErrorPtr error;
    rix::VariantPtr value(
        rix_util_get_dbus_parameter0(kPropertyBus, kPropertyPath, kPropertyInterface, "Count", rix::out(error)));
    if (!value)
        return error && !healthy;
    return !error && g_variant_is_of_type(value.get(), G_VARIANT_TYPE_INT32) && g_variant_get_int32(value.get()) == 3;
}

bool write_property(bool healthy)
{
    gboolean written = rix_util_set_dbus_parameter(kPropertyBus, kPropertyPath,
                                                   g_variant_new("(ssv)", kPropertyInterface, "Count",
                                                                 g_variant_new_int32(3)));
    return written || !healthy;
}

bool mount_dir(bool healthy)
{
    char *dir = nullptr;
    rix::ErrorPtr error;
    if (!rix_util_get_storage_mount_dir(kStorageId, &dir, rix::out(error)))
        return error && !dir && !healthy;
    rix::CharPtr owned(dir);
    return !error && std::strcmp(dir, kMountDir) == 0;
}

bool recording_path(bool healthy)
{
    char *path = nullptr;
    rix::ErrorPtr error;
    if (!rix_util_get_onvif_recordings_config_file_path(&path, rix::out(error)))
        return error && !path && !healthy;
    rix::CharPtr owned(path);
    return !error && g_str_has_prefix(path, kMountDir);
}

bool build_fault(bool)
{
    struct soap *soap = soap_new();
    soap->version = 2;
    soap_fault_device_management(soap, 32, "relay \xe9<7>");
    char *code = nullptr, *subcode = nullptr, *sub_subcode = nullptr, *reason = nullptr;
    xsoap_get_soap_fault_message(soap, &code, &subcode, &sub_subcode, &reason);
    bool good = sub_subcode && std::strcmp(sub_subcode, "ter:RelayToken") == 0 &&
                std::strcmp(soap->fault->SOAP_ENV__Detail->__any,
                            "<SOAP-ENV:Text>relay \xef\xbf\xbd&lt;7&gt;</SOAP-ENV:Text>") == 0;
    for (char *text : {code, subcode, sub_subcode, reason})
        g_free(text);
    soap_destroy(soap);
    soap_end(soap);
    soap_free(soap);
    return good;
}

bool convert_values(bool)
{
    int seconds = 0;
    gboolean failed = TRUE;
    rix::CharPtr written(rix_convert_seconds_to_xsd_duration(90061));
    return rix_parse_xsd_duration("P1DT1H1M1S", &seconds) == 0 && seconds == 90061 &&
           std::strcmp(written.get(), "P1DT1H1M1S") == 0 && string_to_gint(" -42", &failed) == -42 && !failed &&
           rix_validate_dns_name("camera.example") == 0 && rix_validate_ipv4_address("192.168.0.90", 24) == 0;
}

bool list_services(bool)
{
    GArray *services = g_array_new(FALSE, FALSE, sizeof(RixServiceInfo *));
    rix_services_get_services(services, TRUE);
    bool good = services->len == kRegisteredServices;
    for (guint i = 0; i < services->len; i++) {
        RixServiceInfo *info = g_array_index(services, RixServiceInfo *, i);
        good = good && info->capabilities && std::strcmp(static_cast<char *>(info->capabilities), "<cap/>") == 0;
        rixtest::free_service_record(info);
    }
    g_array_free(services, TRUE);
    return good;
}

bool send_media_events(bool healthy)
{
    bool sent = rix_send_profile_changed_event("profile_1") &&
                rix_send_configuration_changed_event("video_source_1", "VideoSource");
    return sent || !healthy;
}

struct Family {
    const char *name;
    Call call;
};

const Family kFamilies[] = {
    {"parameter read", read_parameter},
    {"parameter batch read", read_parameters},
    {"privileged parameter write", write_parameter},
    {"D-Bus property read", read_property},
    {"D-Bus property write", write_property},
    {"storage mount directory", mount_dir},
    {"recording configuration path", recording_path},
    {"fault build and read-back", build_fault},
    {"value formats", convert_values},
    {"service listing", list_services},
    {"media event send", send_media_events},
};
constexpr size_t kFamilyCount = sizeof kFamilies / sizeof kFamilies[0];

// The methods whose answers the armer spoils, and the services it removes.
const std::pair<const char *, const char *> kFaultyMethods[] = {
    {rixsim::kParameterInterface, "GetParameter"},
    {rixsim::kParameterInterface, "GetParameters"},
    {rixsim::kParameterInterface, "SimSetParameter"},
    {rixsim::kStorageInterface, "GetStorageInfo"},
    {rixsim::kPropertiesInterface, "Get"},
    {rixsim::kPropertiesInterface, "Set"},
};
const char *const kRemovableServices[] = {rixsim::kParameterBusName, rixsim::kStorageBusName, kPropertyBus};

Fault random_fault(std::mt19937 &random)
{
    switch (random() % 4) {
    case 0:
        return Fault::error("com.zorv.Error.Failed", "failed");
    case 1:
        return Fault::error("com.zorv.Error.Busy", "busy");
    case 2:
        return Fault::wrong_type(g_variant_new("(iu)", 7, 8u));
    default:
        return Fault::slow(50 + random() % 200);
    }
}

void arm_faults(rixsim::Simulator &sim, const std::atomic<bool> &running)
{
    std::mt19937 random(20240611);
    while (running) {
        if (random() % 5 == 0) {
            const char *service = kRemovableServices[random() % G_N_ELEMENTS(kRemovableServices)];
            sim.set_service_present(service, false);
            g_usleep(20000 + random() % 80000);
            sim.set_service_present(service, true);
        } else {
            const auto &[interface, method] = kFaultyMethods[random() % G_N_ELEMENTS(kFaultyMethods)];
            if (random() % 2)
                sim.arm_fault(interface, method, random_fault(random));
            else
                sim.clear_fault(interface, method);
        }
        g_usleep(10000 + random() % 40000);
        sim.clear_calls(); // the log would grow for the whole run
    }
    sim.clear_faults();
    for (const char *service : kRemovableServices)
        sim.set_service_present(service, true);
}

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

char *produce_capabilities() { return g_strdup("<?xml version=\"1.0\"?><cap/>"); }

void set_scenario(rixsim::Simulator &sim)
{
    sim.reset();
    sim.set_parameter(kParameter, kParameterValue);
    sim.set_parameter(kWritable, "0");
    sim.set_parameter("root.Recording.DefaultDiskId", kStorageId);
    sim.set_storage({kStorageId, kMountDir});
    sim.set_property(kPropertyBus, kPropertyPath, kPropertyInterface, "Count", g_variant_new_int32(3));
}

void register_services(const std::string &root)
{
    g_setenv("RIXUTIL_ROOT", root.c_str(), TRUE);
    for (int i = 0; i < kRegisteredServices; i++) {
        std::string namespace_uri = "urn:soak:" + std::to_string(i);
        RixServiceInfo info{const_cast<char *>(namespace_uri.c_str()), const_cast<char *>("http://quorb/x"),
                            const_cast<char *>("http://cam/onvif/x"),
                            reinterpret_cast<gpointer>(produce_capabilities), 1, i};
        rix_services_register_service(&info, ("soak" + std::to_string(i) + ".conf").c_str());
    }
}

void unregister_services()
{
    for (int i = 0; i < kRegisteredServices; i++)
        rix_services_unregister_service(("soak" + std::to_string(i) + ".conf").c_str());
}

} // namespace

int main(int argc, char **argv)
{
    const double seconds = argc > 1 ? g_ascii_strtod(argv[1], nullptr) : 60;
    const int thread_count = argc > 2 ? atoi(argv[2]) : 8;
    g_log_set_writer_func(count_criticals, nullptr, nullptr);

    rixsim::SimulatedCamera camera;
    rix::ErrorPtr error;
    if (!camera.start(rix::out(error))) {
        std::fprintf(stderr, "soak: %s\n", error->message);
        return 1;
    }
    rixsim::Simulator &sim = camera.sim();
    set_scenario(sim);
    rix::CharPtr root(g_dir_make_tmp("rix-soak-XXXXXX", nullptr));
    register_services(root.get());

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
    long rss_start = resident_kib();
    auto start = std::chrono::steady_clock::now();
    measuring = true;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds) - warm_up);
    measuring = false;
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    long rss_end = resident_kib();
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
    // Growth that a leak per call would show, with room for the allocator's
    // and the sanitizer's own fluctuations.
    bool flat = rss_end <= rss_start + rss_start / 5 + 16 * 1024;
    std::printf("  all families: %lu calls, %.1f calls/s\n", total, total / elapsed);
    std::printf("  resident size: %ld KiB after warm-up, %ld KiB at the end (%s)\n", rss_start, rss_end,
                flat ? "flat" : "GREW");
    std::printf("  critical messages: %u\n", criticals.load());
    failures += !flat + (criticals > 0);

    unregister_services();
    g_rmdir((std::string(root.get()) + "/var/run/rix/services").c_str());
    g_main_loop_quit(loop);
    main_loop_thread.join();
    g_main_loop_unref(loop);
    camera.stop();
    std::printf("soak: %s\n", failures ? "FAILED" : "passed");
    return failures ? 1 : 0;
}
