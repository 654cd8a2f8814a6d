/* SPDX-License-Identifier: MIT */
/* The soak's fault armer: arms and disarms the simulated camera's faults
 * and the platform stand-ins' failures at random while @running, and clears
 * them all when it ends. */
#pragma once

#include <atomic>

#include "simulator.h"

namespace soak {

void arm_faults(rixsim::Simulator &sim, const std::atomic<bool> &running);

} // namespace soak
