// SPDX-License-Identifier: MIT
#include "prepared_rows.h"

#include <glib.h>

#include "rixsoapH.h"

#include "catalogue.h"
#include "fault_detail.h"

namespace rix {

namespace {

struct PreparedRows {
    // What the fault records hold: pointers, kept writable as their types ask.
    const char *detail[kFaultCatalogueRows] = {};
    SOAP_ENV__Code second_level[kFaultCatalogueRows];

    PreparedRows()
    {
        size_t total = 0;
        for (const OnvifFaultEntry &row : kFaultCatalogue) {
            if (row.detail && *row.detail)
                total += wrapped_detail_size(row.detail);
        }
        // One block for all the details, kept for the life of the process.
        auto *block = static_cast<char *>(g_malloc(total));
        for (int i = 0; i < kFaultCatalogueRows; i++) {
            const OnvifFaultEntry &row = kFaultCatalogue[i];
            second_level[i].SOAP_ENV__Value = const_cast<char *>(row.sub_subcode);
            if (!row.detail || !*row.detail)
                continue;
            write_wrapped_detail(block, row.detail);
            detail[i] = block;
            block += wrapped_detail_size(row.detail);
        }
    }
};

// Trivially destructible: nothing to undo at exit for a late caller.
PreparedRows &prepared()
{
    static PreparedRows rows;
    return rows;
}

} // namespace

const char *prepared_row_detail(int row)
{
    return prepared().detail[row];
}

struct SOAP_ENV__Code *prepared_second_level(int row)
{
    SOAP_ENV__Code &second_level = prepared().second_level[row];
    return second_level.SOAP_ENV__Value ? &second_level : nullptr;
}

} // namespace rix
