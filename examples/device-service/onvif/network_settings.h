/* SPDX-License-Identifier: MIT */
/* The network settings that the service keeps itself, where a camera's
 * firmware would hand them to its network configuration: the host name and
 * the DNS settings, in the key file RIXUTIL_ROOT/var/lib/rix-device-service/
 * network.conf. A change replaces the file atomically (a reader sees the old
 * or the new file, never a mix), under one lock, so that two requests that
 * change different settings keep both. */
#pragma once

#include <string>
#include <vector>

#include <glib.h>

namespace rixdevice {

struct DnsSettings {
    bool from_dhcp = false;
    std::vector<std::string> search_domains;
    std::vector<std::string> servers; // IPv4 addresses
};

// The host name set last; empty when none was set.
std::string stored_hostname();
// The DNS settings set last; none when none were set.
DnsSettings stored_dns();

// FALSE with @error set when the file cannot be written; nothing is changed
// then.
bool store_hostname(const std::string &name, GError **error);
bool store_dns(const DnsSettings &dns, GError **error);

} // namespace rixdevice
