/* SPDX-License-Identifier: MIT */
/* Fault texts as XML: the detail of an ONVIF fault, one text escaped and
 * wrapped in a SOAP-ENV:Text element, carried as literal XML; and the other
 * texts of a fault made of characters that XML allows. */
#pragma once

#include <cstddef>

struct soap;

namespace rix {

// @text (may be NULL) as "<SOAP-ENV:Text>" text "</SOAP-ENV:Text>" in context
// memory, with &, <, >, " and ' escaped and each invalid UTF-8 sequence or
// character that XML 1.0 forbids replaced by U+FFFD. NULL when @text is NULL
// or empty, or when the block cannot be allocated (logged by the allocator).
char *wrap_fault_detail(struct soap *soap, const char *text);

// The size of the wrapped @text (not NULL), terminator included, and its
// writing into a block of that size.
size_t wrapped_detail_size(const char *text);
void write_wrapped_detail(char *block, const char *text);

// @text itself when it is valid UTF-8 of characters that XML 1.0 allows (or
// NULL), else a copy in context memory with each invalid sequence or
// forbidden character replaced by U+FFFD; NULL when that copy cannot be
// allocated (logged by the allocator).
const char *xml_characters_of(struct soap *soap, const char *text);

// As xml_characters_of for a qualified name (a subcode), where a quote, which
// gSOAP would take for the start of a namespace URI, is replaced too.
const char *xml_qname_of(struct soap *soap, const char *text);

} // namespace rix
