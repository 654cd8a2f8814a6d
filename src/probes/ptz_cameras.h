/* SPDX-License-Identifier: MIT */
/* How far the PTZ probes walk the cameras. */
#pragma once

namespace rix {

// The highest camera number (from 1) that a PTZ probe looks at: the support
// parameter names of the absolute move probes hold two digits.
constexpr int kLastNamedCamera = 99;

} // namespace rix
