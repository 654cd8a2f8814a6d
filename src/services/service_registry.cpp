// SPDX-License-Identifier: MIT
/* Registering and removing a service: its registry file, shared with the
 * daemon's other processes, and its capability producer in this process. */
#include "rixutil.h"

#include <cstddef>
#include <type_traits>

#include <glib/gstdio.h>

#include "capability_producers.h"
#include "glib_holders.h"
#include "log.h"
#include "regular_file.h"
#include "registry_files.h"

namespace {

using namespace rix::services;

// C callers fill and read the record themselves; its C name for the first
// member ("namespace") differs, its layout must not.
static_assert(std::is_standard_layout_v<RixServiceInfo> && offsetof(RixServiceInfo, namespace_uri) == 0 &&
                  offsetof(RixServiceInfo, quorb_xaddr) == 1 * sizeof(char *) &&
                  offsetof(RixServiceInfo, onvif_xaddr) == 2 * sizeof(char *) &&
                  offsetof(RixServiceInfo, capabilities) == 3 * sizeof(char *) &&
                  offsetof(RixServiceInfo, ver_major) == 3 * sizeof(char *) + sizeof(gpointer) &&
                  offsetof(RixServiceInfo, ver_minor) == offsetof(RixServiceInfo, ver_major) + sizeof(int) &&
                  sizeof(RixServiceInfo) == 3 * sizeof(char *) + sizeof(gpointer) + 2 * sizeof(int),
              "RixServiceInfo is three texts, the capabilities pointer, then two ints");

/* Only the owner may write: every process of the daemon runs as one user,
 * and a directory that others can write lets them plant the files that the
 * service listing advertises. */
constexpr int kDirectoryMode = 0755;

rix::KeyFilePtr service_key_file(const RixServiceInfo *info)
{
    rix::KeyFilePtr key_file(g_key_file_new());
    g_key_file_set_string(key_file.get(), kGroup, kNamespaceKey, info->namespace_uri);
    g_key_file_set_string(key_file.get(), kGroup, kQuorbXaddrKey, info->quorb_xaddr);
    g_key_file_set_string(key_file.get(), kGroup, kOnvifXaddrKey, info->onvif_xaddr);
    g_key_file_set_integer(key_file.get(), kGroup, kVerMajorKey, info->ver_major);
    g_key_file_set_integer(key_file.get(), kGroup, kVerMinorKey, info->ver_minor);
    return key_file;
}

void write_registry_file(const RixServiceInfo *info, const char *file_name)
{
    rix::KeyFilePtr key_file = service_key_file(info);
    rix::ErrorPtr error;
    gsize length = 0;
    rix::CharPtr text(g_key_file_to_data(key_file.get(), &length, rix::out(error)));
    if (!text) {
        RIX_LOG_WARNING("%srix_services_register_service: keyfile_err -- %s", error->message);
        return;
    }

    int made = g_mkdir_with_parents(registry_directory().c_str(), kDirectoryMode);
    if (made != 0) {
        RIX_LOG_WARNING("%srix_services_register_service: mkdir failed -- %d", made);
        return;
    }

    if (!g_file_set_contents(registry_file_path(file_name).c_str(), text.get(), static_cast<gssize>(length),
                             rix::out(error)))
        RIX_LOG_WARNING("%srix_services_register_service: file_err -- %s", error->message);
}

/* The namespace that registry file @path names, or NULL. */
rix::CharPtr registered_namespace(const std::string &path)
{
    gsize length = 0;
    rix::CharPtr contents = rix::read_regular_file(path.c_str(), rix::kConfigFileLimit, &length, nullptr);
    rix::KeyFilePtr key_file(g_key_file_new());
    if (!contents || !g_key_file_load_from_data(key_file.get(), contents.get(), length, G_KEY_FILE_NONE, nullptr))
        return nullptr;
    return rix::CharPtr(g_key_file_get_string(key_file.get(), kGroup, kNamespaceKey, nullptr));
}

} // namespace

extern "C" {

void rix_services_register_service(const RixServiceInfo *info, const char *file_name) noexcept
{
    if (!info || !info->namespace_uri || !info->quorb_xaddr || !info->onvif_xaddr || !file_name)
        return;
    /* Refused before anything is stored: a producer kept for a name that the
     * registry cannot hold could never be dropped again. */
    if (!registry_name_fits(file_name)) {
        RIX_LOG_WARNING("%srix_services_register_service: file_err -- %s", name_too_long_reason(file_name).c_str());
        return;
    }
    if (info->capabilities)
        store_producer(info->namespace_uri, reinterpret_cast<RixCapabilityProducer>(info->capabilities));
    write_registry_file(info, file_name);
}

void rix_services_unregister_service(const char *file_name) noexcept
{
    if (!file_name)
        return;
    std::string path = registry_file_path(file_name);
    bool removed = false;
    if (registry_name_fits(file_name)) {
        if (rix::CharPtr namespace_uri = registered_namespace(path))
            drop_producer(namespace_uri.get());
        removed = g_unlink(path.c_str()) == 0;
    }
    if (!removed)
        RIX_LOG_WARNING("%srix_services_unregister_service: failed to remove -- %s", path.c_str());
}

} // extern "C"
