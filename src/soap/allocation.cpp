// SPDX-License-Identifier: MIT
/* Context memory: allocation in a gSOAP context with a logged failure path,
 * and context creation. */
#include "rixutil.h"

#include <cstring>

#include "rixsoapH.h"

#include "log.h"

extern "C" {

struct soap *xsoap_new(void) noexcept
{
    struct soap *soap = soap_new();
    if (!soap)
        RIX_LOG_ERROR("%sxsoap_new() failed to allocated memory");
    return soap;
}

void *xsoap_malloc(struct soap *soap, size_t size) noexcept
{
    void *block = soap_malloc(soap, size);
    if (block)
        return block;

    // The buffer starts as an empty string, so the log line below has a terminated text to print
    // even if no fault text is written to it.
    char fault[256];
    fault[0] = '\0';
    soap_sprint_fault(soap, fault, sizeof fault);
    RIX_LOG_ERROR("%sFailed to soap_malloc %d bytes: %s", static_cast<int>(size), fault);
    return nullptr;
}

void *xsoap_malloc0(struct soap *soap, size_t size) noexcept
{
    // A zero size is logged but not refused: the request still goes to xsoap_malloc, and the
    // memset then clears nothing.
    if (size == 0)
        RIX_LOG_ERROR("%sInvalid allocation size");
    void *block = xsoap_malloc(soap, size);
    if (block)
        std::memset(block, 0, size);
    return block;
}

char *xsoap_strdup(struct soap *soap, const char *text) noexcept
{
    if (!text)
        return nullptr;
    // The extra byte carries the terminator along: "abc" copies 4 bytes, and an empty text still
    // gets a block of 1.
    size_t size = std::strlen(text) + 1;
    auto *copy = static_cast<char *>(xsoap_malloc(soap, size));
    if (copy)
        std::memcpy(copy, text, size);
    return copy;
}

} // extern "C"
