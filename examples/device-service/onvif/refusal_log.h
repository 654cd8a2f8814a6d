/* SPDX-License-Identifier: MIT */
/* The log of refused authentications: one line for each, through GLib's
 * structured logging (so that the journal, or syslog behind it, takes it
 * with its fields), saying who asked, for which operation and why, never
 * the password or the digest. A flood of refusals cannot flood the log: at
 * most kBurst lines at once, then one a second; the next line logged counts
 * those held back. */
#pragma once

namespace rixdevice {

constexpr double kRefusalBurst = 10;
constexpr double kRefusalsPerSecond = 1;

// Logs that a request of @user (NULL when the request named none) for
// @operation was refused for @reason. Thread-safe.
void log_refusal(const char *user, const char *operation, const char *reason);

} // namespace rixdevice
