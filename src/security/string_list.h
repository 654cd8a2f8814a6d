/* SPDX-License-Identifier: MIT */
/* Filling an XsoapStringList of the daemon's bindings from GLib texts. */
#pragma once

#include <glib.h>

#include "rixutil.h"

namespace rix {

// A new empty list in context memory, or NULL (logged by the allocation).
XsoapStringList *new_string_list(struct soap *soap);

// The number of items of @list (may be NULL); a size below 1 is none.
int string_list_size(const XsoapStringList *list);

// Item @index (below string_list_size) of @list; NULL when it is a nil text or
// the list has no items at all.
const char *string_list_item(const XsoapStringList *list, int index);

// Sets the empty @list to context copies of the NULL-terminated @texts (not
// NULL). The items are allocated even for no texts. When context memory runs
// out the list stays empty and the result is false.
bool fill_string_list(struct soap *soap, XsoapStringList *list, char **texts);

} // namespace rix
