// SPDX-License-Identifier: MIT
/* Listing the registered services: one record per readable registry file,
 * with the capabilities that this process's producers give. */
#include "rixutil.h"

#include <dirent.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "capability_producers.h"
#include "glib_holders.h"
#include "log.h"
#include "precondition.h"
#include "regular_file.h"
#include "registry_files.h"

namespace {

using namespace rix::services;

constexpr char kRegistrySuffix[] = ".conf";

struct DirectoryCloser {
    void operator()(DIR *directory) const { closedir(directory); }
};
using DirectoryPtr = std::unique_ptr<DIR, DirectoryCloser>;

void log_listing_error(const char *reason)
{
    RIX_LOG_WARNING("%srix_services_get_service: err -- %s", reason);
}

/* A copy of the producer's text without a leading XML declaration: one that
 * begins within the first 7 characters and is closed somewhere. */
char *capability_text(const char *produced)
{
    if (g_strstr_len(produced, 7, "<?xml")) {
        if (const char *end = std::strstr(produced, "?>"))
            return g_strdup(end + 2);
    }
    return g_strdup(produced);
}

char *capabilities_of(const char *namespace_uri)
{
    RixCapabilityProducer producer = find_producer(namespace_uri);
    if (!producer)
        return nullptr;
    rix::CharPtr produced(producer());
    return produced ? capability_text(produced.get()) : nullptr;
}

/* A service record whose texts are released with it until it is handed on. */
struct ServiceRecord {
    rix::CharPtr namespace_uri, quorb_xaddr, onvif_xaddr, capabilities;
    int ver_major = 0, ver_minor = 0;

    RixServiceInfo *release()
    {
        RixServiceInfo *info = g_new0(RixServiceInfo, 1);
        info->namespace_uri = namespace_uri.release();
        info->quorb_xaddr = quorb_xaddr.release();
        info->onvif_xaddr = onvif_xaddr.release();
        info->capabilities = capabilities.release();
        info->ver_major = ver_major;
        info->ver_minor = ver_minor;
        return info;
    }
};

bool read_text(GKeyFile *key_file, const char *key, rix::CharPtr &text)
{
    rix::ErrorPtr error;
    text.reset(g_key_file_get_string(key_file, kGroup, key, rix::out(error)));
    if (!text)
        log_listing_error(error->message);
    return text != nullptr;
}

bool read_integer(GKeyFile *key_file, const char *key, int &value)
{
    rix::ErrorPtr error;
    value = g_key_file_get_integer(key_file, kGroup, key, rix::out(error));
    if (error)
        log_listing_error(error->message);
    return !error;
}

/* The record of the registry file @name in the directory open as
 * @directory_fd, or NULL (logged) when it cannot be read or lacks a key. */
RixServiceInfo *read_service(int directory_fd, const char *name, gboolean with_capabilities)
{
    if (!registry_name_fits(name)) {
        log_listing_error(name_too_long_reason(name).c_str());
        return nullptr;
    }
    // Opened relative to the directory: no walk of the whole path per file.
    std::string path = registry_file_path(name);
    gsize length = 0;
    rix::ErrorPtr error;
    rix::CharPtr contents = rix::read_regular_file_at(directory_fd, name, path.c_str(), rix::kConfigFileLimit,
                                                      &length, rix::out(error));
    if (!contents) {
        log_listing_error(error->message);
        return nullptr;
    }
    if (length == 0) {
        RIX_LOG_WARNING("%srix_services_get_service: err -- no data size in %s", path.c_str());
        return nullptr;
    }
    rix::KeyFilePtr key_file(g_key_file_new());
    if (!g_key_file_load_from_data(key_file.get(), contents.get(), length, G_KEY_FILE_NONE, rix::out(error))) {
        log_listing_error(error->message);
        return nullptr;
    }

    ServiceRecord record;
    if (!read_text(key_file.get(), kNamespaceKey, record.namespace_uri) ||
        !read_text(key_file.get(), kQuorbXaddrKey, record.quorb_xaddr) ||
        !read_text(key_file.get(), kOnvifXaddrKey, record.onvif_xaddr))
        return nullptr;
    if (with_capabilities)
        record.capabilities.reset(capabilities_of(record.namespace_uri.get()));
    if (!read_integer(key_file.get(), kVerMajorKey, record.ver_major) ||
        !read_integer(key_file.get(), kVerMinorKey, record.ver_minor))
        return nullptr;
    return record.release();
}

} // namespace

extern "C" {

void rix_services_get_services(GArray *services, gboolean with_capabilities) noexcept
{
    RIX_RETURN_IF_FAIL(services != NULL);

    const std::string path = registry_directory();
    DirectoryPtr directory(opendir(path.c_str()));
    if (!directory) {
        int saved = errno;
        rix::CharPtr reason(g_strdup_printf("Error opening directory “%s”: %s", path.c_str(), g_strerror(saved)));
        log_listing_error(reason.get());
        return;
    }
    const int directory_fd = dirfd(directory.get());
    while (const struct dirent *entry = readdir(directory.get())) {
        const char *name = entry->d_name;
        if (!g_str_has_suffix(name, kRegistrySuffix))
            continue;
        if (RixServiceInfo *info = read_service(directory_fd, name, with_capabilities))
            g_array_append_val(services, info);
    }
}

} // extern "C"
