/* SPDX-License-Identifier: MIT */
/* Switching a relay through the I/O control service. */
#pragma once

#include "port_token.h"

namespace rix {

// Makes relay @port inactive ("SetState"), or active ("StartActionSequence"):
// for good with a @delay of -1, else for @delay seconds and then inactive.
// TRUE when the service took the change or answered that it is busy; FALSE
// when no proxy could be made (not logged) or after the warning
// "StartActionSequence error: <reason>".
bool relay_drive(const Port &port, int active, int delay);

// The milliseconds of @delay seconds in 32-bit two's complement, as the
// camera computes them.
int delay_milliseconds(int delay);

} // namespace rix
