// SPDX-License-Identifier: MIT
/* The device service's XML check against libxml2. On any input it must
 * stop, without reading past the body. On input in ASCII, where XML's name
 * rules are the check's own, without a document type declaration or an
 * encoding other than UTF-8 (which the check refuses and libxml2 reads) and
 * without NUL (which libxml2 takes for the end), both must agree: the check
 * takes a body exactly when libxml2 finds it well-formed, where libxml2
 * finds its namespaces well-formed. */
#include <cctype>

#include <libxml/parser.h>

#include "fuzz_input.h"
#include "http/xml_check.h"

namespace {

void ignore(void *, xmlErrorPtr) {}

struct Reading {
    bool well_formed;
    bool namespaces_well_formed;
};

Reading read_by_libxml2(const std::string &text)
{
    xmlSetStructuredErrorFunc(nullptr, ignore);
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    xmlDocPtr doc = xmlCtxtReadMemory(context, text.data(), static_cast<int>(text.size()), nullptr, "UTF-8",
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    Reading reading = {doc && context->wellFormed, context->nsWellFormed != 0};
    xmlFreeDoc(doc);
    xmlFreeParserCtxt(context);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    return reading;
}

bool is_ascii(const std::string &text)
{
    for (unsigned char c : text)
        if (c >= 0x80)
            return false;
    return true;
}

// Whether the XML declaration may name an encoding other than UTF-8, which
// the check refuses and libxml2 may read.
bool names_other_encoding(const std::string &text)
{
    std::size_t at = text.find("encoding");
    if (at == std::string::npos || text.compare(0, 5, "<?xml") != 0 || at > text.find("?>"))
        return false;
    at = text.find_first_not_of(" \t\r\n=", at + 8);
    if (at == std::string::npos || text.size() - at < 7)
        return true;
    std::string name = text.substr(at + 1, 5);
    for (char &c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name != "utf-8" || text[at + 6] != text[at];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A copy of its own, so that a read past the body is caught.
    std::string text(reinterpret_cast<const char *>(data), size);
    auto *body = new char[size ? size : 1];
    std::copy(text.begin(), text.end(), body);
    rixdevice::XmlVerdict verdict = rixdevice::check_xml(body, size);
    delete[] body;
    // libxml2 takes a NUL byte for the end of the input.
    if (!is_ascii(text) || text.find('\0') != std::string::npos || text.find("<!DOCTYPE") != std::string::npos ||
        names_other_encoding(text))
        return 0;
    bool accepted = verdict == rixdevice::XmlVerdict::Accepted || verdict == rixdevice::XmlVerdict::Soap11Envelope;
    Reading reading = read_by_libxml2(text);
    // libxml2 reads names as namespaces have them; where they break those
    // rules (a prefix that is no name, a name with two colons, a namespace
    // declared twice) its verdict is of namespaces, not of XML.
    if (!reading.namespaces_well_formed)
        return 0;
    rixfuzz::require(accepted == reading.well_formed, accepted ? "the check takes only well-formed XML"
                                                               : "the check takes all well-formed XML",
                     text);
    return 0;
}
