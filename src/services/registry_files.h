/* SPDX-License-Identifier: MIT */
/* The registry directory, the paths of its files and the layout of a
 * registry file, shared by the functions that write, list and remove them. */
#pragma once

#include <string>

namespace rix::services {

constexpr char kGroup[] = "SERVICE";
constexpr char kNamespaceKey[] = "NAMESPACE";
constexpr char kQuorbXaddrKey[] = "QUORB_XADDR";
constexpr char kOnvifXaddrKey[] = "ONVIF_XADDR";
constexpr char kVerMajorKey[] = "VER_MAJOR";
constexpr char kVerMinorKey[] = "VER_MINOR";

std::string registry_directory();

/* The path of registry file @name. */
std::string registry_file_path(const char *name);

/* Whether @name keeps the registry path of the file, as the daemon has always
 * formed it (in a 256-byte buffer), within 255 characters: a longer one
 * would name another file there. */
bool registry_name_fits(const char *name);

/* The reason logged for a name that does not fit. */
std::string name_too_long_reason(const char *name);

} // namespace rix::services
