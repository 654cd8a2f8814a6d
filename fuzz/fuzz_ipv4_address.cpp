// SPDX-License-Identifier: MIT
/* IPv4 host addresses: the library against inet_pton and the rule of the
 * header. The first byte of the input is the prefix length. */
#include <arpa/inet.h>

#include "fuzz_input.h"
#include "rixutil.h"

namespace {

bool is_host_address(const std::string &text, unsigned int prefix_length)
{
    struct in_addr address {};
    if (prefix_length > 31 || inet_pton(AF_INET, text.c_str(), &address) != 1)
        return false;
    uint32_t host = ntohl(address.s_addr);
    uint32_t first_octet = host >> 24;
    if (first_octet < 1 || first_octet > 223)
        return false;
    uint32_t host_bits = prefix_length == 0 ? 0xffffffffu : (1u << (32 - prefix_length)) - 1;
    return (host & host_bits) != host_bits;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    unsigned int prefix_length = data[0] < 0xf0 ? data[0] % 40 : 0xffffff00u + data[0];
    std::string text = rixfuzz::text_of(data + 1, size - 1);
    rixfuzz::require((rix_validate_ipv4_address(text.c_str(), prefix_length) == 0) ==
                         is_host_address(text, prefix_length),
                     "the IPv4 host address rule", std::to_string(prefix_length) + " " + text);
    return 0;
}
