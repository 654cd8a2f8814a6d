// SPDX-License-Identifier: MIT
/* The fault builders: a catalogue row or the caller's texts become the fault
 * of the request, left in the context for gSOAP to send. */
#include "rixutil.h"

#include <cstring>
#include <new>
#include <type_traits>

#include "rixsoapH.h"

#include "catalogue.h"
#include "fault_detail.h"
#include "prepared_rows.h"
#include "precondition.h"
#include "soap/context_records.h"

namespace {

using rix::FaultSection;

// gSOAP's fault functions fill whatever record they find on the context: a
// fresh one keeps an earlier fault's detail or second-level subcode from
// surviving into this one.
void forget_earlier_fault(struct soap *soap)
{
    soap->fault = nullptr;
}

const char *code_value_of_class(int32_t code_class)
{
    switch (code_class) {
    case rix::kFaultVersionMismatch:
        return "env:VersionMismatch";
    case rix::kFaultMustUnderstand:
        return "env:MustUnderstand";
    default:
        return "env:DataEncodingUnknown";
    }
}

// gSOAP has no builder for the classes without a subcode (0 to 2): the fault
// record is assembled here and replaces any earlier one. Returns its top-level
// code record, or NULL when memory ran out before it existed; a later failure
// leaves the records made so far.
struct SOAP_ENV__Code *build_fault_by_hand(struct soap *soap, int32_t code_class, char *reason,
                                           char *detail)
{
    auto *fault = rix::new_context_record<struct SOAP_ENV__Fault>(soap);
    soap->fault = fault;
    if (!fault)
        return nullptr;

    auto *code = rix::new_context_record<SOAP_ENV__Code>(soap);
    if (!code)
        return nullptr;
    code->SOAP_ENV__Value = soap_strdup(soap, code_value_of_class(code_class));
    fault->SOAP_ENV__Code = code;

    auto *reason_record = rix::new_context_record<SOAP_ENV__Reason>(soap);
    if (!reason_record)
        return code;
    reason_record->SOAP_ENV__Text = reason;
    fault->SOAP_ENV__Reason = reason_record;

    auto *detail_record = rix::new_context_record<SOAP_ENV__Detail>(soap);
    if (!detail_record)
        return code;
    detail_record->__any = detail;
    fault->SOAP_ENV__Detail = detail_record;
    return code;
}

static_assert(std::is_trivially_destructible_v<SOAP_ENV__Code>, "subcode records live in plain context memory");

// Hangs a new code record carrying a copy of @value below @parent. Returns it,
// or NULL when there is no @parent, no @value or no memory. The record and
// the copy share one block: a fault is built on every failed request.
struct SOAP_ENV__Code *attach_subcode(struct soap *soap, struct SOAP_ENV__Code *parent, const char *value)
{
    if (!parent || !value)
        return nullptr;
    size_t value_size = std::strlen(value) + 1;
    void *block = xsoap_malloc(soap, sizeof(SOAP_ENV__Code) + value_size);
    if (!block)
        return nullptr;
    auto *subcode = new (block) SOAP_ENV__Code();
    auto *copy = reinterpret_cast<char *>(subcode + 1);
    std::memcpy(copy, value, value_size);
    subcode->SOAP_ENV__Value = copy;
    parent->SOAP_ENV__Subcode = subcode;
    return subcode;
}

// The first-level subcode record that gSOAP made; it makes none for SOAP 1.1,
// whose faultcode then carries the subcode.
struct SOAP_ENV__Code *gsoap_first_level(struct soap *soap)
{
    struct SOAP_ENV__Fault *fault = soap->fault;
    if (!fault || !fault->SOAP_ENV__Code)
        return nullptr;
    return fault->SOAP_ENV__Code->SOAP_ENV__Subcode;
}

// A fault of class Sender or Receiver through gSOAP, without second level.
// The wrapped detail is in context memory already: it is hung in the fault
// where gSOAP would hang its own copy. Returns the first-level subcode record,
// or NULL when there is none.
struct SOAP_ENV__Code *build_through_gsoap(struct soap *soap, int32_t code_class, const char *subcode,
                                           const char *reason, char *detail)
{
    if (code_class == rix::kFaultSender)
        soap_sender_fault_subcode(soap, subcode, reason, nullptr);
    else
        soap_receiver_fault_subcode(soap, subcode, reason, nullptr);
    if (detail) {
        if (const char **slot = soap_faultdetail(soap))
            *slot = detail;
    }
    return gsoap_first_level(soap);
}

bool is_gsoap_class(int32_t code_class)
{
    return code_class == rix::kFaultSender || code_class == rix::kFaultReceiver;
}

// The parts of a fault that are ready before it is built: the wrapped
// detail (or NULL), and for a catalogue row its second-level subcode record
// and its reason, which outlive the request and need not be copied.
struct Prepared {
    const char *detail;
    struct SOAP_ENV__Code *second_level;
    bool reason_is_static;
};

// A fault with both subcode levels.
void build_nested(struct soap *soap, const OnvifFaultEntry &row, const Prepared &prepared)
{
    forget_earlier_fault(soap);
    char *detail = const_cast<char *>(prepared.detail);
    struct SOAP_ENV__Code *first_level;
    if (is_gsoap_class(row.code_class)) {
        first_level = build_through_gsoap(soap, row.code_class, row.subcode, row.reason, detail);
    } else {
        char *reason = prepared.reason_is_static ? const_cast<char *>(row.reason) : soap_strdup(soap, row.reason);
        first_level = attach_subcode(soap, build_fault_by_hand(soap, row.code_class, reason, detail), row.subcode);
    }
    if (first_level && prepared.second_level)
        first_level->SOAP_ENV__Subcode = prepared.second_level;
    else
        attach_subcode(soap, first_level, row.sub_subcode);
}

// The caller's @text wrapped in context memory, or else the row's own
// detail, wrapped once for all faults.
const char *detail_of(struct soap *soap, int row, const char *text)
{
    return text ? rix::wrap_fault_detail(soap, text) : rix::prepared_row_detail(row);
}

// A row of the whole catalogue is built as a service's fault without its
// second level.
void build_generic(struct soap *soap, int row, const char *text)
{
    OnvifFaultEntry first_level_only = rix::kFaultCatalogue[row];
    first_level_only.sub_subcode = nullptr;
    build_nested(soap, first_level_only, {detail_of(soap, row, text), nullptr, true});
}

void build_section_fault(struct soap *soap, FaultSection section, int index, const char *text)
{
    int row = rix::fault_row_number(section, index);
    build_nested(soap, rix::kFaultCatalogue[row],
                 {detail_of(soap, row, text), rix::prepared_second_level(row), true});
}

// An exact, case-sensitive match; anything else (NULL included) is Receiver.
int32_t class_of_code_text(const char *code)
{
    static const struct {
        const char *text;
        int32_t code_class;
    } kCodes[] = {
        {"env:Sender", rix::kFaultSender},
        {"env:Receiver", rix::kFaultReceiver},
        {"env:VersionMismatch", rix::kFaultVersionMismatch},
        {"env:MustUnderstand", rix::kFaultMustUnderstand},
        {"env:DataEncodingUnknown", rix::kFaultDataEncodingUnknown},
    };
    if (code) {
        for (const auto &entry : kCodes) {
            if (std::strcmp(code, entry.text) == 0)
                return entry.code_class;
        }
    }
    return rix::kFaultReceiver;
}

} // namespace

