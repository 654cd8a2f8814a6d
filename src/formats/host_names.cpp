// SPDX-License-Identifier: MIT
/* Checks of host names (one label, with a warning naming the failed rule)
 * and of dotted DNS names (silent), before they are applied to the network
 * settings. */
#include "rixutil.h"

#include <cstring>

#include "glib_holders.h"
#include "log.h"

namespace {

// Dots are not in this set, so rix_validate_hostname refuses a dotted name.
constexpr char host_name_characters[] =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-";

// Stricter than rix_validate_hostname: a label needs two characters and may not begin with a
// digit, so "cam.x" and "3cam.local" both fail, while "x" and "3cam" pass as host names.
bool dns_label_valid(const char *label, std::size_t length)
{
    if (length < 2 || length > 63)
        return false;
    // Relies on the length test above: with a length of 0, length - 1 would wrap around.
    if (label[0] == '-' || g_ascii_isdigit(label[0]) || label[length - 1] == '-')
        return false;
    for (std::size_t i = 0; i < length; ++i) {
        if (!g_ascii_isalnum(label[i]) && label[i] != '-')
            return false;
    }
    return true;
}

} // namespace

extern "C" {

int rix_validate_hostname(const char *hostname) noexcept
{
    if (!hostname) {
        RIX_LOG_WARNING("%sHostname not set");
        return -1;
    }
    std::size_t length = std::strlen(hostname);
    if (length < 1 || length > 63) {
        RIX_LOG_WARNING("%sTried to set hostname with invalid length: %s", hostname);
        return -1;
    }
    // g_strcanon overwrites in place, hence the copy. The substitute 'a' is itself in the set, so
    // a replaced character differs from the original: "cam_1" becomes "cama1".
    rix::CharPtr canonical(g_strcanon(g_strdup(hostname), host_name_characters, 'a'));
    if (std::strcmp(canonical.get(), hostname) != 0) {
        RIX_LOG_WARNING("%sHostname \"%s\" contained invalid characters", hostname);
        return -1;
    }
    // After the character test, only a hyphen can fail here or at the end.
    if (!g_ascii_isalnum(hostname[0])) {
        RIX_LOG_WARNING("%sHostname \"%s\" doesn't start with alphanumeric character", hostname);
        return -1;
    }
    if (!g_ascii_isalnum(hostname[length - 1])) {
        RIX_LOG_WARNING("%sHostname \"%s\" doesn't end with alphanumeric character", hostname);
        return -1;
    }
    return 0;
}

int rix_validate_dns_name(const char *name) noexcept
{
    if (!name)
        return -1;
    // A longer name is refused without measuring all of it.
    std::size_t length = strnlen(name, 256);
    if (length < 1 || length > 255)
        return -1;
    const char *label = name;
    for (;;) {
        const char *dot = std::strchr(label, '.');
        std::size_t label_length = dot ? static_cast<std::size_t>(dot - label) : std::strlen(label);
        // An empty label has length 0 and is refused, so "cam..local" and the trailing dot of
        // "cam.local." both fail.
        if (!dns_label_valid(label, label_length))
            return -1;
        if (!dot)
            return 0;
        label = dot + 1;
    }
}

} // extern "C"
