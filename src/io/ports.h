/* SPDX-License-Identifier: MIT */
/* The port look-ups that the input and relay functions share: a port's
 * direction, the port counts and a port's properties, as the I/O control
 * service and the direction parameters tell them. */
#pragma once

#include "port_token.h"

namespace rix {

// TRUE when the direction parameter of @port ends in "nput"
// (ioport_is_input) or in "utput" (ioport_is_output); case-sensitive.
bool ioport_is_input(const Port &port);
bool ioport_is_output(const Port &port);

// Stores the numbers of inputs and outputs that "GetNbrPorts" reports
// through the pointers that are not NULL; on failure (logged as the warning
// "GetNbrPorts error: <reason>") stores nothing.
void ioport_get_counts(unsigned int *inputs, unsigned int *outputs);

// Looks up @port in the reply of "GetPortProps": when an entry
// matches (the last one does when several do), stores its fourth boolean
// and its read-only flag (1 or 0). FALSE when the call fails (logged as the
// warning "GetPortProps error: <reason>"), TRUE otherwise, also when no
// entry matched (the outputs then untouched).
bool ioport_get_props(const Port &port, int *fourth, unsigned int *read_only);

} // namespace rix
