// SPDX-License-Identifier: MIT
/* Checks that an IPv4 address can be given to the camera as its own host
 * address in a network of a given prefix length. */
#include "rixutil.h"

#include <arpa/inet.h>
#include <netinet/in.h>

namespace {

constexpr unsigned int max_prefix_length = 31;

} // namespace

extern "C" {

int rix_validate_ipv4_address(const char *address, unsigned int prefix_length) noexcept
{
    if (!address)
        return -1;
    struct in_addr parsed;
    if (inet_pton(AF_INET, address, &parsed) != 1)
        return -1;
    char formatted[16];
    if (!inet_ntop(AF_INET, &parsed, formatted, sizeof formatted))
        return -1;
    if (prefix_length > max_prefix_length)
        return -1;
    guint32 host_order = ntohl(parsed.s_addr);
    if ((host_order >> 28) == 0xE) // multicast, 224.0.0.0/4
        return -1;
    guint32 first_octet = host_order >> 24;
    if (first_octet < 1 || first_octet > 239)
        return -1;
    guint32 host_mask = 0xFFFFFFFFu >> prefix_length;
    if ((host_order & host_mask) == host_mask) // the subnet's broadcast address
        return -1;
    return 0;
}

} // extern "C"
