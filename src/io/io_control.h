/* SPDX-License-Identifier: MIT */
/* The I/O control service "com.zorv.IOControl.State" and the calls that the
 * port functions make to it on the shared system bus connection. */
#pragma once

#include <gio/gio.h>

#include "glib_holders.h"

namespace rix {

constexpr const char *kIOControlService = "com.zorv.IOControl.State";
constexpr const char *kIOControlPath = "/com/zorv/IOControl/State";
constexpr const char *kIOControlInterface = "com.zorv.IOControl.State";

// Calls @method with @arguments (floating consumed, may be NULL) and the
// default timeout, passing no expected reply type to GDBus: a reply of
// another type than @reply_type is refused here instead. The reply, or NULL
// with @error set by the bus, the call, or the type check (a message naming
// the type received).
VariantPtr call_io_control(const char *method, GVariant *arguments, const char *reply_type, GError **error);

} // namespace rix
