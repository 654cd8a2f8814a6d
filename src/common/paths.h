/* SPDX-License-Identifier: MIT */
/* Forms every file-system path of the library. The library's paths are
 * absolute; when the environment variable RIXUTIL_ROOT is set, they are taken
 * below that directory instead (the simulator, the tests and the demo use it;
 * production leaves it unset). A privileged process (set-user-ID and the
 * like) never reads the variable, and a build with -Droot_variable=false
 * leaves it out. */
#pragma once

#include <string>

namespace rix {

std::string root_path(const char *absolute_path);

} // namespace rix
