/* SPDX-License-Identifier: MIT */
/* Records in a gSOAP context's memory, as the library hands them to callers:
 * zero-filled, freed with the context and never destroyed. Every record the
 * library allocates in context memory comes from here. */
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "log.h"
#include "rixutil.h"

namespace rix {

// gSOAP's DOM nodes are C records to which its C++ header adds constructors
// and a destructor. The C API hands them out zero-filled, as gSOAP's C
// interface has them: they are not constructed, and, like every record here,
// never destroyed.
template <typename Record>
constexpr bool kIsDomNode = std::is_same_v<Record, struct soap_dom_element> ||
                            std::is_same_v<Record, struct soap_dom_attribute>;

// @count zeroed records of type Record in @soap's memory, or NULL when they
// cannot be allocated (logged as xsoap_malloc0 logs it). Records of the
// bindings are constructed in place, which leaves them zero.
template <typename Record> Record *new_context_records(struct soap *soap, size_t count)
{
    static_assert(std::is_trivially_destructible_v<Record> || kIsDomNode<Record>,
                  "context memory is freed without running destructors");
    if (count > SIZE_MAX / sizeof(Record)) {
        RIX_LOG_ERROR("%sInvalid allocation size");
        return nullptr;
    }
    void *block = xsoap_malloc0(soap, count * sizeof(Record));
    if (!block)
        return nullptr;
    auto *records = static_cast<Record *>(block);
    if constexpr (!kIsDomNode<Record>) {
        for (size_t i = 0; i < count; i++)
            new (&records[i]) Record();
    }
    return records;
}

// One zeroed record of type Record in @soap's memory, or NULL.
template <typename Record> Record *new_context_record(struct soap *soap)
{
    return new_context_records<Record>(soap, 1);
}

} // namespace rix
