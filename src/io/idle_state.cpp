// SPDX-License-Identifier: MIT
/* The idle-state rule: the idle state is the opposite of the stored contact
 * state. */
#include "idle_state.h"

#include <glib.h>

#include "rixsoapH.h"

static_assert(tt__DigitalIdleState__closed == rix::kIdleClosed && tt__DigitalIdleState__open == rix::kIdleOpen &&
                  tt__RelayIdleState__closed == rix::kIdleClosed && tt__RelayIdleState__open == rix::kIdleOpen,
              "the idle states are the ONVIF enumerations' values");

namespace rix {

int idle_state_of_contact(const char *contact)
{
    return g_str_has_suffix(contact, "losed") ? kIdleOpen : kIdleClosed;
}

const char *contact_of_idle_state(int idle_state)
{
    return idle_state != kIdleClosed ? "closed" : "open";
}

} // namespace rix
