/* SPDX-License-Identifier: MIT */
/* The groups and keys a scenario file may hold, checked line by line before
 * the simulator serves it, so that a typing mistake is named with its file
 * and line instead of being left unread. A service that reads groups or
 * keys of its own lists them in scenario_check.cpp. */
#pragma once

#include <string>

#include <glib.h>

namespace rixsim {

// FALSE with @error set ("FILE:LINE: ...", or "FILE: ..." for a file without
// a single group) when @text, the contents of the scenario file @file, has a
// group or key that no service of the simulator reads, a line that is
// neither a group, a key nor a comment, or no group at all.
bool check_scenario_text(const std::string &file, const std::string &text, GError **error);

} // namespace rixsim
