/* SPDX-License-Identifier: MIT */
/* A port's idle state and the contact state stored for it. The camera
 * stores, per port, the contact state in which the port is active: an
 * input's trigger state "Trig", a relay's active state parameter. ONVIF
 * gives the state in which the port rests, which is the opposite: an input
 * that triggers when its contact closes is idle while it is open. Idle
 * states are ints as the ONVIF enumerations (tt:DigitalIdleState,
 * tt:RelayIdleState) have them: closed 0, open 1. */
#pragma once

namespace rix {

constexpr int kIdleClosed = 0;
constexpr int kIdleOpen = 1;

// The idle state of a port whose stored contact state is @contact: open
// when the text ends in "losed", closed otherwise.
int idle_state_of_contact(const char *contact);

// The contact state to store for @idle_state: "closed" for any value but
// kIdleClosed (open), "open" for kIdleClosed.
const char *contact_of_idle_state(int idle_state);

} // namespace rix
