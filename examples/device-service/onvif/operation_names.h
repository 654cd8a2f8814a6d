/* SPDX-License-Identifier: MIT */
/* Which operation names of the generated skeleton one service alone has
 * (written at build time by operation_names.py from the dispatcher). */
#pragma once

namespace rixdevice {

// True when no two services of the skeleton have an operation whose body
// element has the local name @local_name.
bool names_one_operation(const char *local_name);

} // namespace rixdevice
