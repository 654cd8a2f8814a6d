// SPDX-License-Identifier: MIT
/* Fault texts: the input's fields become the texts of a fault (a builder's
 * detail, the caller texts of soap_fault_full, an engine error's element name
 * and id), gSOAP sends the fault, and libxml2 must read the message as
 * well-formed XML holding a SOAP 1.2 fault. */
#include <cstring>

#include <libxml/parser.h>

#include "fuzz_input.h"
#include "rixsoapH.h"
#include "rixutil.h"

namespace {

int append(struct soap *soap, const char *data, size_t length)
{
    static_cast<std::string *>(soap->user)->append(data, length);
    return SOAP_OK;
}

void keep_first(void *context, xmlErrorPtr error)
{
    auto *problem = static_cast<std::string *>(context);
    // Warnings (a namespace name that is no URI, say) leave the message
    // well-formed.
    if (problem->empty() && error->level >= XML_ERR_ERROR && error->message)
        *problem = error->message;
}

// The body of the message that gSOAP sends for @soap's fault.
std::string sent(struct soap *soap)
{
    std::string message;
    soap->user = &message;
    soap->fsend = append;
    if (soap->error == SOAP_OK)
        soap->error = SOAP_FAULT;
    soap_send_fault(soap);
    soap->user = nullptr;
    size_t body = message.find("\r\n\r\n");
    return body == std::string::npos ? message : message.substr(body + 4);
}

// What libxml2 finds wrong with the message, "" when it reads it.
std::string problem_of(const std::string &xml)
{
    std::string problem;
    xmlSetStructuredErrorFunc(&problem, keep_first);
    xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, XML_PARSE_NONET);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    if (!doc && problem.empty())
        problem = "not XML";
    xmlFreeDoc(doc);
    return problem;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    rixfuzz::silence_logging();
    if (size < 2)
        return 0;
    // Byte 0 chooses the builder and its row, byte 1 the gSOAP modes.
    int choice = data[0];
    std::vector<std::string> f = rixfuzz::fields_of(data + 2, size - 2, 5);
    std::string input(reinterpret_cast<const char *>(data), size);

    struct soap *soap = soap_new1(data[1] & 1 ? SOAP_C_UTFSTRING : 0);
    soap->version = data[1] & 2 ? 1 : 2;
    switch (choice % 4) {
    case 0:
        soap_fault_generic(soap, choice % 143, f[0].c_str());
        break;
    case 1:
        soap_fault_device_management(soap, choice % 55, f[0].c_str());
        break;
    case 2:
        soap_fault_full(soap, f[0].c_str(), f[1].c_str(), f[2].c_str(), f[3].c_str(), f[4].c_str());
        break;
    default:
        soap->error = (choice >> 2) % 48;
        g_strlcpy(soap->tag, f[0].c_str(), sizeof soap->tag);
        g_strlcpy(soap->id, f[1].c_str(), sizeof soap->id);
        soap_fault_gsoap_to_onvif(soap);
        break;
    }
    std::string xml = sent(soap);
    std::string problem = problem_of(xml);
    rixfuzz::require(problem.empty(), "the fault is a well-formed message", input + "\n" + problem + "\n" + xml);
    char *code = nullptr, *subcode = nullptr, *sub_subcode = nullptr, *reason = nullptr;
    xsoap_get_soap_fault_message(soap, &code, &subcode, &sub_subcode, &reason);
    for (char *text : {code, subcode, sub_subcode, reason}) {
        rixfuzz::require(!text || g_utf8_validate(text, -1, nullptr), "the fault's texts are UTF-8", input);
        g_free(text);
    }
    soap_destroy(soap);
    soap_end(soap);
    soap_free(soap);
    return 0;
}
