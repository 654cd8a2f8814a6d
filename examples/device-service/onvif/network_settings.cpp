// SPDX-License-Identifier: MIT
#include "onvif/network_settings.h"

#include <cstdlib>
#include <mutex>

#include <glib/gstdio.h>

namespace rixdevice {

namespace {

constexpr const char *kHostnameGroup = "Hostname";
constexpr const char *kDnsGroup = "DNS";

// Taken by the four public functions, not by load() or save(), which count on the caller holding
// it. std::mutex is not recursive, so a helper that locked it again would deadlock.
std::mutex g_lock;

std::string settings_path()
{
    // Read again on each call. With RIXUTIL_ROOT set to /tmp/x the file is
    // /tmp/x/var/lib/rix-device-service/network.conf; unset, the path starts at /var.
    const char *root = std::getenv("RIXUTIL_ROOT");
    return std::string(root ? root : "") + "/var/lib/rix-device-service/network.conf";
}

// The file as it is now; an empty key file when there is none yet or it
// cannot be read (the defaults then stand).
GKeyFile *load()
{
    // The caller owns the key file and must unref it on every path.
    GKeyFile *file = g_key_file_new();
    // KEEP_COMMENTS carries comments in the file through the next save(), which rewrites the whole
    // text.
    g_key_file_load_from_file(file, settings_path().c_str(), G_KEY_FILE_KEEP_COMMENTS, nullptr);
    return file;
}

bool save(GKeyFile *file, GError **error)
{
    std::string path = settings_path();
    gchar *folder = g_path_get_dirname(path.c_str());
    // Also returns 0 when the folder already exists, so only a real failure stops the save.
    bool made = g_mkdir_with_parents(folder, 0755) == 0;
    g_free(folder);
    if (!made) {
        g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_FAILED, "cannot make the folder of %s", path.c_str());
        return false;
    }
    gsize length = 0;
    gchar *data = g_key_file_to_data(file, &length, nullptr);
    // CONSISTENT keeps a half-written file from being seen; DURABLE also syncs the data to disk,
    // so that the new content survives a crash.
    bool ok = g_file_set_contents_full(path.c_str(), data, static_cast<gssize>(length),
                                       static_cast<GFileSetContentsFlags>(G_FILE_SET_CONTENTS_CONSISTENT |
                                                                          G_FILE_SET_CONTENTS_DURABLE),
                                       0644, error);
    g_free(data);
    return ok;
}

std::vector<std::string> list(GKeyFile *file, const char *group, const char *key)
{
    std::vector<std::string> values;
    // NULL when the group or key is missing. The loop and g_strfreev() both accept that, so the
    // result is an empty vector.
    gchar **texts = g_key_file_get_string_list(file, group, key, nullptr, nullptr);
    for (gchar **text = texts; text && *text; text++)
        values.emplace_back(*text);
    g_strfreev(texts);
    return values;
}

void set_list(GKeyFile *file, const char *group, const char *key, const std::vector<std::string> &values)
{
    // Borrowed pointers into the strings of values, valid only while those stay unchanged; the key
    // file stores its own text.
    std::vector<const char *> texts;
    for (const std::string &value : values)
        texts.push_back(value.c_str());
    g_key_file_set_string_list(file, group, key, texts.data(), texts.size());
}

} // namespace

std::string stored_hostname()
{
    std::lock_guard<std::mutex> lock(g_lock);
    GKeyFile *file = load();
    gchar *name = g_key_file_get_string(file, kHostnameGroup, "Name", nullptr);
    // An unset name comes back as NULL, from which a std::string must not be built.
    std::string result = name ? name : "";
    g_free(name);
    g_key_file_unref(file);
    return result;
}

DnsSettings stored_dns()
{
    std::lock_guard<std::mutex> lock(g_lock);
    GKeyFile *file = load();
    DnsSettings dns;
    // A missing key reads as FALSE, the same as the default in DnsSettings.
    dns.from_dhcp = g_key_file_get_boolean(file, kDnsGroup, "FromDHCP", nullptr);
    dns.search_domains = list(file, kDnsGroup, "SearchDomains");
    dns.servers = list(file, kDnsGroup, "Servers");
    g_key_file_unref(file);
    return dns;
}

bool store_hostname(const std::string &name, GError **error)
{
    std::lock_guard<std::mutex> lock(g_lock);
    GKeyFile *file = load();
    // Only this key changes in the loaded copy, so the DNS group is written back with it.
    g_key_file_set_string(file, kHostnameGroup, "Name", name.c_str());
    bool ok = save(file, error);
    g_key_file_unref(file);
    return ok;
}

bool store_dns(const DnsSettings &dns, GError **error)
{
    std::lock_guard<std::mutex> lock(g_lock);
    GKeyFile *file = load();
    // All three keys are set before the single save, so the DNS settings change together.
    g_key_file_set_boolean(file, kDnsGroup, "FromDHCP", dns.from_dhcp);
    set_list(file, kDnsGroup, "SearchDomains", dns.search_domains);
    set_list(file, kDnsGroup, "Servers", dns.servers);
    bool ok = save(file, error);
    g_key_file_unref(file);
    return ok;
}

} // namespace rixdevice
