// SPDX-License-Identifier: MIT
#include "request_state.h"

#include <glib.h>

#include "rixutil.h"

namespace rixdevice {

RequestState *request_state(struct soap *soap)
{
    auto *state = static_cast<RequestState *>(rix_get_wsservice_userdata(soap));
    if (!state) {
        rix_create_soap_userdata(soap);
        // Zero-filled, so operation starts as "" and input_at as 0; allocated by GLib because the
        // user data releases it with g_free.
        state = g_new0(RequestState, 1);
        rix_set_wsservice_userdata(soap, state);
    }
    return state;
}

} // namespace rixdevice
