/* SPDX-License-Identifier: MIT */
/* What the daemon's operations share: answer records allocated zeroed in
 * the request's context memory, and the rows of the fault catalogue that
 * they answer with. */
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "rixutil.h"
#include "stdsoap2.h"

namespace rixdevice {

// Rows of the catalogue's general section.
constexpr int kWellFormedRow = 3;
constexpr int kInvalidArgumentsRow = 9;
constexpr int kArgumentValueInvalidRow = 10;
constexpr int kNotAuthorizedRow = 13;
constexpr int kNotSupportedRow = 14;
constexpr int kActionFailedRow = 15;

// Rows of its device management section.
constexpr int kNoSuchServiceIndex = 8;
constexpr int kMaxCertificatesIndex = 9;
constexpr int kAccessLogUnavailableIndex = 11;
constexpr int kCertificateFormatIndex = 12;
constexpr int kCertificateIdIndex = 13;
constexpr int kInvalidDateTimeIndex = 15;
constexpr int kInvalidDnsNameIndex = 16;
constexpr int kInvalidHostnameIndex = 19;
constexpr int kInvalidIPv4AddressIndex = 22;
constexpr int kInvalidIPv6AddressIndex = 24;
constexpr int kInvalidTimeZoneIndex = 28;
constexpr int kRelayTokenIndex = 32;
constexpr int kSystemLogUnavailableIndex = 35;
constexpr int kCACertificateIdIndex = 48;
constexpr int kInvalidCertificateIndex = 52;

// Rows of its media section.
constexpr int kMaxProfilesIndex = 1;
constexpr int kProfileExistsIndex = 7;
constexpr int kNoConfigIndex = 8;
constexpr int kNoProfileIndex = 9;
constexpr int kDeletionOfFixedProfileIndex = 10;

// @count zeroed records of type T in context memory, constructed in place,
// or NULL; at least one is allocated, so that an empty list is a valid
// pointer too. The service is built on the public header alone: this is its
// own allocator, the same rule as the library's.
template <typename T> T *new_records(struct soap *soap, std::size_t count = 1)
{
    static_assert(std::is_trivially_destructible_v<T>, "context memory is freed without running destructors");
    if (count == 0)
        count = 1;
    if (count > SIZE_MAX / sizeof(T))
        return nullptr;
    auto *records = static_cast<T *>(xsoap_malloc0(soap, sizeof(T) * count));
    if (records) {
        for (std::size_t i = 0; i < count; i++)
            new (&records[i]) T();
    }
    return records;
}

template <typename T> T *new_record(struct soap *soap)
{
    return new_records<T>(soap);
}

// Whether the library call that just failed on @soap did so because
// context memory ran out: its answer is then SOAP_EOM, not a fault.
inline bool out_of_memory(const struct soap *soap)
{
    return soap->error == SOAP_EOM;
}

// Whether a list that gSOAP read from the request is there: when context
// memory runs out while it reads one, gSOAP keeps the count and leaves the
// entries out (NULL).
template <typename T> bool is_read(int size, const T *items)
{
    return size <= 0 || items != nullptr;
}

// The answer of an operation that the daemon does not implement: the fault
// of an optional action. Returns SOAP_FAULT.
inline int refuse_unsupported(struct soap *soap)
{
    soap_fault_generic(soap, kNotSupportedRow, nullptr);
    return SOAP_FAULT;
}

} // namespace rixdevice
