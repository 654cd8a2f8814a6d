/* SPDX-License-Identifier: MIT */
/* What one request carries from the HTTP front to the operations, in one
 * record per request context: hung on the context's per-request user data
 * (its web service slot), made once with the context and released with it.
 * The front fills what gSOAP reads and writes; the operations read which
 * operation is served. */
#pragma once

#include <cstddef>
#include <string>
#include <type_traits>

struct soap;

namespace rixdevice {

struct RequestState {
    // The request that gSOAP reads, and how much of it it has read.
    const char *input;
    std::size_t input_size;
    std::size_t input_at;
    // Where gSOAP writes the answer.
    std::string *answer;
    // The local name of the body's first element ("" before it is read),
    // cut to fit: operation names are far shorter.
    char operation[64];
};
// The user data releases it with g_free.
static_assert(std::is_trivially_destructible<RequestState>::value, "released with g_free");

// The record of @soap, made with the context's user data if it has none.
RequestState *request_state(struct soap *soap);

} // namespace rixdevice
