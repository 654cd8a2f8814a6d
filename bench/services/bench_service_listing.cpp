// SPDX-License-Identifier: MIT
/* The service listing against what a daemon would write without the
 * library: a plain GKeyFile listing of the same folder (every ".conf" file
 * loaded and its five keys read into the same records), for registries of
 * 10, 100, 1000 and 10,000 files, and what each costs per service. File
 * reads drift with the load of the machine: the two listings are measured
 * in turn in one benchmark, repeated and interleaved with the others, and
 * medians are compared. */
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <glib.h>

#include "ratio.h"
#include "rixutil.h"
#include "service_files.h"

namespace {

constexpr int kSizes[] = {10, 100, 1000, 10000};

rixbench::ServiceRegistries *registries;

// Appends a record per readable registry file of @folder, as the library
// does: the file's three texts and two integers, nothing else.
void plain_keyfile_listing(const std::string &folder, GArray *services)
{
    GDir *dir = g_dir_open(folder.c_str(), 0, nullptr);
    if (!dir)
        return;
    while (const gchar *name = g_dir_read_name(dir)) {
        if (!g_str_has_suffix(name, ".conf"))
            continue;
        gchar *path = g_build_filename(folder.c_str(), name, nullptr);
        GKeyFile *file = g_key_file_new();
        GError *error = nullptr;
        if (g_key_file_load_from_file(file, path, G_KEY_FILE_NONE, nullptr)) {
            auto *info = g_new0(RixServiceInfo, 1);
            info->namespace_uri = g_key_file_get_string(file, "SERVICE", "NAMESPACE", &error);
            info->quorb_xaddr = g_key_file_get_string(file, "SERVICE", "QUORB_XADDR", error ? nullptr : &error);
            info->onvif_xaddr = g_key_file_get_string(file, "SERVICE", "ONVIF_XADDR", error ? nullptr : &error);
            info->ver_major = g_key_file_get_integer(file, "SERVICE", "VER_MAJOR", error ? nullptr : &error);
            info->ver_minor = g_key_file_get_integer(file, "SERVICE", "VER_MINOR", error ? nullptr : &error);
            if (error) {
                g_clear_error(&error);
                g_free(info->namespace_uri);
                g_free(info->quorb_xaddr);
                g_free(info->onvif_xaddr);
                g_free(info);
            } else {
                g_array_append_val(services, info);
            }
        }
        g_key_file_free(file);
        g_free(path);
    }
    g_dir_close(dir);
}

std::string listing_name(int size)
{
    return "list_services/" + std::to_string(size);
}

std::string services(int size)
{
    return std::to_string(size) + " services";
}

// Lists the registry of @size with @list; false unless every service came.
template <typename List> bool listed_whole(int size, List list)
{
    GArray *listed = g_array_new(FALSE, FALSE, sizeof(RixServiceInfo *));
    list(listed);
    const bool complete = listed->len == static_cast<guint>(size);
    rixbench::free_service_records(listed);
    g_array_free(listed, TRUE);
    return complete;
}

void register_listing(int size)
{
    const std::string folder = registries->folder(size);
    rixbench::register_pair(
        listing_name(size),
        [size, folder] { return listed_whole(size, [&](GArray *a) { plain_keyfile_listing(folder, a); }); },
        [size] {
            registries->use(size);
            return listed_whole(size, [](GArray *a) { rix_services_get_services(a, FALSE); });
        });
}

} // namespace

int main(int argc, char **argv)
{
    rixbench::ServiceRegistries made;
    if (!made.ok())
        return 1;
    registries = &made;
    std::vector<rixbench::Ratio> ratios;
    std::vector<rixbench::Figure> figures;
    for (int size : kSizes) {
        made.add(size, nullptr);
        register_listing(size);
        ratios.push_back(rixbench::pair_ratio("listing of " + services(size) + " / plain GKeyFile listing",
                                              listing_name(size), 1.0));
        figures.push_back({"listing of " + services(size) + ", per service",
                           rixbench::pair_candidate(listing_name(size)), static_cast<double>(size)});
        figures.push_back({"plain GKeyFile listing of " + services(size) + ", per service",
                           rixbench::pair_baseline(listing_name(size)), static_cast<double>(size)});
    }
    return rixbench::run_interleaved(argc, argv, ratios, figures);
}
