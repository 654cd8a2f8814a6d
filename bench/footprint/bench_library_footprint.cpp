/* Figures of the library itself, to keep rather than limits: its stripped
 * size, and what loading it (with the platform libraries it needs, lazily
 * bound as a daemon links it) adds to a process that already has what the
 * daemon links anyway (GLib, GIO, gSOAP, the daemon's bindings, OpenSSL):
 * resident memory and time, each the median over fresh processes, since a
 * library loads once per process. */
#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include <gio/gio.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <openssl/ssl.h>

#include "rixsoapH.h"

namespace {

constexpr int kProcesses = 21;
constexpr char kChild[] = "--load-once";

long resident_kb()
{
    long size = 0, resident = 0;
    FILE *statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return -1;
    if (std::fscanf(statm, "%ld %ld", &size, &resident) != 2)
        resident = -1;
    std::fclose(statm);
    return resident < 0 ? -1 : resident * (sysconf(_SC_PAGESIZE) / 1024);
}

double now_us()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

// In a fresh process: loads the library once and prints the time it took and
// the resident memory it added.
int load_once()
{
    // What the daemon has before it loads the library, made to be used.
    struct soap *soap = soap_new();
    SSL_CTX *ssl = SSL_CTX_new(TLS_method());
    GObject *object = static_cast<GObject *>(g_object_new(G_TYPE_OBJECT, nullptr));
    g_object_unref(object);
    (void)g_io_error_quark();

    long before_kb = resident_kb();
    double start = now_us();
    void *library = dlopen(RIXUTIL_LIBRARY, RTLD_LAZY | RTLD_LOCAL);
    double took = now_us() - start;
    long after_kb = resident_kb();
    if (!library) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    std::printf("%.1f %ld\n", took, after_kb - before_kb);
    SSL_CTX_free(ssl);
    soap_free(soap);
    return 0;
}

// The size of the library once stripped, as it is installed on the camera.
long stripped_size()
{
    gchar *directory = g_dir_make_tmp("rixutil-strip-XXXXXX", nullptr);
    if (!directory)
        return -1;
    gchar *stripped = g_build_filename(directory, "librixutil.so", nullptr);
    gchar *strip_argv[] = {const_cast<gchar *>("strip"), const_cast<gchar *>("-o"), stripped,
                           const_cast<gchar *>(RIXUTIL_LIBRARY), nullptr};
    gint wait_status = 0;
    GError *error = nullptr;
    struct stat file {};
    long size = -1;
    if (g_spawn_sync(nullptr, strip_argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, nullptr,
                     &wait_status, &error) &&
        g_spawn_check_wait_status(wait_status, &error) && stat(stripped, &file) == 0)
        size = file.st_size;
    if (error) {
        std::fprintf(stderr, "strip: %s\n", error->message);
        g_error_free(error);
    }
    g_remove(stripped);
    g_rmdir(directory);
    g_free(stripped);
    g_free(directory);
    return size;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], kChild) == 0)
        return load_once();

    long stripped_bytes = stripped_size();
    if (stripped_bytes < 0)
        return 1;
    std::vector<double> times, residents;
    for (int i = 0; i < kProcesses; i++) {
        gchar *child_argv[] = {argv[0], const_cast<gchar *>(kChild), nullptr};
        gchar *output = nullptr;
        gint wait_status = 0;
        GError *error = nullptr;
        if (!g_spawn_sync(nullptr, child_argv, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, &output, nullptr,
                          &wait_status, &error) ||
            !g_spawn_check_wait_status(wait_status, &error)) {
            std::fprintf(stderr, "loading the library: %s\n", error->message);
            g_error_free(error);
            g_free(output);
            return 1;
        }
        double took = 0, resident = 0;
        if (std::sscanf(output, "%lf %lf", &took, &resident) == 2) {
            times.push_back(took);
            residents.push_back(resident);
        }
        g_free(output);
    }
    if (times.empty())
        return 1;
    std::printf("figure stripped size of librixutil: %.1f KB\n", stripped_bytes / 1024.0);
    std::printf("figure loading librixutil, resident memory added: %.0f KB (median of %zu processes)\n",
                median(residents), residents.size());
    std::printf("figure loading librixutil, time: %.0f us (median of %zu processes)\n", median(times),
                times.size());
    return 0;
}
