/* SPDX-License-Identifier: MIT */
/* The fault catalogue: every ONVIF fault the daemon returns, described once
 * as constant data. The builders turn a row into the fault of a request;
 * handlers name a fault by its section and index. */
#pragma once

#include <cstdint>

/* One row. The texts are static and used byte for byte. */
struct OnvifFaultEntry {
    int32_t code_class;      // one of the kFault* classes below
    const char *subcode;     // "ter:..." first-level subcode; NULL for classes 0 to 2
    const char *sub_subcode; // "ter:..." second-level subcode, or NULL
    const char *reason;      // SOAP 1.2 Reason text
    const char *detail;      // default detail text, or NULL
};

namespace rix {

// SOAP 1.2 fault code classes, by the numbers the rows carry.
constexpr int32_t kFaultVersionMismatch = 0;
constexpr int32_t kFaultMustUnderstand = 1;
constexpr int32_t kFaultDataEncodingUnknown = 2;
constexpr int32_t kFaultSender = 3;
constexpr int32_t kFaultReceiver = 4;

enum class FaultSection {
    General,
    DeviceManagement,
    Media,
    Imaging,
    Analytics,
    Ptz,
    Recording,
    Replay,
    RecordingSearch,
};

constexpr int kFaultCatalogueRows = 143;

// The whole table, rows in section order.
extern const OnvifFaultEntry kFaultCatalogue[kFaultCatalogueRows];

// The row number of the first row of @section.
int fault_section_first_row(FaultSection section);

// The row number of the row at @index of @section; the index is not checked.
inline int fault_row_number(FaultSection section, int index)
{
    return fault_section_first_row(section) + index;
}

} // namespace rix
