/* The detail of an ONVIF fault: one text, escaped and wrapped in a
 * SOAP-ENV:Text element, carried as literal XML. */
#pragma once

struct soap;

namespace rix {

// @text (may be NULL) as "<SOAP-ENV:Text>" text "</SOAP-ENV:Text>" in context
// memory, with &, <, >, " and ' escaped. NULL when @text is NULL or empty, or
// when the block cannot be allocated (logged by the allocator).
char *wrap_fault_detail(struct soap *soap, const char *text);

} // namespace rix
