/* Forms every file-system path of the library. The library's paths are
 * absolute; when the environment variable RIXUTIL_ROOT is set, they are taken
 * below that directory instead (the simulator, the tests and the demo use it;
 * production leaves it unset). */
#pragma once

#include <string>

namespace rix {

std::string root_path(const char *absolute_path);

} // namespace rix
