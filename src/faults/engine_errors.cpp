// SPDX-License-Identifier: MIT
/* Engine errors as ONVIF faults: gSOAP's own parse and validation errors are
 * replaced by the matching row of the general section, with a violation
 * message naming what the request got wrong. */
#include "rixutil.h"

#include <cstdio>

#include "rixsoapH.h"

#include "fault_rows.h"
#include "precondition.h"

namespace {

namespace general = rix::general_fault;

constexpr size_t kMessageBlock = 256;

struct EngineFault {
    int row;
    const char *violation; // NULL: the row's own detail
    bool names_id;         // the violation is followed by the context's id
};

EngineFault fault_for_engine_error(int error)
{
    switch (error) {
    case SOAP_TAG_MISMATCH:
        return {general::kTagMismatch, "tag name or namespace mismatch", false};
    case SOAP_TYPE:
        return {general::kInvalidArgValue, "data type mismatch", false};
    case SOAP_SYNTAX_ERROR:
        return {general::kWellFormed, nullptr, false};
    case SOAP_NO_TAG:
        return {general::kNoTag, nullptr, false};
    case SOAP_IOB:
        return {general::kInvalidArgValue, nullptr, false};
    case SOAP_MUSTUNDERSTAND:
        return {general::kMustUnderstand, nullptr, false};
    case SOAP_NAMESPACE:
        return {general::kNamespace, "namespace error", false};
    case SOAP_NO_METHOD:
        return {general::kActionNotSupported, nullptr, false};
    case SOAP_EOM:
    case SOAP_MOE:
        return {general::kOutOfMemory, nullptr, false};
    case SOAP_NULL:
        return {general::kActionFailed, "nil not allowed", false};
    case SOAP_DUPLICATE_ID:
        return {general::kActionFailed, "multiple definitions of id", true};
    case SOAP_MISSING_ID:
        return {general::kActionFailed, "missing id for ref", true};
    case SOAP_HREF:
        return {general::kActionFailed, "incompatible object type ref/id pair", true};
    case SOAP_VERSIONMISMATCH:
        return {general::kVersionMismatch, nullptr, false};
    case SOAP_DATAENCODINGUNKNOWN:
        return {general::kDataEncodingUnknown, nullptr, false};
    case SOAP_REQUIRED:
        return {general::kMissingAttribute, "missing required attribute", false};
    case SOAP_PROHIBITED:
        return {general::kProhibitedAttribute, "prohibited attribute present", false};
    case SOAP_OCCURS:
        return {general::kInvalidArgs, "occurrence violation", false};
    case SOAP_LENGTH:
        return {general::kInvalidArgValue, "content range or length violation", false};
    default:
        return {general::kActionFailed, nullptr, false};
    }
}

// snprintf cuts at a byte count; a character split there would leave the
// answer with invalid UTF-8, so its leading bytes go too.
void drop_split_character(char *text, size_t length)
{
    size_t start = length;
    while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80)
        start--;
    if (start == 0)
        return;
    auto lead = static_cast<unsigned char>(text[start - 1]);
    size_t needed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (length - (start - 1) < needed)
        text[start - 1] = '\0';
}

// A message formatted into a block of context memory, cut to fit; NULL when
// the block cannot be allocated.
template <typename... Args> char *format_message(struct soap *soap, const char *format, Args... args)
{
    auto *block = static_cast<char *>(soap_malloc(soap, kMessageBlock));
    if (!block)
        return nullptr;
    int length = std::snprintf(block, kMessageBlock, format, args...);
    if (length < 0)
        block[0] = '\0';
    else if (static_cast<size_t>(length) >= kMessageBlock)
        drop_split_character(block, kMessageBlock - 1);
    return block;
}

char *violation_message(struct soap *soap, const EngineFault &fault)
{
    const char *data = fault.names_id ? soap->id : "";
    if (*soap->tag)
        return format_message(soap, "Validation constraint violation: %s%s in element %s", fault.violation, data,
                              soap->tag);
    return format_message(soap, "Validation constraint violation: %s%s", fault.violation, data);
}

} // namespace

extern "C" {

void soap_fault_gsoap_to_onvif(struct soap *soap) noexcept
{
    RIX_RETURN_IF_FAIL(soap != NULL);
    if (soap->error == SOAP_FAULT)
        return;
    soap->version = 2;

    EngineFault fault = fault_for_engine_error(soap->error);
    char *message = nullptr;
    if (fault.violation)
        message = violation_message(soap, fault);
    else if (soap->error == SOAP_MUSTUNDERSTAND)
        message = format_message(soap, "The data in element '%s' must be understood but cannotbe handled", soap->tag);
    soap_fault_generic(soap, fault.row, message);
}

} // extern "C"
