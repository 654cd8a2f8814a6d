// SPDX-License-Identifier: MIT
#include <cstring>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "catalogue_rows.h"
#include "fault_rows.h"
#include "fault_wire.h"
#include "rixutil.h"
#include "soap_context.h"

using rixtest::catalogue_rows;
using rixtest::CatalogueRow;
using rixtest::ExpectedFault;
using rixtest::expect_fault;
using rixtest::send_fault;
using rixtest::SoapContext;
namespace general = rix::general_fault;

namespace {

struct EngineCase {
    int error;
    // Counts from the start of the whole catalogue, not within a builder's section. Row 15 is also
    // where codes without a row of their own end up, such as SOAP_EOF or the unknown 1000.
    int row;
    const char *detail; // NULL: the row's own
};

// With the tag "tt:Relay" and the id "relay7" in the context.
const EngineCase kCases[] = {
    {SOAP_TAG_MISMATCH, general::kTagMismatch, "Validation constraint violation: tag name or namespace mismatch in element tt:Relay"},
    {SOAP_TYPE, general::kInvalidArgValue, "Validation constraint violation: data type mismatch in element tt:Relay"},
    {SOAP_SYNTAX_ERROR, general::kWellFormed, nullptr},
    {SOAP_NO_TAG, general::kNoTag, nullptr},
    {SOAP_IOB, general::kInvalidArgValue, nullptr},
    {SOAP_MUSTUNDERSTAND, general::kMustUnderstand, "The data in element 'tt:Relay' must be understood but cannotbe handled"},
    {SOAP_NAMESPACE, general::kNamespace, "Validation constraint violation: namespace error in element tt:Relay"},
    {SOAP_NO_METHOD, general::kActionNotSupported, nullptr},
    {SOAP_EOM, general::kOutOfMemory, nullptr},
    {SOAP_MOE, general::kOutOfMemory, nullptr},
    {SOAP_NULL, general::kActionFailed, "Validation constraint violation: nil not allowed in element tt:Relay"},
    {SOAP_DUPLICATE_ID, general::kActionFailed, "Validation constraint violation: multiple definitions of idrelay7 in element tt:Relay"},
    {SOAP_MISSING_ID, general::kActionFailed, "Validation constraint violation: missing id for refrelay7 in element tt:Relay"},
    {SOAP_HREF, general::kActionFailed, "Validation constraint violation: incompatible object type ref/id pairrelay7 in element tt:Relay"},
    {SOAP_VERSIONMISMATCH, general::kVersionMismatch, nullptr},
    {SOAP_DATAENCODINGUNKNOWN, general::kDataEncodingUnknown, nullptr},
    {SOAP_REQUIRED, general::kMissingAttribute, "Validation constraint violation: missing required attribute in element tt:Relay"},
    {SOAP_PROHIBITED, general::kProhibitedAttribute, "Validation constraint violation: prohibited attribute present in element tt:Relay"},
    {SOAP_OCCURS, general::kInvalidArgs, "Validation constraint violation: occurrence violation in element tt:Relay"},
    {SOAP_LENGTH, general::kInvalidArgValue, "Validation constraint violation: content range or length violation in element tt:Relay"},
    {SOAP_OK, general::kActionFailed, nullptr},
    {SOAP_CLI_FAULT, general::kActionFailed, nullptr},
    {SOAP_EOF, general::kActionFailed, nullptr},
    {1000, general::kActionFailed, nullptr},
};

// An empty detail falls back to the row's own here, so it cannot express a fault without one.
ExpectedFault expected_for_row(int row_number, std::optional<std::string> detail)
{
    // A row number outside the catalogue throws instead of reading past it.
    const CatalogueRow &row = catalogue_rows().at(row_number);
    ExpectedFault expected{row.code_class, {}, *row.reason, detail ? detail : row.detail};
    // Only the first level is expected: a converted error carries no second subcode, even if the
    // row has one.
    if (row.subcode)
        expected.subcodes.push_back(*row.subcode);
    return expected;
}

// Stands in for a failed parse. The error code selects the row, and tag and id are the parts that
// a composed message may quote.
void set_engine_error(struct soap *soap, int error, const std::string &tag, const std::string &id)
{
    soap->error = error;
    // The copy is cut to the context's fixed buffer and always terminated, so a long test name
    // cannot overrun it.
    g_strlcpy(soap->tag, tag.c_str(), sizeof soap->tag);
    g_strlcpy(soap->id, id.c_str(), sizeof soap->id);
}

TEST(EngineErrors, EachErrorBecomesItsRowAsSoap12)
{
    for (const EngineCase &c : kCases) {
        SCOPED_TRACE("error " + std::to_string(c.error));
        SoapContext soap;
        // Starting from SOAP 1.1 shows that the converter itself switches to 1.2, the version
        // whose nested codes the expected fault needs.
        soap.get()->version = 1;
        set_engine_error(soap, c.error, "tt:Relay", "relay7");
        soap_fault_gsoap_to_onvif(soap);
        EXPECT_EQ(soap.get()->version, 2);
        std::optional<std::string> detail;
        // A string cannot be made from NULL, so the case without a message leaves the optional
        // empty.
        if (c.detail)
            detail = c.detail;
        expect_fault(send_fault(soap), expected_for_row(c.row, detail));
    }
}

TEST(EngineErrors, WithoutTagTheElementIsNotNamed)
{
    SoapContext soap;
    set_engine_error(soap, SOAP_MISSING_ID, "", "ref3");
    soap_fault_gsoap_to_onvif(soap);
    expect_fault(send_fault(soap), expected_for_row(general::kActionFailed, "Validation constraint violation: missing id for refref3"));
}

TEST(EngineErrors, BuiltFaultIsKept)
{
    SoapContext soap;
    soap.get()->version = 2;
    soap_fault_device_management(soap, rix::device_management_fault::kRelayToken, "Relay 4");
    strcpy(soap.get()->tag, "tt:Relay");
    soap_fault_gsoap_to_onvif(soap);
    expect_fault(send_fault(soap),
                 {"Sender", {"ter:InvalidArgVal", "ter:RelayToken"}, "Unknown relay token", "Relay 4"});

    SoapContext soap11;
    soap11.get()->version = 1;
    soap11.get()->error = SOAP_FAULT;
    soap_fault_gsoap_to_onvif(soap11);
    EXPECT_EQ(soap11.get()->version, 1);
    EXPECT_EQ(soap11.get()->fault, nullptr);
}

TEST(EngineErrors, MarkupInTheRequestStaysText)
{
    const std::string tag = "tt:Relay><ter:Injected/>&amp;";
    const std::string id = "\"7\" & '<8>'";
    for (int error : {SOAP_DUPLICATE_ID, SOAP_MUSTUNDERSTAND}) {
        SCOPED_TRACE(error);
        SoapContext soap;
        set_engine_error(soap, error, tag, id);
        soap_fault_gsoap_to_onvif(soap);
        std::string detail = error == SOAP_MUSTUNDERSTAND
                                 ? "The data in element '" + tag + "' must be understood but cannotbe handled"
                                 : "Validation constraint violation: multiple definitions of id" + id +
                                       " in element " + tag;
        expect_fault(send_fault(soap), expected_for_row(error == SOAP_MUSTUNDERSTAND ? general::kMustUnderstand : general::kActionFailed, detail));
    }
}

// A client's element name or id with a byte that is not UTF-8, or with a
// control character, is named with U+FFFD in its place.
TEST(EngineErrors, BytesOfTheRequestThatXmlCannotCarryAreReplaced)
{
    const EngineCase cases[] = {
        {SOAP_TAG_MISMATCH, general::kTagMismatch, "Validation constraint violation: tag name or namespace mismatch in element tt:caf\uFFFD"},
        {SOAP_MUSTUNDERSTAND, general::kMustUnderstand, "The data in element 'tt:caf\uFFFD' must be understood but cannotbe handled"},
        {SOAP_HREF, general::kActionFailed, "Validation constraint violation: incompatible object type ref/id pairref\uFFFD\uFFFD in element tt:caf\uFFFD"},
    };
    for (const EngineCase &c : cases) {
        SCOPED_TRACE(c.error);
        SoapContext soap;
        set_engine_error(soap, c.error, "tt:caf\xe9", "ref\x01\x02");
        soap_fault_gsoap_to_onvif(soap);
        expect_fault(send_fault(soap), expected_for_row(c.row, std::string(c.detail)));
    }
}

TEST(EngineErrors, LongMessageIsCutAtACharacterBoundary)
{
    const std::string prefix = "Validation constraint violation: nil not allowed in element ";
    struct {
        std::string tag;
        std::string detail;
    } cases[] = {
        {std::string(300, 'x'), prefix + std::string(255 - prefix.size(), 'x')},
        // The 255th byte would be the first half of a two-byte character.
        {std::string(254 - prefix.size(), 'x') + "\xc3\xa9\xc3\xa9", prefix + std::string(254 - prefix.size(), 'x')},
        // A three-byte character that would keep two of its bytes.
        {std::string(253 - prefix.size(), 'x') + "\xe2\x82\xac", prefix + std::string(253 - prefix.size(), 'x')},
        // A character that ends at the 255th byte stays.
        {std::string(253 - prefix.size(), 'x') + "\xc3\xa9zz", prefix + std::string(253 - prefix.size(), 'x') + "\xc3\xa9"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tag);
        SoapContext soap;
        set_engine_error(soap, SOAP_NULL, c.tag, "");
        soap_fault_gsoap_to_onvif(soap);
        expect_fault(send_fault(soap), expected_for_row(general::kActionFailed, c.detail));
    }
}

} // namespace
