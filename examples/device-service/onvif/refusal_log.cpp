// SPDX-License-Identifier: MIT
#include "onvif/refusal_log.h"

#include <algorithm>
#include <mutex>
#include <string>

#include <glib.h>

namespace rixdevice {

namespace {

constexpr const char *kLogDomain = "rix-device-service";
constexpr std::size_t kMaxShownName = 64;

std::mutex g_lock;
double g_allowance = kRefusalBurst;
gint64 g_last = 0;
unsigned long g_held_back = 0;

// Whether a line may be written now; @held_back gets the count of lines
// held back since the last one written.
bool may_log(unsigned long &held_back)
{
    gint64 now = g_get_monotonic_time();
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_last)
        g_allowance = std::min(kRefusalBurst,
                               g_allowance + static_cast<double>(now - g_last) / G_USEC_PER_SEC * kRefusalsPerSecond);
    g_last = now;
    if (g_allowance < 1) {
        g_held_back++;
        return false;
    }
    g_allowance -= 1;
    held_back = g_held_back;
    g_held_back = 0;
    return true;
}

} // namespace

void log_refusal(const char *user, const char *operation, const char *reason)
{
    unsigned long held_back = 0;
    if (!may_log(held_back))
        return;
    // The name is the client's: shown cut and escaped, so that it can
    // neither forge lines nor fill the log.
    std::string name = user ? std::string(user).substr(0, kMaxShownName) : std::string();
    gchar *shown = g_strescape(name.c_str(), nullptr);
    const char *who = user ? shown : "(none)";
    gchar *more = held_back ? g_strdup_printf(" (%lu more not logged)", held_back) : g_strdup("");
    g_log_structured(kLogDomain, G_LOG_LEVEL_MESSAGE, "RIX_USER", who, "RIX_OPERATION", operation, "RIX_REASON",
                     reason, "MESSAGE", "authentication refused: user %s%s%s, operation %s: %s%s", user ? "\"" : "",
                     who, user ? "\"" : "", operation, reason, more);
    g_free(more);
    g_free(shown);
}

} // namespace rixdevice
