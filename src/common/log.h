/* SPDX-License-Identifier: MIT */
/* The library's one logging helper: g_log with no log domain. Most messages
 * of the library begin with a "%s" that is always filled with an empty text;
 * the RIX_LOG_* macros supply it. Messages without that prefix use
 * RIX_LOG_PLAIN. */
#pragma once

#include <glib.h>

#include "rixutil.h"

#define RIX_LOG_PLAIN(level, ...) g_log(nullptr, static_cast<GLogLevelFlags>(level), __VA_ARGS__)

#define RIX_LOG_WARNING(format, ...) RIX_LOG_PLAIN(G_LOG_LEVEL_WARNING, format, "", ##__VA_ARGS__)
#define RIX_LOG_ERROR(format, ...) RIX_LOG_PLAIN(RIX_LOG_LEVEL_ERROR, format, "", ##__VA_ARGS__)
#define RIX_LOG_INFO(format, ...) RIX_LOG_PLAIN(G_LOG_LEVEL_INFO, format, "", ##__VA_ARGS__)

namespace rix {

// @text as a message shows it: "(null)" for NULL.
inline const char *shown(const char *text)
{
    return text ? text : "(null)";
}

} // namespace rix
