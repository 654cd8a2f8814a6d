/*
 * Prepends RIXUTIL_ROOT, stripped of trailing slashes, to a path: root "/tmp/r//" turns "/etc/x"
 * into "/tmp/r/etc/x".
 */
#include "paths.h"

#include <cstdlib>

namespace rix {

std::string root_path(const char *absolute_path)
{
    const char *root = std::getenv("RIXUTIL_ROOT");
    std::string path;
    if (root && *root) {
        path = root;
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
    }
    path += absolute_path;
    return path;
}

} // namespace rix
