// SPDX-License-Identifier: MIT
#include "pem_body.h"

#include <cstring>

namespace rix {

PemBody find_pem_body(const char *pem)
{
    PemBody body{nullptr, nullptr, nullptr};
    const char *header = std::strstr(pem, "CERT");
    if (!header) {
        body.error = "Invalid PEM format";
        return body;
    }
    const char *header_end = std::strchr(header, '\n');
    if (!header_end || header_end[1] == '\0') {
        body.error = "Failed to find PEM body";
        return body;
    }
    body.begin = header_end + 1;
    const char *footer = std::strchr(body.begin, '-');
    if (!footer || footer[1] == '\0') {
        body.error = "Failed to find PEM footer";
        return body;
    }
    // The body's first character may itself be a line break; it cannot end
    // the body.
    for (const char *p = footer - 1; p > body.begin; --p) {
        // For a body "AB\nCD\n-----", the footer is at offset 6 and the scan stops at offset 5, so
        // end excludes that final break.
        if (*p == '\n') {
            body.end = p;
            return body;
        }
    }
    body.error = "Failed to find PEM body";
    return body;
}

} // namespace rix
