/* SPDX-License-Identifier: MIT */
/* The reply of the I/O control service's "GetPortProps": an int and a list
 * of port entries (text, port index, four booleans, named flags), type
 * (ia(sibbbba(sb))). Reading it is kept apart from the call, so that it can
 * be tried on any reply at all. */
#pragma once

#include <gio/gio.h>

namespace rix {

// What the entry of one I/O port says.
struct PortProps {
    bool found = false;          // an entry matched; the members below are its values
    int fourth = 0;              // its fourth boolean
    unsigned int read_only = 0;  // 1 when it has a true "readonly" flag
};

// The type the reply must have.
constexpr const char *kPortPropsReplyType = "(ia(sibbbba(sb)))";

// Looks up the entry of I/O port @index (an entry with a true "ioport" flag
// and that port index; the last of several) in @reply, logging each match at
// GLib's information level as "Found port <index> ro: <read-only>". FALSE,
// with @props untouched, when @reply is not of kPortPropsReplyType.
bool parse_port_props(GVariant *reply, int index, PortProps *props);

} // namespace rix
