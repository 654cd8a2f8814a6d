// SPDX-License-Identifier: MIT
/* Registry files: the input is the content of one ".conf" file in the
 * registry directory, listed with and without capabilities. Whatever the
 * content, the listing returns at most that one record, complete. */
#include <unistd.h>

#include <glib/gstdio.h>

#include "fuzz_input.h"
#include "rixutil.h"
#include "service_record.h"

namespace {

std::string fuzz_root;

// The directories made for the run go with it (the file is gone already).
void remove_root()
{
    for (const char *below : {"/var/run/rix/services", "/var/run/rix", "/var/run", "/var", ""})
        g_rmdir((fuzz_root + below).c_str());
}

const std::string &registry_directory()
{
    static const std::string directory = [] {
        // In memory where there is a tmpfs: every write of a registry file
        // is a file replaced, with its sync.
        if (g_file_test("/dev/shm", G_FILE_TEST_IS_DIR))
            g_setenv("TMPDIR", "/dev/shm", TRUE);
        char *root = g_dir_make_tmp("rix-fuzz-XXXXXX", nullptr);
        g_setenv("RIXUTIL_ROOT", root, TRUE);
        fuzz_root = root;
        std::atexit(remove_root);
        std::string path = fuzz_root + "/var/run/rix/services";
        g_mkdir_with_parents(path.c_str(), 0700);
        g_free(root);
        return path;
    }();
    return directory;
}

char *produce() { return g_strdup("<?xml version=\"1.0\"?><rixcap:Capabilities/>"); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    rixfuzz::silence_logging();
    const std::string file = registry_directory() + "/fuzzed.conf";
    std::string content(reinterpret_cast<const char *>(data), size);
    if (!g_file_set_contents(file.c_str(), content.data(), static_cast<gssize>(content.size()), nullptr))
        return 0;

    for (gboolean with_capabilities : {gboolean(FALSE), gboolean(TRUE)}) {
        GArray *services = g_array_new(FALSE, FALSE, sizeof(RixServiceInfo *));
        rix_services_get_services(services, with_capabilities);
        rixfuzz::require(services->len <= 1, "one file gives at most one record", content);
        for (guint i = 0; i < services->len; i++) {
            RixServiceInfo *info = g_array_index(services, RixServiceInfo *, i);
            rixfuzz::require(info->namespace_uri && info->quorb_xaddr && info->onvif_xaddr,
                             "a listed record has its three texts", content);
            rixfuzz::require(!info->capabilities || with_capabilities, "capabilities only when asked for",
                             content);
            // The listing hands a producer's text to the namespace's record:
            // register one for the next round with capabilities.
            RixServiceInfo again = *info;
            again.capabilities = reinterpret_cast<gpointer>(produce);
            rix_services_register_service(&again, "fuzzed.conf");
            rixtest::free_service_record(info);
        }
        g_array_free(services, TRUE);
        // The registration rewrote the file: put the input back.
        g_file_set_contents(file.c_str(), content.data(), static_cast<gssize>(content.size()), nullptr);
    }
    rix_services_unregister_service("fuzzed.conf");
    return 0;
}
