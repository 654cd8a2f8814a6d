// SPDX-License-Identifier: MIT
#include "registry_files.h"

#include <cerrno>
#include <cstring>

#include <glib.h>

#include "paths.h"

namespace rix::services {

namespace {

constexpr char kDirectory[] = "/var/run/rix/services/";
constexpr size_t kMaxPathLength = 255;

// A name that stays inside the directory: no separator, and not one of the
// names of the directory itself and its parent.
bool is_plain_file_name(const char *name)
{
    return !std::strchr(name, '/') && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

} // namespace

std::string registry_directory()
{
    return root_path(kDirectory);
}

std::string registry_file_path(const char *name)
{
    return registry_directory() + name;
}

bool registry_name_fits(const char *name)
{
    return is_plain_file_name(name) && sizeof kDirectory - 1 + std::strlen(name) <= kMaxPathLength;
}

std::string name_too_long_reason(const char *name)
{
    return registry_file_path(name) + ": " + g_strerror(is_plain_file_name(name) ? ENAMETOOLONG : EINVAL);
}

} // namespace rix::services
