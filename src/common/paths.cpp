// SPDX-License-Identifier: MIT
#include "paths.h"

#include <cstdlib>

namespace rix {

std::string root_path(const char *absolute_path)
{
    std::string path;
#ifndef RIXUTIL_WITHOUT_ROOT_VARIABLE
    /* Not for a set-user-ID or otherwise privileged process: whoever set its
     * environment would choose which files it reads and writes. */
    const char *root = secure_getenv("RIXUTIL_ROOT");
    if (root && *root) {
        path = root;
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
    }
#endif
    path += absolute_path;
    return path;
}

} // namespace rix
