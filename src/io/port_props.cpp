// SPDX-License-Identifier: MIT
/* A port's properties, as the I/O control service describes them. */
#include "ports.h"

#include "io_control.h"
#include "log.h"
#include "port_props_reply.h"

namespace rix {

bool ioport_get_props(const Port &port, int *fourth, unsigned int *read_only)
{
    ErrorPtr error;
    VariantPtr reply = call_io_control("GetPortProps", nullptr, kPortPropsReplyType, out(error));
    if (!reply) {
        RIX_LOG_PLAIN(G_LOG_LEVEL_WARNING, "GetPortProps error: %s", error->message);
        return false;
    }
    PortProps props;
    parse_port_props(reply.get(), port.index(), &props);
    if (props.found) {
        *fourth = props.fourth;
        *read_only = props.read_only;
    }
    return true;
}

} // namespace rix
