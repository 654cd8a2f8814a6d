/* Arrays of the bindings' records in context memory, as the answers of a
 * request hold them: zeroed, constructed in place, freed with the context. */
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>

#include "rixutil.h"

namespace rix {

// @count (at least 1) zeroed records of type Record in @soap's memory, or
// NULL when it cannot allocate them (xsoap_malloc0 logs it).
template <typename Record>
Record *new_context_records(struct soap *soap, size_t count)
{
    static_assert(std::is_trivially_destructible_v<Record>, "records live in plain context memory");
    void *block = xsoap_malloc0(soap, count * sizeof(Record));
    if (!block)
        return nullptr;
    auto *records = static_cast<Record *>(block);
    for (size_t i = 0; i < count; i++)
        new (&records[i]) Record();
    return records;
}

} // namespace rix