extern "C" {

void soap_fault_generic(struct soap *soap, int row, const char *text) noexcept
{
    RIX_RETURN_IF_FAIL(soap != NULL);
    build_generic(soap, row, text);
}

void soap_fault_device_management(struct soap *soap, int index, const char *text) noexcept
{
    RIX_RETURN_IF_FAIL(soap != NULL);
    build_section_fault(soap, FaultSection::DeviceManagement, index, text);
}

void soap_fault_media_service(struct soap *soap, int index, const char *text) noexcept
{
    RIX_RETURN_IF_FAIL(soap != NULL);
    build_section_fault(soap, FaultSection::Media, index, text);
}

void soap_fault_imaging_service(struct soap *soap, int index, const char *text) noexcept
{
    RIX_RETURN_IF_FAIL(soap != NULL);
    build_section_fault(soap, FaultSection::Imaging, index, text);
}

void soap_fault_analytics_service(struct soap *soap, int index, const char *text) noexcept
{
    RIX_RETURN_IF_FAIL(soap != NULL);
    build_section_fault(soap, FaultSection::Analytics, index, text);
}

void soap_fault_ptz_service(struct soap *soap, int index, const char *text) noexcept
{
    RIX_RETURN_IF_FAIL(soap != NULL);
    build_section_fault(soap, FaultSection::Ptz, index, text);
}

void soap_fault_rec_service(struct soap *soap, int index, const char *text) noexcept
{
    RIX_RETURN_IF_FAIL(soap != NULL);
    build_section_fault(soap, FaultSection::Recording, index, text);
}

void soap_fault_replay_service(struct soap *soap, int index, const char *text) noexcept
{
    RIX_RETURN_IF_FAIL(soap != NULL);
    build_section_fault(soap, FaultSection::Replay, index, text);
}

void soap_fault_rec_search_service(struct soap *soap, int index, const char *text) noexcept
{
    RIX_RETURN_IF_FAIL(soap != NULL);
    build_section_fault(soap, FaultSection::RecordingSearch, index, text);
}

void soap_fault_full(struct soap *soap, const char *code, const char *subcode, const char *sub_subcode,
                     const char *reason, const char *detail) noexcept
{
    RIX_RETURN_IF_FAIL(soap != NULL);
    const OnvifFaultEntry row = {class_of_code_text(code), rix::xml_qname_of(soap, subcode),
                                 rix::xml_qname_of(soap, sub_subcode), rix::xml_characters_of(soap, reason),
                                 nullptr};
    build_nested(soap, row, {rix::wrap_fault_detail(soap, detail), nullptr, false});
}

} // extern "C"
