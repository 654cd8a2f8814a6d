/* SPDX-License-Identifier: MIT */
/* The check that every request body passes before gSOAP parses it. gSOAP is
 * lenient where XML is not: it takes "<<", raw NUL bytes, "&#0;", a document
 * type declaration and a body cut short, and what it makes of them depends on
 * where they are. Here a body is taken only when it is one well-formed XML
 * document in UTF-8 without a document type declaration, as SOAP 1.2 asks. */
#pragma once

#include <cstddef>

namespace rixdevice {

enum class XmlVerdict {
    Accepted,
    NotWellFormed,  // not XML 1.0, invalid UTF-8 or not a Char of XML
    DocumentType,   // well-formed so far, but has a DOCTYPE
    Soap11Envelope, // its root is a SOAP 1.1 envelope
};

XmlVerdict check_xml(const char *data, std::size_t size);

} // namespace rixdevice
