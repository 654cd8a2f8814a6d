// SPDX-License-Identifier: MIT
/* The number of PTZ cameras, read from "root.PTZ.NbrOfCameras" by the first
 * call and kept for the life of the process, also when it could not be
 * read. Request threads share the kept value, so it is atomic: the first
 * value stored wins, and every later call returns it. */
#include "rixutil.h"

#include <atomic>
#include <cstdint>

#include "glib_holders.h"
#include "log.h"

namespace {

constexpr const char *kCameraCount = "root.PTZ.NbrOfCameras";
// Outside the range of an int, so that every count, -1 included, is kept.
constexpr std::int64_t kNotRead = G_MININT64;

std::atomic<std::int64_t> kept_count{kNotRead};

// The count as the parameter gives it; 0 when it cannot be had.
int read_camera_count()
{
    gboolean not_available = FALSE;
    rix::CharPtr text(rix_util_get_parameter_or_na(kCameraCount, &not_available));
    if (not_available)
        return 0;
    gboolean failed = TRUE;
    gint count = text ? string_to_gint(text.get(), &failed) : 0;
    // string_to_gint keeps the low 32 bits of a larger number: no count.
    if (!failed && g_ascii_strtoll(text.get(), nullptr, 10) != count)
        failed = TRUE;
    if (failed) {
        RIX_LOG_WARNING("%sFailed to get number of cameras");
        return 0;
    }
    return count;
}

} // namespace

extern "C" {

int rix_util_ptz_nbr_of_cameras(void) noexcept
{
    std::int64_t kept = kept_count.load(std::memory_order_acquire);
    if (kept != kNotRead)
        return static_cast<int>(kept);
    std::int64_t expected = kNotRead;
    std::int64_t count = read_camera_count();
    // A thread that read at the same time and stored first decides.
    if (!kept_count.compare_exchange_strong(expected, count, std::memory_order_acq_rel))
        return static_cast<int>(expected);
    return static_cast<int>(count);
}

} // extern "C"
