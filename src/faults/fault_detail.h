/* The detail of an ONVIF fault: one text, escaped and wrapped in a
 * SOAP-ENV:Text element, carried as literal XML. */
#pragma once

#include <cstddef>

struct soap;

namespace rix {

// @text (may be NULL) as "<SOAP-ENV:Text>" text "</SOAP-ENV:Text>" in context
// memory, with &, <, >, " and ' escaped. NULL when @text is NULL or empty, or
// when the block cannot be allocated (logged by the allocator).
char *wrap_fault_detail(struct soap *soap, const char *text);

// The size of the wrapped @text (not NULL), terminator included, and its
// writing into a block of that size.
size_t wrapped_detail_size(const char *text);
void write_wrapped_detail(char *block, const char *text);

} // namespace rix
