#include "registry_files.h"

#include <cerrno>
#include <cstring>

#include <glib.h>

#include "paths.h"

namespace rix::services {

namespace {

constexpr char kDirectory[] = "/var/run/rix/services/";
constexpr size_t kMaxPathLength = 255;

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
    return sizeof kDirectory - 1 + std::strlen(name) <= kMaxPathLength;
}

std::string name_too_long_reason(const char *name)
{
    return registry_file_path(name) + ": " + g_strerror(ENAMETOOLONG);
}

} // namespace rix::services
