// SPDX-License-Identifier: MIT
/* Figures of the library itself, to keep rather than limits: its stripped
 * size and the text and data in it, and what loading it (with the platform
 * libraries it needs, lazily bound as a daemon links it) into a process that
 * already has what the daemon links anyway (GLib, GIO, gSOAP, the daemon's
 * bindings, OpenSSL) costs: the private memory of the library's own
 * mappings (the pages the process made its own by writing them, what each
 * daemon process pays for it; file pages are shared with every other
 * process) and the time, each the median over fresh
 * processes, since a library loads once per process. */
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

#include "arguments.h"
#include "rixsoapH.h"

namespace {

constexpr int kProcesses = 21;
constexpr char kChild[] = "--load-once";

/* The private memory of this process's mappings of @library, in KB: their
 * anonymous pages, those copied on write. Not Private_Dirty, which also
 * counts file pages not yet written back to disk, as a freshly linked
 * library's are. */
long private_kb(const char *library)
{
    FILE *smaps = std::fopen("/proc/self/smaps", "r");
    if (!smaps)
        return -1;
    char line[4096];
    bool ours = false;
    long total = 0;
    while (std::fgets(line, sizeof line, smaps)) {
        long kb = 0;
        // A mapping's first line: "start-end perms offset dev inode [path]".
        if (std::strchr(line, '-') && std::strchr(line, '-') < std::strchr(line, ' ')) {
            ours = std::strstr(line, library) != nullptr;
        } else if (ours && std::sscanf(line, "Anonymous: %ld kB", &kb) == 1) {
            total += kb;
        }
    }
    std::fclose(smaps);
    return total;
}

double now_us()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

// In a fresh process: loads the library once and prints the time it took and
// the private memory of the library's own mappings.
int load_once()
{
    // What the daemon has before it loads the library, made to be used.
    struct soap *soap = soap_new();
    SSL_CTX *ssl = SSL_CTX_new(TLS_method());
    GObject *object = static_cast<GObject *>(g_object_new(G_TYPE_OBJECT, nullptr));
    g_object_unref(object);
    (void)g_io_error_quark();

    double start = now_us();
    void *library = dlopen(RIXUTIL_LIBRARY, RTLD_LAZY | RTLD_LOCAL);
    double took = now_us() - start;
    if (!library) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    gchar *name = g_path_get_basename(RIXUTIL_LIBRARY);
    std::printf("%.1f %ld\n", took, private_kb(name));
    g_free(name);
    SSL_CTX_free(ssl);
    soap_free(soap);
    return 0;
}

// Runs @argv; its standard output (free with g_free), or NULL.
gchar *run(gchar **argv)
{
    gchar *output = nullptr;
    gint wait_status = 0;
    GError *error = nullptr;
    if (!g_spawn_sync(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &output, nullptr,
                      &wait_status, &error) ||
        !g_spawn_check_wait_status(wait_status, &error)) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error->message);
        g_error_free(error);
        g_free(output);
        return nullptr;
    }
    return output;
}

struct Sizes {
    long file = -1;          // the stripped file
    long text_and_data = -1; // its loadable text and data, as size(1) counts them
};

// The library once stripped, as it is installed on the camera.
Sizes stripped_sizes()
{
    Sizes sizes;
    gchar *directory = g_dir_make_tmp("rixutil-strip-XXXXXX", nullptr);
    if (!directory)
        return sizes;
    gchar *stripped = g_build_filename(directory, "librixutil.so", nullptr);
    gchar *strip_argv[] = {const_cast<gchar *>("strip"), const_cast<gchar *>("-o"), stripped,
                           const_cast<gchar *>(RIXUTIL_LIBRARY), nullptr};
    gchar *size_argv[] = {const_cast<gchar *>("size"), stripped, nullptr};
    struct stat file {};
    gchar *stripped_output = run(strip_argv);
    if (stripped_output && stat(stripped, &file) == 0) {
        sizes.file = file.st_size;
        // "   text    data     bss     dec     hex filename", then the figures.
        gchar *table = run(size_argv);
        const char *figures = table ? std::strchr(table, '\n') : nullptr;
        long text = 0, data = 0;
        if (figures && std::sscanf(figures, "%ld %ld", &text, &data) == 2)
            sizes.text_and_data = text + data;
        g_free(table);
    }
    g_free(stripped_output);
    g_remove(stripped);
    g_rmdir(directory);
    g_free(stripped);
    g_free(directory);
    return sizes;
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
    if (int status = rixbench::plain_arguments(argc, argv, "[--version]"); status >= 0)
        return status;

    const Sizes sizes = stripped_sizes();
    if (sizes.file < 0 || sizes.text_and_data < 0)
        return 1;
    std::vector<double> times, memory;
    for (int i = 0; i < kProcesses; i++) {
        gchar *child_argv[] = {argv[0], const_cast<gchar *>(kChild), nullptr};
        gchar *output = run(child_argv);
        if (!output)
            return 1;
        double took = 0, private_memory = 0;
        if (std::sscanf(output, "%lf %lf", &took, &private_memory) == 2 && private_memory >= 0) {
            times.push_back(took);
            memory.push_back(private_memory);
        }
        g_free(output);
    }
    if (times.empty())
        return 1;
    std::printf("figure stripped size of librixutil: %.1f KB\n", sizes.file / 1024.0);
    std::printf("figure text and data of the stripped librixutil: %.1f KB\n", sizes.text_and_data / 1024.0);
    std::printf("figure loading librixutil, its private memory: %.0f KB (median of %zu processes)\n",
                median(memory), memory.size());
    std::printf("figure loading librixutil, time: %.0f us (median of %zu processes)\n", median(times),
                times.size());
    return 0;
}
