/* SPDX-License-Identifier: MIT */
/* A fault as a client receives it: gSOAP sends the context's fault as a
 * SOAP 1.2 fault message into memory, and libxml2 reads the message back. */
#pragma once

#include <optional>
#include <string>
#include <vector>

struct soap;

namespace rixtest {

constexpr char kEnvelopeNamespace[] = "http://www.w3.org/2003/05/soap-envelope";
constexpr char kErrorNamespace[] = "http://www.onvif.org/ver10/error";

struct CodeValue {
    std::string text;      // the Value's content as sent
    std::string namespace_; // the namespace its prefix resolves to, "" if none
};

struct WireFault {
    std::string xml;                       // the message, without the HTTP header
    std::vector<std::string> problems;     // parser messages and SOAP 1.2 structure faults
    std::vector<CodeValue> code;           // Code/Value, then each nested Subcode/Value
    std::optional<std::string> reason;     // Reason/Text, if present
    std::string reason_lang;               // its xml:lang
    bool has_detail = false;               // a Detail element is present
    std::vector<std::string> detail_texts; // the SOAP-ENV:Text contents inside Detail
    int detail_other_elements = 0;         // any other element inside Detail
};

// What a client must read from a fault.
struct ExpectedFault {
    std::string code_class;            // local name of the Code's Value: "Sender", "VersionMismatch", ...
    std::vector<std::string> subcodes; // the nested Subcode Values, outermost first
    std::string reason;
    std::optional<std::string> detail; // the one Text inside Detail, or none at all
};

// Checks @fault against @expected (as gtest expectations): a well-formed
// SOAP 1.2 fault, its Value resolving to the envelope namespace and "ter:"
// subcodes to the ONVIF error namespace, the Reason Text with its xml:lang.
void expect_fault(const WireFault &fault, const ExpectedFault &expected);

// Sends @soap's fault as gSOAP sends it after a handler returned SOAP_FAULT
// (or after an engine error), and parses the message.
WireFault send_fault(struct soap *soap);

} // namespace rixtest
